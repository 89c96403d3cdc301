/*
 * Drives real X displays for the tests: it spawns servers, window managers and the program under
 * test as child processes, and acts on a display through xdotool, xwd and direct xcb calls. An
 * XServer learns its display number from its child through a pipe, and the Display it then holds
 * puts that number before every shell command. A Program runs its copied binary on such a display
 * with an environment of its own, and its exit code is collected by polling waitpid. The free
 * functions at the end act on one shared server, which the first use starts.
 */
#include "tests/e2e/x_session_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace lumivel::e2e {

namespace {

// A quote inside the string closes the quoting, adds an escaped quote and opens it again: a'b
// becomes 'a'\''b'. The shell expands nothing between the quotes.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The pointers lead into the strings' own buffers, so the vector must outlive them unchanged. The
// null at the end is how the spawn call finds the end of argv and envp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Without a '=' find gives npos and substr the whole entry, so a bare "NAME" compares equal to
// "NAME=value".
std::string Name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// `base` with `changes` applied: "NAME=value" sets, a bare "NAME" removes.
std::vector<std::string> Changed(std::vector<std::string> base,
                                 const std::vector<std::string>& changes) {
  for (const std::string& change : changes) {
    // The old entry goes first, so a set replaces it instead of leaving the name twice. Changes
    // apply in order: the last one for a name wins.
    std::erase_if(base, [&](const std::string& e) { return Name(e) == Name(change); });
    if (change.find('=') != std::string::npos) base.push_back(change);
  }
  return base;
}

std::vector<std::string> ThisEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

// One colour of a pixel, scaled to 0..255 from where its mask says it lies.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  // __builtin_ctz is undefined for 0, and the division below would be by zero.
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask);
  // For mask 0xF800 the shift is 11 and the maximum 31, so a stored 16 becomes 16 * 255 / 31 = 131
  // and 31 becomes 255.
  return ((value & mask) >> shift) * 255 / (mask >> shift);
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // The cast to an unsigned byte keeps a char of 0x80 or more from being sign-extended over the
  // bytes already read.
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(bytes[at + i]);
  return v;
}

// An xwd dump of a TrueColor screen of 24 or 32 bits per pixel: a header of
// big-endian 32-bit fields, the window's name, the colours, then the rows.
Shot ReadXwd(const std::string& bytes) {
  // The last field read below is number 19, bytes 76 to 79, so 100 bytes cover every header
  // access. The empty output of a failed xwd ends here too.
  if (bytes.size() < 100) return Shot();
  auto field = [&](int i) { return BigEndian32(bytes, std::size_t(i) * 4); };
  const std::uint32_t header = field(0), width = field(4), height = field(5);
  const std::uint32_t msb_first = field(7), bits = field(11), stride = field(12);
  const std::uint32_t masks[3] = {field(14), field(15), field(16)};
  // The header's size counts the window name after it, and each colour entry takes 12 bytes: a
  // header of 107 with 256 colours puts the first pixel at 107 + 3072 = 3179.
  const std::size_t data = header + std::size_t(field(19)) * 12;
  if ((bits != 24 && bits != 32) || width == 0 || height == 0 ||
      bytes.size() < data + std::size_t(stride) * height)
    return Shot();
  Shot shot{int(width), int(height)};
  const std::size_t step = bits / 8;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are found by the stride, not by the width, since they may be padded.
      const std::size_t at = data + std::size_t(y) * stride + x * step;
      std::uint32_t value = 0;
      // Byte i of the value has weight 8 * i bits. In a most-significant-first dump of 4-byte
      // pixels it is read from offset 3 - i.
      for (std::size_t i = 0; i < step; ++i)
        value |= std::uint32_t(std::uint8_t(bytes[at + (msb_first ? step - 1 - i : i)])) << (8 * i);
      shot.At(int(x), int(y)) = 0xFF000000u | Channel(value, masks[0]) << 16 |
                                Channel(value, masks[1]) << 8 | Channel(value, masks[2]);
    }
  return shot;
}

