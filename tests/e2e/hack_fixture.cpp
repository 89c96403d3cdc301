#include "tests/e2e/hack_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/process_fixture.h"

extern char** environ;

namespace lumivel::e2e {

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The environment with NAME=VALUE entries replaced or added.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(change);
  }
  return env;
}

// Starts a command; its standard error goes to `error_file` (or nowhere).
int Spawn(std::vector<std::string> command, const std::vector<std::string>& environment,
          const std::string& error_file = "/dev/null", int close_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (close_fd >= 0) posix_spawn_file_actions_addclose(&actions, close_fd);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  std::vector<std::string> env = EnvironmentWith(environment);
  int pid = -1;
  const int failed = posix_spawnp(&pid, command[0].c_str(), &actions, nullptr,
                                  Pointers(command).data(), Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) throw std::runtime_error("cannot start " + command[0]);
  return pid;
}

std::optional<int> WaitFor(int pid, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    Sleep(0.005);
  }
}

void Stop(int pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitFor(pid, 5)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

CommandResult ShellOn(const std::string& display, const std::string& command) {
  return Shell("DISPLAY=" + display + " " + command);
}

std::string AsHackUser(const std::string& home) {
  return "setpriv --reuid=" + std::to_string(kHackUser) + " --regid=" + std::to_string(kHackUser) +
         " --clear-groups env HOME=" + Quote(home) + " ";
}

}  // namespace

OwnXServer::OwnXServer(std::vector<std::string> command, const std::string& parent_display) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  command.insert(command.begin() + 1, {"-displayfd", std::to_string(fds[1])});
  std::vector<std::string> env;
  if (!parent_display.empty()) env.push_back("DISPLAY=" + parent_display);
  pid_ = Spawn(command, env, "/dev/null", fds[0]);
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error(command[0] + " gave no display");
  display_ = ":" + number;
}

OwnXServer OwnXServer::Xvfb(const std::string& screen) {
  return OwnXServer({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, "");
}

OwnXServer OwnXServer::TwoHeads() {
  return OwnXServer({"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen",
                     "640x480", "-ac", "-nolisten", "tcp", "-noreset"},
                    XServer::Get().display());
}

OwnXServer::OwnXServer(OwnXServer&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), display_(std::move(other.display_)) {}

OwnXServer::~OwnXServer() { Stop(pid_); }

Shot ScreenshotOf(const std::string& display, const std::string& name) {
  const std::string file =
      (fs::temp_directory_path() / ("lumivel-hack-shot-" + std::to_string(getpid()) + ".ppm"))
          .string();
  ShellOn(display, "xwd -root -silent | convert xwd:- -depth 8 ppm:" + Quote(file));
  if (const char* folder = std::getenv("LUMIVEL_E2E_SHOTS"); folder && !name.empty())
    Shell("convert " + Quote(file) + " " + Quote(std::string(folder) + "/" + name + ".png"));
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, largest = 0;
  in >> magic;
  // xwd names itself in a comment line.
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
  in >> width >> height >> largest;
  in.get();
  Shot shot;
  std::vector<unsigned char> rgb(std::size_t(std::max(width, 0)) * std::max(height, 0) * 3);
  if (in && magic == "P6" && largest == 255 && !rgb.empty() &&
      in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) {
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i)
      shot.pixels[i] = 0xFF000000u | std::uint32_t(rgb[3 * i]) << 16 |
                       std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  fs::remove(file);
  return shot;
}

long Mismatches(const Shot& shot, const Box& area, const Box& place, std::uint32_t rgb) {
  if (area.x + area.width > shot.width || area.y + area.height > shot.height)
    return long(area.width) * area.height;
  long n = 0;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x)
      n += shot.Pixel(x, y) != (place.Contains(x, y) ? 0xFF000000u | rgb : kShowBackground);
  return n;
}

TestWindow::TestWindow(const std::string& display, const Box& box, bool override_redirect)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X connection");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  window_ = xcb_generate_id(connection_);
  const std::uint32_t values[] = {screen->white_pixel, override_redirect ? 1u : 0u};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(box.x),
                    std::int16_t(box.y), std::uint16_t(box.width), std::uint16_t(box.height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  Map();
}

TestWindow::~TestWindow() {
  Destroy();
  xcb_disconnect(connection_);
}

std::string TestWindow::IdText() const {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", window_);
  return text;
}

