#include "tests/e2e/x_session_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace lumivel::e2e {

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(long(seconds * 1e6)));
}

CommandResult Shell(const std::string& command) {
  const std::string full = "DISPLAY=" + XServer::Get().display() + " " + command;
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

XServer& XServer::Get() {
  static XServer server;
  return server;
}

XServer::XServer() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                   "1024x768x24", "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start Xvfb");
  }
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb gave no display");
  display_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

Program::Program() {
  std::filesystem::copy_file(LUMIVEL_PROGRAM, dir_.path() + "/lumivel");
  std::filesystem::create_directories(PictureFolder());
}

Program::~Program() { Kill(); }

std::string Program::WindowsPath(const std::string& host_path) {
  std::string p = "C:";
  for (char c : host_path) p += c == '/' ? '\\' : c;
  return p;
}

void Program::WriteSettings(int interval, const std::string& windows_folder, int transition,
                            int delay) {
  dir_.Write("Lumivel.par", " " + std::to_string(interval) + " \r\n" + windows_folder + "\r\n" +
                                std::to_string(transition) + "\r\n " + std::to_string(delay) +
                                " \r\n");
}

void Program::Start(const std::vector<std::string>& arguments) {
  const std::string program = dir_.path() + "/lumivel";
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"DISPLAY=" + XServer::Get().display(),
                                  "XDG_RUNTIME_DIR=" + runtime_.path(), "QT_QPA_PLATFORM=xcb",
                                  "HOME=" + dir_.path(), "LANG=C.UTF-8"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  exit_code_.reset();
  if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    throw std::runtime_error("cannot start " + program);
  }
}

std::optional<int> Program::Wait(double seconds) {
  if (exit_code_) return exit_code_;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::microseconds(long(seconds * 1e6));
  while (pid_ > 0) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_code_;
    }
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    Sleep(0.02);
  }
  return exit_code_;
}

bool Program::Running() { return !Wait(0).has_value() && pid_ > 0; }

void Program::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

Shot Screenshot() {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("lumivel-shot-" + std::to_string(getpid()) + ".ppm"))
                               .string();
  Shell("import -window root -depth 8 " + Quote(file) + " 2>/dev/null");
  // A binary PPM: "P6", width, height and the largest value, then RGB bytes.
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, largest = 0;
  in >> magic >> width >> height >> largest;
  in.get();
  Shot shot;
  if (in && magic == "P6" && largest == 255 && width > 0 && height > 0) {
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    if (in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) {
      shot.width = width;
      shot.height = height;
      shot.pixels.resize(std::size_t(width) * height);
      for (std::size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = 0xFF000000u | std::uint32_t(rgb[3 * i]) << 16 |
                         std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
  }
  std::filesystem::remove(file);
  return shot;
}

std::vector<std::string> FindWindows(const std::string& name_regex) {
  const CommandResult r =
      Shell("xdotool search --onlyvisible --name " + Quote(name_regex) + " 2>/dev/null");
  std::vector<std::string> ids;
  std::string line;
  for (char c : r.out) {
    if (c == '\n') {
      if (!line.empty()) ids.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) ids.push_back(line);
  return ids;
}

std::optional<std::string> WaitForWindow(const std::string& name_regex, double seconds) {
  for (double t = 0; t < seconds; t += 0.1) {
    const auto ids = FindWindows(name_regex);
    if (!ids.empty()) return ids.front();
    Sleep(0.1);
  }
  return std::nullopt;
}

void Key(const std::string& keys, const std::string& window) {
  if (!window.empty()) Shell("xdotool windowfocus --sync " + window + " 2>/dev/null");
  Shell("xdotool key --clearmodifiers " + keys);
}

void MouseMove(int x, int y) {
  Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

void Click(int button) { Shell("xdotool click " + std::to_string(button)); }

}  // namespace lumivel::e2e