// Empty lines are dropped, so a command that printed nothing gives an empty list, which the window
// searches take as "none found".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

const Display& Shared() { return XServer::Get().screen(); }

}  // namespace

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(long(seconds * 1e6)));
}

CommandResult Display::Shell(const std::string& command) const {
  // The assignment is a prefix to the first simple command only: a command after a pipe or a
  // semicolon would run with this process's own DISPLAY.
  const std::string full = "DISPLAY=" + name_ + " " + command;
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  char buf[4096];
  // Reading to the end of the output before pclose keeps the command from blocking on a full pipe
  // or writing to a closed one.
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit code and gives -1, as a failed popen does.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

Shot Display::Screenshot() const {
  int screen_number = 0;
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(
      xcb_connect(name_.c_str(), &screen_number), xcb_disconnect);
  // xcb_connect returns an object even when it fails, so the error has to be asked for. The
  // unique_ptr disconnects on every throw below.
  if (xcb_connection_has_error(c.get())) throw std::runtime_error("no X connection");
  const xcb_setup_t* setup = xcb_get_setup(c.get());
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  const xcb_screen_t& screen = *screens.data;

  // The masks of the root window's visual say where each colour lies in a pixel.
  const xcb_visualtype_t* visual = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem && !visual;
       xcb_depth_next(&depths)) {
    for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen.root_visual) visual = v.data;
  }
  // Depth and storage size differ: a 24-bit depth is commonly stored in 32 bits per pixel. The
  // server's format list gives the size for the root's depth.
  int bits_per_pixel = 0;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == screen.root_depth) bits_per_pixel = f.data->bits_per_pixel;
  if (!visual || (bits_per_pixel != 16 && bits_per_pixel != 24 && bits_per_pixel != 32))
    throw std::runtime_error("a screen of " + std::to_string(bits_per_pixel) + " bits per pixel");

  const int w = screen.width_in_pixels;
  const int h = screen.height_in_pixels;
  // The reply is malloc'd by xcb, hence std::free. The plane mask ~0u asks for all bit planes.
  const std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
      xcb_get_image_reply(c.get(),
                          xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, 0, 0,
                                        std::uint16_t(w), std::uint16_t(h), ~0u),
                          nullptr),
      std::free);
  if (!reply) throw std::runtime_error("the X server gave no screenshot");
  const std::uint8_t* data = xcb_get_image_data(reply.get());
  const int bytes_per_pixel = bits_per_pixel / 8;
  // Rows are padded to the format's scanline unit: the data's length tells the stride.
  const int stride = xcb_get_image_data_length(reply.get()) / h;
  // With this check each pixel read in the loops below stays inside its row.
  if (stride < w * bytes_per_pixel) throw std::runtime_error("a short screenshot");
  const bool lsb_first = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;

  // Integer division by the mask's own maximum, with the fraction dropped: on a 5-bit channel 0xC8
  // is held as 25 and reads back as 25 * 255 / 31 = 205. In565 in the X11 tests computes the same,
  // so another rounding here would break their exact comparisons.
  auto channel = [](std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return std::uint32_t(0);
    const int shift = __builtin_ctz(mask);
    const std::uint32_t max = mask >> shift;
    return ((value & mask) >> shift) * 255 / max;
  };
  Shot image(w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = data + std::size_t(y) * stride;
    std::uint32_t* out = image.Row(y);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = row + std::size_t(x) * bytes_per_pixel;
      std::uint32_t value = 0;
      for (int i = 0; i < bytes_per_pixel; ++i)
        value |= std::uint32_t(p[lsb_first ? i : bytes_per_pixel - 1 - i]) << (8 * i);
      out[x] = 0xFF000000u | channel(value, visual->red_mask) << 16 |
               channel(value, visual->green_mask) << 8 | channel(value, visual->blue_mask);
    }
  }
  return image;
}

