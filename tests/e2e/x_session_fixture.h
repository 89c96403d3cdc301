#pragma once
// A real X server (Xvfb) for one test program, the real lumivel binary started
// in a folder of its own, and the tools a person would use on them: keys,
// mouse, screenshots, window lookup.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_fixture.h"
#include "tests/support/rgb_image_fixture.h"

namespace lumivel::e2e {

// Runs a command through /bin/sh with DISPLAY set; returns its exit code and
// standard output.
struct CommandResult {
  int code;
  std::string out;
};
CommandResult Shell(const std::string& command);

class XServer {
 public:
  static XServer& Get();  // started on first use, stopped at exit
  const std::string& display() const { return display_; }
  ~XServer();

 private:
  XServer();
  int pid_ = -1;
  std::string display_;
};

// The program copied into a folder of its own, so that its settings file
// ("Lumivel.par" beside the program), its user's configuration folder and its
// lock are the test's alone. Its standard error goes to a file.
class Program {
 public:
  Program();
  ~Program();
  void WriteSettings(int interval, const std::string& windows_folder, int transition, int delay);
  // The Windows form of a host path under drive C: ("/tmp/x" -> "C:\tmp\x").
  static std::string WindowsPath(const std::string& host_path);
  std::string PictureFolder() const { return dir_.path() + "/pictures"; }
  std::string SettingsPath() const { return dir_.path() + "/Lumivel.par"; }
  const std::string& folder() const { return dir_.path(); }
  const std::string& RuntimeFolder() const { return runtime_.path(); }
  // $XDG_CONFIG_HOME, and the settings file the program keeps there.
  const std::string& ConfigFolder() const { return config_.path(); }
  std::string UserSettingsPath() const { return config_.path() + "/lumivel/Lumivel.par"; }
  // What the program wrote on standard error since it was last started.
  std::string ErrorOutput() const;

  void Start(const std::vector<std::string>& arguments);
  // Starts it with its folder read-only for it, as for a user in an installed
  // program's folder: a read-only bind mount in a mount namespace of its own
  // (root writes through permission bits). False when this machine cannot.
  bool StartInReadOnlyFolder(const std::vector<std::string>& arguments);
  // Waits for the program to end; nothing when it is still running then.
  std::optional<int> Wait(double seconds);
  bool Running();
  void Kill();

 private:
  void Spawn(const std::vector<std::string>& command);

  test::TempDir dir_;
  test::TempDir runtime_;
  test::TempDir config_;
  int pid_ = -1;
  std::optional<int> exit_code_;
};

// A rectangle of the screen in pixels.
struct Box {
  int x, y, width, height;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// The screen's pixels as 0xFFRRGGBB, rows top first.
using Shot = test::RgbImage;

// The whole screen as the X server holds it; throws when it cannot be read.
Shot Screenshot();
// Windows whose name matches the regular expression, visible ones only.
std::vector<std::string> FindWindows(const std::string& name_regex);
// Waits until a window of that name shows; its id.
std::optional<std::string> WaitForWindow(const std::string& name_regex, double seconds);
void Key(const std::string& keys, const std::string& window = "");
void MouseMove(int x, int y);
void Click(int button = 1);
void Sleep(double seconds);

}  // namespace lumivel::e2e
