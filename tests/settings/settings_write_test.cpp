// Writing "Lumivel.par" where it cannot be written, and killing the writer at
// random moments: the earlier file is always whole, and a failed write is a
// run-time error box, never a silent success.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/dispatch.h"
#include "platform/base/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/real_system.h"
#include "settings/settings.h"
#include "tests/support/file_fixture.h"
#include "tests/support/process_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;

// Checks on the real file system that replacing the settings file is all or nothing. The first
// test runs in a child process: it writes kEarlier, makes further writing impossible, tries kLater
// through RunHandler and sends back a record of the exit code, the file, its neighbours and the
// message. The second forks a writer that alternates between the two values and kills it after a
// random delay, then reads what is on disk. Both compare whole files with the bytes kept beside
// the values.
struct Values {
  Int16 interval;
  const char* folder;
  Int16 transition, delay;
  const char* bytes;  // the file the writer makes of them
};
// Differs from kLater in each of the four lines, so a file mixed from both versions matches
// neither.
const Values kEarlier = {3000, "D:\\Anciennes\\", 2, 8000,
                         " 3000 \r\nD:\\Anciennes\\\r\n2\r\n 8000 \r\n"};
const Values kLater = {5000, "D:\\Photos\\", 7, 14000,
                       " 5000 \r\nD:\\Photos\\\r\n7\r\n 14000 \r\n"};

// Drive C: in a folder, the program in C:\prog\.
struct ProgramFolder {
  // Uses the real host system, so a write here meets actual permissions, disk space and limits.
  // The folders are made after the drive table, which only needs the path.
  explicit ProgramFolder(const std::string& c_root)
      : files(DriveTable{{{'C', c_root + "/"}}}, RealHostSystem()),
        settings_path(c_root + "/prog/Lumivel.par") {
    fs::create_directories(c_root + "/prog");
    files.SetProgramFolder("C:\\prog\\");
  }
  void Write(const Values& v) const {
    WriteSettingsFile(files, v.interval, v.folder, v.transition, v.delay);
  }
  // The other entries of the program's folder: temporary files left behind.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    // Lists temporary files under whatever name they have, hidden ones included, because
    // directory_iterator skips only "." and "..".
    for (const auto& e : fs::directory_iterator(fs::path(settings_path).parent_path())) {
      if (e.path().filename() != "Lumivel.par") names.push_back(e.path().filename().string());
    }
    return names;
  }
  FileSystem files;
  std::string settings_path;
};

// The order is set_up, the earlier write, prepare, the later write. A tmpfs has to be mounted in
// set_up: mounted afterwards, it would cover the earlier file.
struct WriteFailure {
  const char* name;
  // Runs in the child before the write, after the earlier file was written;
  // false when this machine cannot set the case up.
  bool (*prepare)(const std::string& c_root, ProgramFolder& program);
  // Runs in the child first, before anything is written.
  bool (*set_up)(const std::string& c_root) = nullptr;
};

void PrintTo(const WriteFailure& f, std::ostream* os) { *os << f.name; }

