#pragma once
// Real X servers (Xvfb, or Xephyr inside one) and window managers for one test
// program, the real lumivel binary started in a folder of its own, and the
// tools a person would use on a display: keys, mouse, screenshots, window
// lookup.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_fixture.h"
#include "tests/support/rgb_image_fixture.h"

namespace lumivel::e2e {

struct CommandResult {
  int code;
  std::string out;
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

// A display and what a person does on it.
class Display {
 public:
  explicit Display(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // Runs a command through /bin/sh with DISPLAY set; its exit code and
  // standard output.
  CommandResult Shell(const std::string& command) const;
  // The whole screen as the X server holds it; throws when it cannot be read.
  Shot Screenshot() const;
  // The whole screen as a person takes it, xwd -root; an empty shot when it
  // could not be taken.
  Shot XwdScreenshot() const;
  // Where a window stands on the screen.
  std::optional<Box> WindowBox(const std::string& window) const;
  // Windows whose name matches the regular expression, visible ones only.
  std::vector<std::string> FindWindows(const std::string& name_regex) const;
  // The same by the class of the window (Wine names its windows' class after
  // the program's file, "lumivel.scr").
  std::vector<std::string> FindWindowsOfClass(const std::string& class_regex) const;
  // Waits until a window of that name (or class) shows; its id.
  std::optional<std::string> WaitForWindow(const std::string& name_regex, double seconds) const;
  std::optional<std::string> WaitForWindowOfClass(const std::string& class_regex,
                                                  double seconds) const;
  void Key(const std::string& keys, const std::string& window = "") const;
  void MouseMove(int x, int y) const;
  void Click(int button = 1) const;

 private:
  std::string name_;
};

// Waits up to `seconds` for a child process to end and reaps it; its exit
// code (128 + the signal when a signal ended it), nothing when it still runs.
std::optional<int> WaitForExit(pid_t pid, double seconds);

// Where a child process's standard output and error go: /dev/null when empty.
struct ChildOutput {
  std::string out_file;
  std::string error_file;
};

// A process of the test's own, ended (SIGTERM) and reaped with this object.
// `environment` adds "NAME=value" to this process's environment, a bare "NAME"
// removes it. `pass_fd`, when given, is the child's descriptor 3.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment,
               int pass_fd = -1, const ChildOutput& output = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }
  // Its exit code once it has ended; nothing while it runs after `seconds`.
  std::optional<int> Wait(double seconds);

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// An X server of its own on the first free display number, stopped with this
// object: `command` is the server and its options (Xvfb, or Xephyr with the
// host's DISPLAY in `environment`).
class XServer {
 public:
  // The tests' shared Xvfb, 1024 x 768, started on first use, stopped at exit.
  static XServer& Get();
  explicit XServer(const std::vector<std::string>& command,
                   const std::vector<std::string>& environment = {});
  const std::string& display() const { return display_.name(); }
  const Display& screen() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  Display display_{""};
};

// Openbox on a display, ready once it has taken the screen; stopped with this
// object.
class WindowManager {
 public:
  explicit WindowManager(const Display& display);

 private:
  test::TempDir home_;
  ChildProcess process_;
};

// How a start of the program differs from the plain one on the shared Xvfb.
struct Launch {
  std::string display;                   // the shared Xvfb's when empty
  std::vector<std::string> environment;  // "NAME=value" set, "NAME" removed
};
inline Launch On(const std::string& display) {
  Launch launch;
  launch.display = display;
  return launch;
}

// The program copied into a folder of its own, so that its settings file
// ("Lumivel.par" beside the program), its user's configuration folder and its
// lock are the test's alone. Its standard error goes to a file.
class Program {
 public:
  Program();
  ~Program();
  void WriteSettings(int interval, const std::string& windows_folder, int transition, int delay);
  // The Windows form of a host path under a drive for the root ("/tmp/x" ->
  // "C:\tmp\x"; Wine's drive for the root is Z:).
  static std::string WindowsPath(const std::string& host_path, char drive = 'C');
  std::string PictureFolder() const { return dir_.path() + "/pictures"; }
  std::string SettingsPath() const { return dir_.path() + "/Lumivel.par"; }
  const std::string& folder() const { return dir_.path(); }
  // The running program's process; -1 before its first start.
  int pid() const { return pid_; }
  const std::string& RuntimeFolder() const { return runtime_.path(); }
  // $XDG_CONFIG_HOME, and the settings file the program keeps there.
  const std::string& ConfigFolder() const { return config_.path(); }
  std::string UserSettingsPath() const { return config_.path() + "/lumivel/Lumivel.par"; }
  // What the program wrote on standard error since it was last started.
  std::string ErrorOutput() const;

  void Start(const std::vector<std::string>& arguments, const Launch& launch = {});
  // Starts it with its folder read-only for it, as for a user in an installed
  // program's folder: a read-only bind mount in a mount namespace of its own
  // (root writes through permission bits). False when this machine cannot.
  bool StartInReadOnlyFolder(const std::vector<std::string>& arguments);
  // Waits for the program to end; nothing when it is still running then.
  std::optional<int> Wait(double seconds);
  bool Running();
  void Kill();
  // Sends it a signal, as a host or a session ending it does.
  void Signal(int signal);

 private:
  void Spawn(const std::vector<std::string>& command, const Launch& launch);

  test::TempDir dir_;
  test::TempDir runtime_;
  test::TempDir config_;
  int pid_ = -1;
  std::optional<int> exit_code_;
};

// The bytes of a settings file "Lumivel.par" holding these four settings.
std::string SettingsFileText(int interval, const std::string& windows_folder, int transition,
                             int delay);

// The same on the shared Xvfb.
CommandResult Shell(const std::string& command);
Shot Screenshot();
std::vector<std::string> FindWindows(const std::string& name_regex);
std::optional<std::string> WaitForWindow(const std::string& name_regex, double seconds);
void Key(const std::string& keys, const std::string& window = "");
void MouseMove(int x, int y);
void Click(int button = 1);
void Sleep(double seconds);

}  // namespace lumivel::e2e
