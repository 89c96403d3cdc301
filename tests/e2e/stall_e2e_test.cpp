// The real program on a picture folder served by a FUSE file system whose
// listings and opens stall on demand, as a share does when its server stops
// answering: a key gives the desktop back at once, and a listing that comes
// back late is still told.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::e2e {
namespace {

constexpr const char* kShowWindow = "^Lumivel - diaporama$";
constexpr std::uint32_t kFirst = 0x4080C0;
// How long each call waits at most while the share stalls: the share.
constexpr const char* kStallSeconds = "20";

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The files of a folder, read-only, at a mount point of the test's own;
// unmounted with the object.
class StallingShare {
 public:
  // Why no FUSE file system can be mounted here; nothing when one can.
  static std::optional<std::string> Missing() {
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse to mount a share with";
    if (!OnPath("fusermount") && !OnPath("fusermount3")) return "no fusermount (fuse3)";
    return std::nullopt;
  }

  explicit StallingShare(const std::string& source) : mount_(control_.path() + "/share") {
    std::filesystem::create_directory(mount_);
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", LUMIVEL_STALLING_SHARE, source, mount_, Flag(),
                                 kStallSeconds},
        std::vector<std::string>{});
    for (int i = 0; i < 500 && !Mounted(); ++i) Sleep(0.02);
  }
  ~StallingShare() {
    Answer();
    Shell("fusermount -u -z '" + mount_ + "' 2>/dev/null");
  }

  bool Mounted() const {
    struct stat inside, parent;
    return stat(mount_.c_str(), &inside) == 0 && stat(control_.path().c_str(), &parent) == 0 &&
           inside.st_dev != parent.st_dev;
  }
  const std::string& path() const { return mount_; }
  void Stall() const { control_.Write("stall", ""); }
  void Answer() const { std::filesystem::remove(Flag()); }

 private:
  std::string Flag() const { return control_.path() + "/stall"; }

  test::TempDir control_;
  std::string mount_;
  std::unique_ptr<ChildProcess> server_;
};

bool WaitUntil(double seconds, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(0.01);
  }
  return true;
}

// The System V segments that a process made and that are still there: a
// canvas's shared memory with the server.
int SegmentsMadeBy(int pid) {
  std::ifstream table("/proc/sysvipc/shm");
  std::string line;
  std::getline(table, line);  // the header
  int count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    long long key, id, perms, size, creator;
    if (fields >> key >> id >> perms >> size >> creator && creator == pid) ++count;
  }
  return count;
}

struct Fixture {
  Fixture() {
    source.Write("a.bmp", test::BmpBytes(64, 48, kFirst));
    source.Write("b.bmp", test::BmpBytes(64, 48, 0x30C060));
  }
  test::TempDir source;
  StallingShare share{source.path()};
  Program program;
};

class StallOnX : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (std::optional<std::string> missing = StallingShare::Missing()) GTEST_SKIP() << *missing;
  }
};

// From the start (the listing waits) or once the first picture stands (the
// next cycle's check waits): the window shows and keeps its picture, and a key
// takes it away within moments. The process itself goes when the share
// answers: the kernel keeps a request the share has taken.
TEST_P(StallOnX, KeyGivesTheDesktopBackWhileTheShareStalls) {
  const bool from_start = GetParam();
  Fixture f;
  ASSERT_TRUE(f.share.Mounted()) << "the share did not mount (python3-fusepy?)";
  f.program.WriteSettings(2000, Program::WindowsPath(f.share.path()) + "\\", 1, 10000);
  if (from_start) f.share.Stall();
  f.program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value()) << "no window while the share stalls";
  if (from_start) {
    Sleep(1);
  } else {
    ASSERT_TRUE(
        WaitUntil(10, [] { return Screenshot().Pixel(512, 384) == (0xFF000000u | kFirst); }));
    f.share.Stall();
    Sleep(3);  // the next cycle, 2 s after the entry, waits for the share
    EXPECT_EQ(Screenshot().Pixel(512, 384), 0xFF000000u | kFirst) << "the picture stays";
  }
  EXPECT_TRUE(f.program.Running());
  Key("space");
  EXPECT_TRUE(WaitUntil(2, [] { return FindWindows(kShowWindow).empty(); }))
      << "the window is still there";
  EXPECT_TRUE(f.program.Running()) << "the share still keeps the process";
  EXPECT_EQ(SegmentsMadeBy(f.program.pid()), 0) << "the canvas's memory waits for the share too";
  f.share.Answer();
  EXPECT_EQ(f.program.Wait(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Share, StallOnX, ::testing::Values(true, false), [](const auto& info) {
  return info.param ? "from_the_start" : "during_the_show";
});

// A listing that the share gives back late, empty: the box comes over the
// window then, and its OK ends the program with 2.
TEST_F(StallOnX, LateEmptyListingIsToldWhenItComes) {
  Fixture f;
  ASSERT_TRUE(f.share.Mounted());
  f.program.WriteSettings(2000, Program::WindowsPath(f.share.path()) + "\\", 1, 10000);
  f.share.Stall();
  f.program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value());
  Sleep(1);
  EXPECT_TRUE(FindWindows("^Lumivel$").empty()) << "a box before the listing came";
  for (const char* name : {"a.bmp", "b.bmp"}) std::filesystem::remove(f.source.File(name));
  f.share.Answer();
  const std::optional<std::string> box = WaitForWindow("^Lumivel$", 10);
  ASSERT_TRUE(box.has_value()) << "no box";
  EXPECT_NE(f.program.ErrorOutput().find("ne contient pas d'images"), std::string::npos);
  Key("Return", *box);
  EXPECT_EQ(f.program.Wait(10), 2);
}

}  // namespace
}  // namespace lumivel::e2e