// Unlike Screenshot this does not throw: a failed command leaves too few bytes, and ReadXwd
// returns an empty shot.
Shot Display::XwdScreenshot() const { return ReadXwd(Shell("xwd -silent -root").out); }

std::optional<Box> Display::WindowBox(const std::string& window) const {
  int values[4] = {0, 0, 0, 0};
  int found = 0;
  const char* names[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
  for (const std::string& line : Lines(Shell("xdotool getwindowgeometry --shell " + window).out)) {
    for (int i = 0; i < 4; ++i) {
      // rfind from position 0 matches only at the start of the line, so other lines of the output
      // are passed over.
      if (line.rfind(names[i], 0) == 0) {
        values[i] = std::atoi(line.c_str() + std::strlen(names[i]));
        ++found;
      }
    }
  }
  // Fewer than four values means that xdotool gave no full geometry, for example because the
  // window is gone.
  if (found != 4) return std::nullopt;
  return Box{values[0], values[1], values[2], values[3]};
}

// The quoting keeps the shell from splitting the pattern at its spaces or expanding its '$'.
std::vector<std::string> Display::FindWindows(const std::string& name_regex) const {
  return Lines(
      Shell("xdotool search --onlyvisible --name " + Quote(name_regex) + " 2>/dev/null").out);
}

std::vector<std::string> Display::FindWindowsOfClass(const std::string& class_regex) const {
  return Lines(
      Shell("xdotool search --onlyvisible --class " + Quote(class_regex) + " 2>/dev/null").out);
}

namespace {

std::optional<std::string> FirstWithin(const std::function<std::vector<std::string>()>& find,
                                       double seconds) {
  // Only the sleeps are counted, not the time of the searches, so the real wait can be longer: 10
  // seconds means about 100 searches. With 0 seconds no search is made.
  for (double t = 0; t < seconds; t += 0.1) {
    const auto ids = find();
    if (!ids.empty()) return ids.front();
    Sleep(0.1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Display::WaitForWindow(const std::string& name_regex,
                                                  double seconds) const {
  return FirstWithin([&] { return FindWindows(name_regex); }, seconds);
}

std::optional<std::string> Display::WaitForWindowOfClass(const std::string& class_regex,
                                                         double seconds) const {
  return FirstWithin([&] { return FindWindowsOfClass(class_regex); }, seconds);
}

void Display::Key(const std::string& keys, const std::string& window) const {
  // --sync waits until the window has the focus, so that the key is not sent before it. Without a
  // window the key goes to whatever has the focus.
  if (!window.empty()) Shell("xdotool windowfocus --sync " + window + " 2>/dev/null");
  Shell("xdotool key --clearmodifiers " + keys);
}

void Display::MouseMove(int x, int y) const {
  Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

void Display::Click(int button) const { Shell("xdotool click " + std::to_string(button)); }

std::optional<int> WaitForExit(pid_t pid, double seconds) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::microseconds(long(seconds * 1e6));
  while (true) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A program ended by SIGTERM, signal 15, gives 128 + 15 = 143.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;  // not a child of this process, or reaped elsewhere
    // The deadline is tested after waitpid, so a wait of 0 seconds still looks once;
    // Program::Running relies on this.
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    Sleep(0.02);
  }
}

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::vector<std::string>& environment, int pass_fd,
                           const ChildOutput& output) {
  // The spawn call takes pointers to non-const characters, so it gets copies that live until the
  // constructor ends.
  std::vector<std::string> args = command;
  std::vector<std::string> env = Changed(ThisEnvironment(), environment);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  auto file_or_null = [](const std::string& file) { return file.empty() ? "/dev/null" : file; };
  const std::string out = file_or_null(output.out_file);
  const std::string error = file_or_null(output.error_file);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The duplicate made in the child is not close-on-exec, so descriptor 3 survives into the new
  // program even when pass_fd itself is closed there.
  if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
  // posix_spawnp returns the error number, 0 for success, and looks the command up in this
  // process's PATH, not in the child's.
  const int failed =
      posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) throw std::runtime_error("cannot start " + args[0]);
}

ChildProcess::~ChildProcess() {
  // Once reaped, the process number may belong to another process and must not be signalled.
  if (pid_ <= 0 || exit_code_) return;
  kill(pid_, SIGTERM);
  // This blocks until the child has ended, so a child must act on SIGTERM.
  waitpid(pid_, nullptr, 0);
}

std::optional<int> ChildProcess::Wait(double seconds) {
  // The code is kept because a process can be reaped only once: another waitpid would fail and
  // give -1.
  if (!exit_code_) exit_code_ = WaitForExit(pid_, seconds);
  return exit_code_;
}

XServer& XServer::Get() {
  static XServer server({"Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
  return server;
}

XServer::XServer(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the children; the server gets the write end only as
  // descriptor 3.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> full = command;
  // The options go right after the program's name: "Xvfb -displayfd 3 -screen 0 ...". The server
  // picks a free display and writes its number there.
  full.insert(full.begin() + 1, {"-displayfd", "3"});
  try {
    server_ = std::make_unique<ChildProcess>(full, environment, fds[1]);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // This process must drop its write end before reading: otherwise a server that dies early would
  // leave the read waiting for ever instead of at end of file.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // No digits means that the server ended or closed the pipe first. With "99\n" the display
  // becomes ":99".
  if (number.empty()) throw std::runtime_error(command[0] + " gave no display");
  display_ = Display(":" + number);
}

// home_ is declared before process_ in the class, so the folder exists before openbox starts and
// is removed only after it has ended.
WindowManager::WindowManager(const Display& display)
    : process_({"openbox"}, {"DISPLAY=" + display.name(), "HOME=" + home_.path()}) {
  // The root property shows that a window manager is running. 100 tries with 50 ms between them
  // make at least 5 seconds; on the throw process_ is destroyed and openbox ended.
  for (int i = 0; i < 100; ++i) {
    if (display.Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").out.find("window id") !=
        std::string::npos)
      return;
    Sleep(0.05);
  }
  throw std::runtime_error("openbox did not take the screen");
}

Program::Program() {
  std::filesystem::copy_file(LUMIVEL_PROGRAM, dir_.path() + "/lumivel");
  // Its boxes and its dialog come from the module beside it.
  std::filesystem::copy_file(LUMIVEL_QT_MODULE, dir_.path() + "/liblumivel-qt.so");
  std::filesystem::create_directories(PictureFolder());
}

// The destructor's body runs before the members are destroyed, so the program is gone before its
// folders are.
Program::~Program() { Kill(); }

std::string Program::WindowsPath(const std::string& host_path, char drive) {
  std::string p = {drive, ':'};
  for (char c : host_path) p += c == '/' ? '\\' : c;
  return p;
}

std::string SettingsFileText(int interval, const std::string& windows_folder, int transition,
                             int delay) {
  // An interval of 10000, folder C:\p, transition 1 and delay 2000 give the lines " 10000 ",
  // "C:\p", "1" and " 2000 ", each ended by CR LF.
  return " " + std::to_string(interval) + " \r\n" + windows_folder + "\r\n" +
         std::to_string(transition) + "\r\n " + std::to_string(delay) + " \r\n";
}

void Program::WriteSettings(int interval, const std::string& windows_folder, int transition,
                            int delay) {
  dir_.Write("Lumivel.par", SettingsFileText(interval, windows_folder, transition, delay));
}

std::string Program::ErrorOutput() const {
  // Before the first start there is no such file. Each start truncates it, so output of an earlier
  // run does not remain.
  return std::filesystem::exists(runtime_.File("stderr")) ? test::ReadAll(runtime_.File("stderr"))
                                                          : "";
}

void Program::Start(const std::vector<std::string>& arguments, const Launch& launch) {
  std::vector<std::string> command = {dir_.path() + "/lumivel"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  Spawn(command, launch);
}

bool Program::StartInReadOnlyFolder(const std::vector<std::string>& arguments) {
  // unshare and sh exec into the program: its process is the one started.
  std::vector<std::string> command = {"unshare", "--mount", "--propagation", "private"};
  // Mounting needs root's rights: another user gets them by being mapped to root in a user
  // namespace.
  if (geteuid() != 0) command.push_back("--map-root-user");
  // "$0" is the folder, the word after the script in sh -c. The bind mount comes first because the
  // remount needs a mount point there to make read-only.
  const std::string read_only = "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\"";
  // The probe succeeds only if both mounts work and touch then fails, which shows that the folder
  // really refuses writes.
  const std::vector<std::string> probe = {"sh", "-c", read_only + " && ! touch \"$0/probe\"",
                                          dir_.path()};
  std::string line;
  // Each word is quoted, so the outer shell leaves "$0" for the inner sh to expand.
  for (const std::string& word : command) line += Quote(word) + " ";
  for (const std::string& word : probe) line += Quote(word) + " ";
  if (Shell(line + ">/dev/null 2>&1").code != 0) return false;
  // exec replaces sh, so pid_ is the program itself and signals reach it. "$@" holds the arguments
  // appended after the folder.
  command.insert(command.end(),
                 {"sh", "-c", read_only + " && exec \"$0/lumivel\" \"$@\"", dir_.path()});
  command.insert(command.end(), arguments.begin(), arguments.end());
  Spawn(command, {});
  return true;
}

void Program::Spawn(const std::vector<std::string>& command, const Launch& launch) {
  std::vector<std::string> args = command;
  const std::string display = launch.display.empty() ? XServer::Get().display() : launch.display;
  // The environment is built from nothing, so the settings of whoever runs the tests do not reach
  // the program. PATH is passed on below, and sh needs it to find mount.
  std::vector<std::string> env = {"DISPLAY=" + display,
                                  "XDG_RUNTIME_DIR=" + runtime_.path(),
                                  "XDG_CONFIG_HOME=" + config_.path(),
                                  "QT_QPA_PLATFORM=xcb",
                                  "HOME=" + dir_.path(),
                                  "LANG=C.UTF-8"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  // Applied last, so a Launch can replace or remove any entry above.
  env = Changed(env, launch.environment);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, runtime_.File("stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Without this, Wait would return the code of the previous run.
  exit_code_.reset();
  const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + command[0]);
}

std::optional<int> Program::Wait(double seconds) {
  if (exit_code_ || pid_ <= 0) return exit_code_;
  exit_code_ = WaitForExit(pid_, seconds);
  // The number is forgotten once reaped, so a later Kill or Signal cannot hit another process.
  if (exit_code_) pid_ = -1;
  return exit_code_;
}

// Wait(0) may reap the program and set pid_ to -1, so it has to run before pid_ is tested. The
// second test makes a program never started, or killed, count as not running.
bool Program::Running() { return !Wait(0).has_value() && pid_ > 0; }

void Program::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait ends. No exit code is stored: a later Wait returns
    // nothing at once.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

void Program::Signal(int signal) {
  // This does not reap: the exit code still has to be collected with Wait.
  if (pid_ > 0) kill(pid_, signal);
}

// These see the shared display only: for a program started on another one, use that server's
// screen().
CommandResult Shell(const std::string& command) { return Shared().Shell(command); }
Shot Screenshot() { return Shared().Screenshot(); }
std::vector<std::string> FindWindows(const std::string& name_regex) {
  return Shared().FindWindows(name_regex);
}
std::optional<std::string> WaitForWindow(const std::string& name_regex, double seconds) {
  return Shared().WaitForWindow(name_regex, seconds);
}
void Key(const std::string& keys, const std::string& window) { Shared().Key(keys, window); }
void MouseMove(int x, int y) { Shared().MouseMove(x, y); }
void Click(int button) { Shared().Click(button); }

}  // namespace lumivel::e2e
