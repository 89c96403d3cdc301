#pragma once
// Hack mode as a person tries it: X servers of the test's own (one screen of a
// given size and depth, or two heads joined by Xinerama in a nested Xephyr),
// windows made with xcb for the program to draw into, the program run by hand
// with its standard error kept, and the real XScreenSaver daemon running it.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/file_fixture.h"

namespace lumivel::e2e {

constexpr std::uint32_t kShowBackground = 0xFF050000u;  // RGB(5, 0, 0)
constexpr uid_t kHackUser = 65534;                      // the daemon refuses to run as root

// An X server started for one test and stopped with it.
class OwnXServer {
 public:
  // Xvfb with one screen, "WIDTHxHEIGHTxDEPTH".
  static OwnXServer Xvfb(const std::string& screen);
  // Xephyr in a window of the test's Xvfb: heads 800x600 at 0,0 and 640x480 at
  // 800,0, joined by Xinerama (RandR off, so that both tell the same heads).
  static OwnXServer TwoHeads();
  OwnXServer(OwnXServer&& other) noexcept;
  ~OwnXServer();
  const std::string& display() const { return display_; }

 private:
  OwnXServer(std::vector<std::string> command, const std::string& parent_display);
  int pid_ = -1;
  std::string display_;
};

// What xwd reads of the root window of a display, as a person's screenshot
// (also kept as a PNG beside the test's output when LUMIVEL_E2E_SHOTS names a folder).
Shot ScreenshotOf(const std::string& display, const std::string& name = "");

// Pixels of `shot` inside `area` that differ from a picture of `rgb` at `place`
// on the show's background.
long Mismatches(const Shot& shot, const Box& area, const Box& place, std::uint32_t rgb);

// A window of the test's own on a display, made with xcb, to hand to the
// program by its id.
class TestWindow {
 public:
  TestWindow(const std::string& display, const Box& box, bool override_redirect = false);
  ~TestWindow();
  std::uint32_t id() const { return window_; }
  std::string IdText() const;
  void Map();
  void Unmap();
  void Resize(int width, int height);
  void Destroy();

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
  bool destroyed_ = false;
};

// The program started by hand from a Program's folder, with its standard
// error in a file.
class StartedProgram {
 public:
  // `environment`: NAME=VALUE entries that replace or add to the defaults.
  StartedProgram(const Program& program, const std::string& display,
                 const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {});
  ~StartedProgram();
  std::optional<int> Wait(double seconds);
  void Signal(int signal);
  std::string ErrorOutput() const;
  // Its lines, without the report a sanitized build adds at the end.
  std::vector<std::string> ErrorLines() const;
  int pid() const { return pid_; }

 private:
  test::TempDir dir_;
  int pid_ = -1;
  std::optional<int> exit_code_;
};

// The program's folder readable by the daemon's user, with `pictures` (name,
// width, height, 0xRRGGBB) in its picture folder.
struct HackPicture {
  std::string name;
  int width, height;
  std::uint32_t rgb;
};
void PrepareHack(Program& program, int interval, int transition, int delay,
                 const std::vector<HackPicture>& pictures);

// The real XScreenSaver daemon on a display, as the unprivileged user with a
// home of its own whose ~/.xscreensaver runs one program, never locks, fades
// or shows its splash; its verbose log is kept.
class XScreenSaver {
 public:
  XScreenSaver(const std::string& display, const std::string& program_line);
  ~XScreenSaver();
  // Runs xscreensaver-command with this option as the daemon's user; its exit code.
  int Command(const std::string& option);
  std::string Log() const;
  // The pids of the copies of the program the daemon started so far.
  std::vector<int> HackPids() const;

 private:
  std::string display_;
  test::TempDir home_;
  int pid_ = -1;
};

// The process has ended (gone, or a zombie that nobody reaped yet).
bool Ended(int pid);

}  // namespace lumivel::e2e
