/*
 * Sets up and inspects what the hack tests need: the program's folder, X servers, a plain window,
 * the pixels shown, and an XScreenSaver daemon running under its own account. PrepareHack has to
 * run before the program starts, because it writes the settings and pictures the program reads.
 * TestWindow ends each change with a round trip, so a screenshot taken over another connection
 * already sees it. XScreenSaver owns a private home folder that carries the configuration in and
 * the log out, and that log is where HackPids finds the copies to watch or kill.
 */
#include "tests/e2e/hack_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "tests/support/picture_writer_fixture.h"
#include "tests/support/process_fixture.h"

namespace lumivel::e2e {

namespace {

namespace fs = std::filesystem;

// Inside single quotes the shell has no escape, so each quote closes the string, adds an escaped
// one and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string AsHackUser(const std::string& home) {
  return "setpriv --reuid=" + std::to_string(kHackUser) + " --regid=" + std::to_string(kHackUser) +
         " --clear-groups env HOME=" + Quote(home) + " ";
}

void SavePpm(const Shot& shot, const std::string& file) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  // The top byte is dropped, as PPM holds three bytes a pixel: 0xFF3060F0 is written as 30 60 F0.
  for (std::uint32_t p : shot.pixels) out << char(p >> 16) << char(p >> 8) << char(p);
}

}  // namespace

// Xephyr is a client of the host server, so host_ must be up, and therefore declared, before
// heads_.
TwoHeads::TwoHeads()
    : host_({"Xvfb", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"}),
      heads_({"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen",
              "640x480", "-ac", "-nolisten", "tcp", "-noreset"},
             {"DISPLAY=" + host_.display()}) {}

Shot ScreenshotOf(const Display& display, const std::string& name) {
  Shot shot = display.XwdScreenshot();
  if (const char* folder = std::getenv("LUMIVEL_E2E_SHOTS"); folder && !name.empty())
    SavePpm(shot, std::string(folder) + "/" + name + ".ppm");
  return shot;
}

long Mismatches(const Shot& shot, const Box& area, const Box& place, std::uint32_t rgb) {
  // An area that runs past the shot counts as wholly wrong, so a missing or short screenshot never
  // passes for a match and Pixel stays within its bounds.
  if (area.x + area.width > shot.width || area.y + area.height > shot.height)
    return long(area.width) * area.height;
  long n = 0;
  // A 200 by 100 picture drawn one pixel too far right counts 200: a column of 100 on either side.
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x)
      n += shot.Pixel(x, y) != (place.Contains(x, y) ? 0xFF000000u | rgb : kShowBackground);
  return n;
}

std::vector<std::string> OwnLines(const std::string& error_output) {
  std::vector<std::string> lines;
  std::istringstream text(error_output);
  std::string line;
  // Reading stops at the first such line, so whatever follows it is dropped too.
  while (std::getline(text, line) && line.rfind("-----", 0) != 0 && line.rfind("==", 0) != 0)
    lines.push_back(line);
  return lines;
}

TestWindow::TestWindow(const std::string& display, const Box& box, bool override_redirect)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X connection");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  window_ = xcb_generate_id(connection_);
  // The values must follow the order of the mask bits: back pixel, then override redirect.
  const std::uint32_t values[] = {screen->white_pixel, override_redirect ? 1u : 0u};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(box.x),
                    std::int16_t(box.y), std::uint16_t(box.width), std::uint16_t(box.height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(connection_, window_);
  Sync();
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

void TestWindow::Sync() {
  // The reply comes only once the server has handled this connection's earlier requests; the
  // caller must free it.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void TestWindow::Resize(int width, int height) {
  const std::uint32_t size[] = {std::uint32_t(width), std::uint32_t(height)};
  xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       size);
  Sync();
}

void TestWindow::Destroy() {
  // Makes a second call harmless, since the destructor also runs after a test has destroyed the
  // window.
  if (std::exchange(destroyed_, true)) return;
  xcb_destroy_window(connection_, window_);
  Sync();
}

void PrepareHack(Program& program, int interval, int transition, int delay,
                 const std::vector<HackPicture>& pictures) {
  program.WriteSettings(interval, Program::WindowsPath(program.PictureFolder()) + "\\", transition,
                        delay);
  for (const HackPicture& p : pictures) {
    std::ofstream out(program.PictureFolder() + "/" + p.name, std::ios::binary);
    out << test::BmpBytes(p.width, p.height, p.rgb);
  }
  // The daemon runs the program as kHackUser, who must be able to enter and read this folder; the
  // mode becomes 0755.
  fs::permissions(program.folder(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
}

XScreenSaver::XScreenSaver(const std::string& display, const std::string& program_line)
    : display_(display) {
  // The one-hour times keep the daemon from starting or changing hacks by itself during a test.
  home_.Write(".xscreensaver",
              "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
              "timeout: 1:00:00\ncycle: 1:00:00\nprograms: \\\n  \"Lumivel\" " +
                  program_line + " \\n\\\n");
  test::GiveTo(home_.path(), kHackUser);
  // sh and setpriv exec into the daemon: its process is the one started.
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"sh", "-c",
                               "exec " + AsHackUser(home_.path()) +
                                   "xscreensaver -no-splash -verbose 2>" +
                                   Quote(home_.File("log"))},
      std::vector<std::string>{"DISPLAY=" + display, "XSCREENSAVER_WINDOW"});
  // Commands fail until the daemon answers, so this polls, pausing about ten seconds in all.
  for (int i = 0; i < 100 && Command("-version") != 0; ++i) Sleep(0.1);
}

XScreenSaver::~XScreenSaver() {
  const std::vector<int> pids = HackPids();
  Command("-exit");
  daemon_.reset();
  // The copies it started, should one outlive it.
  for (int pid : pids)
    if (!Ended(pid)) kill(pid, SIGKILL);
}

int XScreenSaver::Command(const std::string& option) {
  return Display(display_)
      .Shell(AsHackUser(home_.path()) + "xscreensaver-command " + option + " >/dev/null 2>&1")
      .code;
}

std::string XScreenSaver::Log() const {
  return fs::exists(home_.File("log")) ? test::ReadAll(home_.File("log")) : "";
}

// The log keeps every start, so copies that have already ended are listed too.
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
    // The space after the name means only a copy started with arguments counts.
    if (line.substr(forked, at - forked).find("/lumivel ") == std::string::npos) continue;
    pids.push_back(std::atoi(line.c_str() + at + in_pid.size()));
  }
  return pids;
}

bool Ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The name in parentheses may itself hold spaces or parentheses, so the last one is sought. In
  // "1234 (lumivel) Z 1" the state stands two characters on; a zombie counts as ended.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0;
}

}  // namespace lumivel::e2e