const WriteFailure kWriteFailures[] = {
    {"folder without write permission",
     [](const std::string&, ProgramFolder& p) {
       // Takes away the right to create or rename entries in the folder. Permission bits do not
       // stop root, so set_up first gives up that identity.
       return chmod(fs::path(p.settings_path).parent_path().c_str(), 0555) == 0;
     },
     [](const std::string&) { return geteuid() != 0 || test::BecomeUnprivileged(); }},
    {"read-only file system",
     [](const std::string& c_root, ProgramFolder&) {
       return mount(nullptr, c_root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
     },
     [](const std::string& c_root) { return test::MountTmpfs(c_root, "size=64k"); }},
    {"disk full",
     [](const std::string& c_root, ProgramFolder&) {
       const int fd = open((c_root + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
       const std::string block(4096, 'f');
       // Writes 4096-byte blocks until one fails, at most 16 on a tmpfs of 64k. If open failed,
       // the first write fails with another errno and the case is skipped.
       while (write(fd, block.data(), block.size()) > 0) {
       }
       // Read before close, which may change errno.
       const bool full = errno == ENOSPC;
       close(fd);
       return full;
     },
     [](const std::string& c_root) { return test::MountTmpfs(c_root, "size=64k"); }},
    {"file size limit",
     [](const std::string&, ProgramFolder&) {
       // By default this signal kills the process that exceeds the limit; ignored, it lets write
       // fail with EFBIG instead, which the program can report.
       signal(SIGXFSZ, SIG_IGN);
       // Eight bytes are fewer than kLater needs, so its write breaks off partway. The earlier
       // file was already complete when the limit was set.
       const rlimit limit = {8, 8};
       return setrlimit(RLIMIT_FSIZE, &limit) == 0;
     }},
};

class SettingsWriteFailure : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(SettingsWriteFailure, LeavesTheEarlierFileWholeAndShowsARunTimeError) {
  const WriteFailure& f = GetParam();
  test::TempDir temp;
  const std::string c_root = temp.path() + "/c";
  fs::create_directories(c_root);
  // The child of the first case gives up root before it writes, so the folder must already belong
  // to the user it becomes.
  if (geteuid() == 0) test::GiveTo(temp.path(), test::kUnprivilegedUid);
  // A child is needed because mounts, the size limit and the lost privileges would otherwise stay
  // with the test program and spoil later cases.
  const std::optional<std::string> text = test::InChild([&] {
    if (f.set_up && !f.set_up(c_root)) return std::string("cannot set up");
    ProgramFolder program(c_root);
    program.Write(kEarlier);
    if (!f.prepare(c_root, program)) return std::string("cannot set up");
    headless::VirtualClock clock;
    headless::RecordingMessages messages(clock);
    const std::optional<int> code = RunHandler(messages, [&] { program.Write(kLater); });
    test::Record r;
    // -1 stands for a handler that ended without an error, so a silent success fails the check on
    // the first field.
    r.Add(code ? *code : -1).Add(test::ReadAll(program.settings_path));
    std::string others;
    for (const std::string& n : program.Others()) others += n + " ";
    r.Add(others);
    for (const auto& m : messages.shown) r.Add(m.title).Add(m.text);
    return r.Text();
  });
  ASSERT_TRUE(text.has_value()) << "the writer crashed";
  if (*text == "cannot set up") GTEST_SKIP() << "this machine cannot set up: " << f.name;
  const std::vector<std::string> fields = test::Record::Fields(*text);
  // Three fields plus a title and a text for each message: five means exactly one box. No box
  // would give three, two boxes seven.
  ASSERT_EQ(fields.size(), 5u) << *text;
  EXPECT_EQ(fields[0], std::to_string(kExitRuntimeError));
  EXPECT_EQ(fields[1], kEarlier.bytes);
  EXPECT_EQ(fields[2], "") << "files left beside it";
  EXPECT_EQ(fields[3], "Lumivel");
  EXPECT_EQ(fields[4], "Erreur d'exécution : Impossible d'écrire le fichier C:\\prog\\Lumivel.par");
}

INSTANTIATE_TEST_SUITE_P(Reliability, SettingsWriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& info) {
                           // gtest allows no blanks or hyphens in test names: "read-only file
                           // system" becomes read_only_file_system.
                           std::string n;
                           for (const char c : std::string(info.param.name))
                             n += c == ' ' || c == '-' ? '_' : c;
                           return n;
                         });

// A writer that writes the two versions by turns, killed at a random moment
// of its writing, 200 times: the file is always one version whole.
TEST(SettingsWriteKilled, FileIsAlwaysOneVersionWhole) {
  constexpr int kKills = 200;
  test::TempDir temp;
  ProgramFolder program(temp.path() + "/c");
  // A complete file exists before the first kill, so even a writer stopped at once leaves
  // something whole to read.
  program.Write(kEarlier);
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int earlier = 0, later = 0, interrupted = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kKills; ++i) {
    int ready[2];
    // The child sends one byte when it is about to write, so the random delay does not run out
    // during the fork.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      const char go = 'g';
      if (write(ready[1], &go, 1) != 1) _exit(1);
      try {
        // Ends only by an exception from Write. Even rounds begin with kLater, odd ones with
        // kEarlier.
        for (bool odd = i % 2;; odd = !odd) program.Write(odd ? kEarlier : kLater);
      } catch (...) {
      }
      // _exit skips destructors and exit handlers; a normal end would let the child delete the
      // temporary folder that the parent still uses.
      _exit(1);
    }
    // With the parent's copy of the write end closed, a child that dies early makes read return 0
    // instead of blocking.
    close(ready[1]);
    char go;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(pid, SIGKILL);
    int status = 0;
    // The writer is gone once this returns, so the file can no longer change while it is examined.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A writer that met an error leaves by _exit(1) and is not signalled; this tells a failed
    // write from a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: it failed to write";

    const std::string bytes = test::ReadAll(program.settings_path);
    ASSERT_TRUE(bytes == kEarlier.bytes || bytes == kLater.bytes) << "kill " << i << ": " << bytes;
    (bytes == kEarlier.bytes ? earlier : later)++;
    Settings read;
    ASSERT_TRUE(ReadSettingsFile(program.files, "C:\\prog\\", read));
    EXPECT_EQ(read.display_interval_ms, bytes == kEarlier.bytes ? 3000 : 5000);
    // A writer killed before its rename leaves its hidden temporary file.
    for (const std::string& n : program.Others()) {
      ASSERT_EQ(n[0], '.') << n;
      ++interrupted;
      // Removed so that the next round does not count it again. Others returned a finished list,
      // so deleting here does not disturb the directory walk.
      fs::remove(fs::path(program.settings_path).parent_path() / n);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Printed for information only; how many kills struck a write halfway depends on timing and is
  // not checked.
  std::printf(
      "[ figures  ] %d kills in %.2f s: %d left the earlier version, %d the later, "
      "%d struck between a temporary file's creation and its rename\n",
      kKills, seconds, earlier, later, interrupted);
}

}  // namespace
}  // namespace lumivel
