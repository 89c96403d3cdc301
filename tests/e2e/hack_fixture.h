#pragma once
// Hack mode as a person tries it: windows made with xcb for the program to
// draw into, a program folder the daemon's user can read, and the real
// XScreenSaver daemon running the program, with its verbose log kept.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/file_fixture.h"

namespace lumivel::e2e {

constexpr std::uint32_t kShowBackground = 0xFF050000u;  // RGB(5, 0, 0)
constexpr uid_t kHackUser = 65534;                      // the daemon refuses to run as root

// Xephyr in an Xvfb of its own: heads 800x600 at 0,0 and 640x480 at 800,0,
// joined by Xinerama (RandR off, so that both tell the same heads).
class TwoHeads {
 public:
  TwoHeads();
  const std::string& display() const { return heads_.display(); }
  const Display& screen() const { return heads_.screen(); }

 private:
  XServer host_;
  XServer heads_;
};

// The screen as xwd -root reads it; kept as LUMIVEL_E2E_SHOTS/<name>.ppm when
// that folder is named, to look at.
Shot ScreenshotOf(const Display& display, const std::string& name = "");

// Pixels of `shot` inside `area` that differ from a picture of `rgb` at `place`
// on the show's background.
long Mismatches(const Shot& shot, const Box& area, const Box& place, std::uint32_t rgb);
// The same over the whole screen.
inline long Mismatches(const Shot& shot, const Box& place, std::uint32_t rgb) {
  return Mismatches(shot, Box{0, 0, shot.width, shot.height}, place, rgb);
}

// The program's own lines of standard error, without the report a sanitized
// build adds at the end.
std::vector<std::string> OwnLines(const std::string& error_output);

// A window of the test's own on a display, made with xcb, to hand to the
// program by its id.
class TestWindow {
 public:
  TestWindow(const std::string& display, const Box& box, bool override_redirect = false);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  std::uint32_t id() const { return window_; }
  std::string IdText() const;
  void Resize(int width, int height);
  void Destroy();

 private:
  void Sync();
  xcb_connection_t* connection_;
  xcb_window_t window_;
  bool destroyed_ = false;
};

// A picture of one colour in the program's picture folder.
struct HackPicture {
  std::string name;
  int width, height;
  std::uint32_t rgb;
};
// Settings for a show of `pictures`, in a program folder that the daemon's
// user can read.
void PrepareHack(Program& program, int interval, int transition, int delay,
                 const std::vector<HackPicture>& pictures);

// The real XScreenSaver daemon on a display, as the unprivileged user with a
// home of its own whose ~/.xscreensaver runs one program and never locks,
// fades or shows its splash.
class XScreenSaver {
 public:
  XScreenSaver(const std::string& display, const std::string& program_line);
  ~XScreenSaver();
  // xscreensaver-command with this option, as the daemon's user; its exit code.
  int Command(const std::string& option);
  std::string Log() const;
  // The pids of the copies of the program the daemon started so far.
  std::vector<int> HackPids() const;

 private:
  std::string display_;
  test::TempDir home_;
  std::unique_ptr<ChildProcess> daemon_;
};

// The process has ended (gone, or a zombie that nobody reaped yet).
bool Ended(int pid);

}  // namespace lumivel::e2e
