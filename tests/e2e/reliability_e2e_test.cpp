// The real program under faults and races: the next picture or the folder
// taken away while the show runs, two copies started at the same moment, a
// copy killed, a link planted where the lock file goes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShowWindow = "^Lumivel - diaporama$";

// Settings for a show of the program's picture folder, with one picture or two:
// a.jpg comes first, b.bmp second.
void ShowOf(Program& program, bool two_pictures, int transition = 0) {
  const std::string folder = program.PictureFolder();
  std::FILE* f = std::fopen((folder + "/a.jpg").c_str(), "wb");
  const std::string bytes = test::BmpBytes(64, 48, 0x4080C0);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (two_pictures) fs::copy_file(folder + "/a.jpg", folder + "/b.bmp");
  program.WriteSettings(2000, Program::WindowsPath(folder) + "\\", transition, 10000);
}

struct Fault {
  const char* name;
  void (*apply)(Program&);
  const char* box_title;
  int exit_code;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault kFaults[] = {
    {"next picture deleted", [](Program& p) { fs::remove(p.PictureFolder() + "/b.bmp"); },
     "^Affichage$", 2},
    {"next picture replaced by a text file",
     [](Program& p) {
       std::FILE* f = std::fopen((p.PictureFolder() + "/b.bmp").c_str(), "wb");
       std::fputs("pas une image\n", f);
       std::fclose(f);
     },
     "^Lumivel$", 1},
    {"picture folder deleted", [](Program& p) { fs::remove_all(p.PictureFolder()); }, "^Affichage$",
     2},
};

class ShowFaultOnX : public ::testing::TestWithParam<Fault> {};

// The fault strikes while the first picture stands; the second cycle finds it.
TEST_P(ShowFaultOnX, BoxTellsItAndOkEndsTheProgramWithItsCode) {
  const Fault& f = GetParam();
  Program program;
  ShowOf(program, true);
  program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value());
  f.apply(program);
  const auto box = WaitForWindow(f.box_title, 15);
  ASSERT_TRUE(box.has_value()) << "no box";
  EXPECT_TRUE(program.Running()) << "the box waits for its OK";
  Key("Return", *box);
  EXPECT_EQ(program.Wait(10), f.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Reliability, ShowFaultOnX, ::testing::ValuesIn(kFaults),
                         [](const auto& info) {
                           std::string n;
                           for (const char c : std::string(info.param.name))
                             n += c == ' ' ? '_' : c;
                           return n;
                         });

// Copies of one program started through one gate, so that they start at the
// same moment: each waits until the gate's pipe closes, then runs.
class Gate {
 public:
  Gate() {
    XServer::Get();  // started before the gate, so that it holds no end of it
    if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~Gate() { Open(); }
  pid_t Spawn(const Program& program) {
    std::vector<std::string> env = {
        "DISPLAY=" + XServer::Get().display(), "XDG_RUNTIME_DIR=" + program.RuntimeFolder(),
        "QT_QPA_PLATFORM=xcb", "HOME=" + program.folder(), "LANG=C.UTF-8"};
    std::vector<std::string> args = {program.folder() + "/lumivel", "/s"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds_[1]);
      char c;
      while (read(fds_[0], &c, 1) > 0) {
      }
      close(fds_[0]);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }
  void Open() {
    if (fds_[1] >= 0) close(fds_[1]);
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// The most memory a copy reaped so far has held, in KB.
long worst_resident_kb = 0;

// The exit code when the process has ended.
std::optional<int> Ended(pid_t pid, int options = WNOHANG) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, options, &usage) != pid) return std::nullopt;
  worst_resident_kb = std::max(worst_resident_kb, usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ShowsItsWindow(pid_t pid, double seconds) {
  const std::string search = "xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                             " --name '" + kShowWindow + "' 2>/dev/null";
  for (double t = 0; t < seconds; t += 0.05) {
    if (!Shell(search).out.empty()) return true;
    Sleep(0.05);
  }
  return false;
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  Ended(pid, 0);
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// 100 pairs, ten at a time, each pair one program with its own lock: one copy
// of each pair shows, the other ends at once with 0. The winners are then
// killed, and the next round's pairs start on the same locks.
TEST(RacesOnX, TwoCopiesStartedAtTheSameMomentExactlyOneShows) {
  constexpr int kPairsAtOnce = 10, kRounds = 10;
  std::vector<std::unique_ptr<Program>> programs;
  for (int i = 0; i < kPairsAtOnce; ++i) {
    programs.push_back(std::make_unique<Program>());
    ShowOf(*programs.back(), false);
  }
  double worst_loser_s = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::pair<pid_t, pid_t>> pairs;
    {
      Gate gate;
      for (auto& p : programs) pairs.emplace_back(gate.Spawn(*p), gate.Spawn(*p));
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> winners;
    for (auto [first, second] : pairs) {
      std::optional<int> a, b;
      while (!a && !b && SecondsSince(start) < 15) {
        a = Ended(first);
        b = Ended(second);
        if (!a && !b) Sleep(0.005);
      }
      worst_loser_s = std::max(worst_loser_s, SecondsSince(start));
      const bool one_ended = a.has_value() != b.has_value();
      EXPECT_TRUE(one_ended) << "both copies ended or none did: " << a.value_or(-1) << " "
                             << b.value_or(-1);
      if (!one_ended) {
        if (!a) KillAndReap(first);
        if (!b) KillAndReap(second);
        continue;
      }
      EXPECT_EQ(a ? *a : *b, 0) << "the second copy must end silently";
      winners.push_back(a ? second : first);
    }
    for (pid_t w : winners) EXPECT_TRUE(ShowsItsWindow(w, 15)) << "the copy that runs shows";
    EXPECT_EQ(FindWindows(kShowWindow).size(), std::size_t(kPairsAtOnce));
    for (pid_t w : winners) {
      EXPECT_FALSE(Ended(w).has_value()) << "the show ended by itself";
      KillAndReap(w);
    }
    for (int i = 0; i < 100 && !FindWindows(kShowWindow).empty(); ++i) Sleep(0.02);
  }
  std::printf(
      "[ figures  ] %d pairs: the copy that ended did so at most %.3f s after the start; "
      "the most memory a copy held: %ld KB\n",
      kPairsAtOnce * kRounds, worst_loser_s, worst_resident_kb);
}

TEST(RacesOnX, CopyKilledWithSigkillLeavesNoLock) {
  Program program;
  ShowOf(program, false);
  program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value());
  program.Kill();
  for (int i = 0; i < 100 && !FindWindows(kShowWindow).empty(); ++i) Sleep(0.02);
  const auto start = std::chrono::steady_clock::now();
  program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value()) << "the lock was left behind";
  std::printf("[ figures  ] after SIGKILL the next copy showed in %.3f s\n", SecondsSince(start));
  EXPECT_TRUE(program.Running());
  Key("Escape");
  EXPECT_EQ(program.Wait(10), 0);
}

struct PlantedLink {
  const char* name;
  bool target_exists;
};

void PrintTo(const PlantedLink& l, std::ostream* os) { *os << l.name; }

class PlantedLockLink : public ::testing::TestWithParam<PlantedLink> {};

// A link in the lock's place, to a file the user cares about or to a name
// where a file would be created: the program shows without the lock, and the
// link's target stays as it was.
TEST_P(PlantedLockLink, IsNotFollowedAndItsTargetStaysUntouched) {
  const PlantedLink& l = GetParam();
  Program program;
  ShowOf(program, false);
  test::TempDir elsewhere;
  const std::string target = elsewhere.File("precious");
  struct stat before {};
  if (l.target_exists) {
    elsewhere.Write("precious", "keep me\n");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), old_times, 0), 0);
    ASSERT_EQ(stat(target.c_str(), &before), 0);
  }
  const std::string lock = program.RuntimeFolder() + "/lumivel.lock";
  fs::create_symlink(target, lock);

  program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value()) << "the planted link kept the show away";
  Key("Escape");
  EXPECT_EQ(program.Wait(10), 0);

  EXPECT_TRUE(fs::is_symlink(lock));
  if (l.target_exists) {
    EXPECT_EQ(test::ReadAll(target), "keep me\n");
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  } else {
    EXPECT_FALSE(fs::exists(target)) << "a file was created through the link";
  }
}

INSTANTIATE_TEST_SUITE_P(Reliability, PlantedLockLink,
                         ::testing::Values(PlantedLink{"to_a_file", true},
                                           PlantedLink{"to_a_missing_file", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivel::e2e