void TestWindow::Map() {
  xcb_map_window(connection_, window_);
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void TestWindow::Unmap() {
  xcb_unmap_window(connection_, window_);
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void TestWindow::Resize(int width, int height) {
  const std::uint32_t size[] = {std::uint32_t(width), std::uint32_t(height)};
  xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       size);
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void TestWindow::Destroy() {
  if (std::exchange(destroyed_, true)) return;
  xcb_destroy_window(connection_, window_);
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

StartedProgram::StartedProgram(const Program& program, const std::string& display,
                               const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment) {
  std::vector<std::string> command = {program.folder() + "/lumivel"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = {
      "DISPLAY=" + display,       "XDG_RUNTIME_DIR=" + program.RuntimeFolder(),
      "HOME=" + program.folder(), "LANG=C.UTF-8",
      "QT_QPA_PLATFORM=xcb",      "XSCREENSAVER_WINDOW="};
  env.insert(env.end(), environment.begin(), environment.end());
  pid_ = Spawn(command, env, dir_.File("stderr"));
}

StartedProgram::~StartedProgram() {
  if (!exit_code_) Stop(pid_);
}

std::optional<int> StartedProgram::Wait(double seconds) {
  if (!exit_code_) exit_code_ = WaitFor(pid_, seconds);
  return exit_code_;
}

void StartedProgram::Signal(int signal) { kill(pid_, signal); }

std::string StartedProgram::ErrorOutput() const { return test::ReadAll(dir_.File("stderr")); }

std::vector<std::string> StartedProgram::ErrorLines() const {
  std::vector<std::string> lines;
  std::istringstream text(ErrorOutput());
  std::string line;
  while (std::getline(text, line) && line.rfind("-----", 0) != 0 && line.rfind("==", 0) != 0)
    lines.push_back(line);
  return lines;
}

void PrepareHack(Program& program, int interval, int transition, int delay,
                 const std::vector<HackPicture>& pictures) {
  program.WriteSettings(interval, Program::WindowsPath(program.PictureFolder()) + "\\", transition,
                        delay);
  for (const HackPicture& p : pictures) {
    std::ofstream out(program.PictureFolder() + "/" + p.name, std::ios::binary);
    out << test::BmpBytes(p.width, p.height, p.rgb);
  }
  fs::permissions(program.folder(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
}

XScreenSaver::XScreenSaver(const std::string& display, const std::string& program_line)
    : display_(display) {
  home_.Write(".xscreensaver",
              "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
              "timeout: 1:00:00\ncycle: 1:00:00\nprograms: \\\n  \"Lumivel\" " +
                  program_line + " \\n\\\n");
  test::GiveTo(home_.path(), kHackUser);
  pid_ = Spawn(
      {"setpriv", "--reuid=" + std::to_string(kHackUser), "--regid=" + std::to_string(kHackUser),
       "--clear-groups", "xscreensaver", "-no-splash", "-verbose"},
      {"DISPLAY=" + display, "HOME=" + home_.path(), "XSCREENSAVER_WINDOW="}, home_.File("log"));
  for (int i = 0; i < 100 && Command("-version") != 0; ++i) Sleep(0.1);
}

XScreenSaver::~XScreenSaver() {
  Command("-exit");
  if (!WaitFor(pid_, 5)) Stop(pid_);
  // The copies it started, should one outlive it.
  for (int pid : HackPids())
    if (!Ended(pid)) kill(pid, SIGKILL);
}

int XScreenSaver::Command(const std::string& option) {
  return ShellOn(display_,
                 AsHackUser(home_.path()) + "xscreensaver-command " + option + " >/dev/null 2>&1")
      .code;
}

std::string XScreenSaver::Log() const { return test::ReadAll(home_.File("log")); }

std::vector<int> XScreenSaver::HackPids() const {
  // Lines as: forked "/.../lumivel --root" in pid 1234 on window 0x600008
  std::vector<int> pids;
  std::istringstream log(Log());
  std::string line;
  const std::string in_pid = "\" in pid ";
  while (std::getline(log, line)) {
    const std::size_t forked = line.find("forked \"");
    const std::size_t at = line.find(in_pid);
    if (forked == std::string::npos || at == std::string::npos) continue;
    if (line.substr(forked, at - forked).find("/lumivel ") == std::string::npos) continue;
    pids.push_back(std::atoi(line.c_str() + at + in_pid.size()));
  }
  return pids;
}

bool Ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0;
}

}  // namespace lumivel::e2e
