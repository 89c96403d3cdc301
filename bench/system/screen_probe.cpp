// Starts a program on an X server and watches the screen as fast as the server
// answers: six one-pixel strips (the top, middle and bottom rows, the left,
// middle and right columns) read in one round trip. It reports when the show's
// window first covers them in the background colour RGB(5, 0, 0), when the
// first picture pixel shows (a colour well away from black and that
// background), and, on request, the program's CPU time while the picture
// stands still, or the changes of picture that follow the first picture: from
// the first poll that differs from the still screen to the last poll that
// differed before the screen stood still again for --still-ms.
//
//   screen_probe [--timeout S] [--idle S] [--changes N] [--still-ms MS]
//                [--busy START,SECONDS] [--server PID] [--env NAME=VALUE]... -- program args...
//
// Every time is in milliseconds from just before the program's exec. A
// detection is dated at the middle of the round trip that saw it, so it is
// late or early by at most half a round trip (the median round trip is
// printed) plus the gap between two polls (none: the next poll starts at once).
//
// --busy START,SECONDS: the CPU time of the program (every thread) and, with
// --server PID, of the X server, from START seconds after the first picture
// pixel for SECONDS, while a transition runs; and for scale the CPU time of
// one memcpy of a frame of the screen's size, taken before the program starts.

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

constexpr std::uint32_t kBackground = 0x050000;

double MsBetween(Steady::time_point a, Steady::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Strip {
  std::int16_t x, y;
  std::uint16_t w, h;
};

struct Poll {
  bool background = true;  // every pixel RGB(5, 0, 0)
  bool picture = false;    // some pixel clearly not background, not black
  std::uint64_t hash = 0;  // to see a change
  Steady::time_point at;   // middle of the round trip
  double round_trip_ms = 0;
};

class Screen {
 public:
  Screen() {
    int number = 0;
    c_ = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c_)) {
      std::fprintf(stderr, "screen_probe: no X server at DISPLAY=%s\n", std::getenv("DISPLAY"));
      std::exit(2);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < number; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    w_ = it.data->width_in_pixels;
    h_ = it.data->height_in_pixels;
    const std::int16_t mx = std::int16_t(w_ / 2), my = std::int16_t(h_ / 2);
    strips_ = {{0, 0, w_, 1}, {0, my, w_, 1}, {0, std::int16_t(h_ - 1), w_, 1},
               {0, 0, 1, h_}, {mx, 0, 1, h_}, {std::int16_t(w_ - 1), 0, 1, h_}};
  }
  ~Screen() { xcb_disconnect(c_); }

  Poll Read() {
    Poll p;
    const auto sent = Steady::now();
    std::vector<xcb_get_image_cookie_t> cookies;
    for (const Strip& s : strips_) {
      cookies.push_back(
          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, s.x, s.y, s.w, s.h, ~0u));
    }
    std::uint64_t hash = 1469598103934665603ull;
    for (auto cookie : cookies) {
      xcb_get_image_reply_t* reply = xcb_get_image_reply(c_, cookie, nullptr);
      if (!reply) {
        p.background = false;
        continue;
      }
      const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
      const int n = xcb_get_image_data_length(reply) / 4;
      for (int i = 0; i < n; ++i) {
        const std::uint32_t rgb = px[i] & 0xFFFFFF;
        if (rgb != kBackground) p.background = false;
        const int sum = int(rgb >> 16) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
        if (sum > 60) p.picture = true;
        hash = (hash ^ rgb) * 1099511628211ull;
      }
      std::free(reply);
    }
    const auto back = Steady::now();
    p.hash = hash;
    p.round_trip_ms = MsBetween(sent, back);
    p.at = sent + (back - sent) / 2;
    return p;
  }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::uint16_t w_ = 0, h_ = 0;
  std::vector<Strip> strips_;
};

// CPU time of a process in milliseconds: all its threads, the ended ones too.
double ProcessCpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoll(f);
    if (i == 15) stime = std::stoll(f);
  }
  return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct ThreadTimes {
  std::string name;
  double cpu_ms = 0;  // from schedstat, nanosecond resolution
  long wakeups = 0;   // voluntary context switches
};

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::map<int, ThreadTimes> Threads(pid_t pid) {
  std::map<int, ThreadTimes> out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const int tid = std::atoi(e->d_name);
    const std::string base = dir + "/" + e->d_name;
    ThreadTimes t;
    t.name = ReadLine(base + "/comm");
    t.cpu_ms = std::atof(ReadLine(base + "/schedstat").c_str()) / 1e6;
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) t.wakeups = std::atol(line.c_str() + 24);
    }
    out[tid] = t;
  }
  closedir(d);
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Change {
  Steady::time_point first, last;
  int polls_changed = 0;
};

// From the screen as `from` left it: polls until it differs, then until it
// has not differed for still_ms. Nothing when the deadline comes first or
// the program ends.
template <class Ended>
std::optional<Change> NextChange(Screen& screen, Poll& from, double still_ms,
                                 Steady::time_point deadline, Ended ended) {
  Change change;
  bool started = false;
  while (Steady::now() < deadline && !ended()) {
    const Poll p = screen.Read();
    if (p.hash != from.hash) {
      if (!started) change.first = p.at;
      started = true;
      change.last = p.at;
      ++change.polls_changed;
      from = p;
    } else if (started && MsBetween(change.last, p.at) >= still_ms) {
      return change;
    }
  }
  return std::nullopt;
}

// Every thread's CPU time, the ended ones left out: ns resolution.
double ThreadsCpuMs(pid_t pid) {
  double ms = 0;
  for (const auto& [tid, t] : Threads(pid)) ms += t.cpu_ms;
  return ms;
}

// The median CPU time of memcpy of a frame of that many pixels, in ms.
double MemcpyOfFrameMs(std::size_t pixels) {
  std::vector<std::uint32_t> a(pixels, 1), b(pixels, 2);
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    std::memcpy(b.data(), a.data(), pixels * 4);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    asm volatile("" : : "r"(b.data()) : "memory");
    times.push_back(double(end.tv_sec - start.tv_sec) * 1e3 +
                    double(end.tv_nsec - start.tv_nsec) / 1e6);
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  double timeout_s = 20, idle_s = 0, still_ms = 700, busy_start = -1, busy_s = 0;
  int changes = 0;
  pid_t server = -1;
  std::vector<std::string> env;
  int first = argc;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      first = i + 1;
      break;
    }
    if (i + 1 >= argc) break;
    if (a == "--timeout")
      timeout_s = std::atof(argv[++i]);
    else if (a == "--idle")
      idle_s = std::atof(argv[++i]);
    else if (a == "--changes")
      changes = std::atoi(argv[++i]);
    else if (a == "--still-ms")
      still_ms = std::atof(argv[++i]);
    else if (a == "--busy")
      std::sscanf(argv[++i], "%lf,%lf", &busy_start, &busy_s);
    else if (a == "--server")
      server = pid_t(std::atoi(argv[++i]));
    else if (a == "--env")
      env.emplace_back(argv[++i]);
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: screen_probe [options] -- program args...\n");
    return 2;
  }
  if (const char* display = std::getenv("DISPLAY"))
    env.push_back(std::string("DISPLAY=") + display);
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);

  Screen screen;
  // The screen must not show a picture already.
  if (screen.Read().picture) {
    std::fprintf(stderr, "screen_probe: the screen already shows something\n");
    return 2;
  }

  const double memcpy_ms =
      busy_s > 0 ? MemcpyOfFrameMs(std::size_t(screen.width()) * screen.height()) : 0;
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const auto start = Steady::now();
  if (posix_spawn(&pid, argv[first], nullptr, nullptr, argv + first, envp.data()) != 0) {
    std::perror(argv[first]);
    return 2;
  }

  std::optional<double> window_ms, picture_ms;
  std::vector<double> trips;
  int exited = -1;
  auto ended = [&] {
    int status = 0;
    if (exited < 0 && waitpid(pid, &status, WNOHANG) == pid) exited = status;
    return exited >= 0;
  };

  // Until the first picture pixel.
  const auto deadline = start + std::chrono::microseconds(long(timeout_s * 1e6));
  Poll last;
  while (Steady::now() < deadline && !ended()) {
    last = screen.Read();
    trips.push_back(last.round_trip_ms);
    if (!window_ms && last.background) window_ms = MsBetween(start, last.at);
    if (last.picture) {
      picture_ms = MsBetween(start, last.at);
      break;
    }
  }

  std::printf("RESULT probe screen=%dx%d window_ms=%.1f picture_ms=%.1f poll_ms=%.3f polls=%zu\n",
              screen.width(), screen.height(), window_ms.value_or(-1), picture_ms.value_or(-1),
              Median(trips), trips.size());

  if (busy_s > 0 && picture_ms && !ended()) {
    std::this_thread::sleep_until(last.at + std::chrono::microseconds(long(busy_start * 1e6)));
    const double program_start = ThreadsCpuMs(pid);
    const double server_start = server > 0 ? ThreadsCpuMs(server) : 0;
    std::this_thread::sleep_for(std::chrono::microseconds(long(busy_s * 1e6)));
    const double program_ms = ThreadsCpuMs(pid) - program_start;
    const double server_ms = server > 0 ? ThreadsCpuMs(server) - server_start : -1;
    std::printf("RESULT busy seconds=%.2f program_ms=%.1f server_ms=%.1f memcpy_frame_ms=%.3f\n",
                busy_s, program_ms, server_ms, memcpy_ms);
  }

  if (idle_s > 0 && picture_ms && !ended()) {
    // Until the picture stands still: the transition's last change, with the
    // CPU time read at every poll so that the window can start right there.
    Steady::time_point changed = last.at;
    double cpu_at_change = ProcessCpuMs(pid);
    auto threads_at_change = Threads(pid);
    std::uint64_t hash = last.hash;
    while (Steady::now() < deadline && !ended()) {
      const double cpu = ProcessCpuMs(pid);
      auto threads = Threads(pid);
      const Poll p = screen.Read();
      if (p.hash != hash) {
        hash = p.hash;
        changed = p.at;
        cpu_at_change = cpu;
        threads_at_change = std::move(threads);
      } else if (MsBetween(changed, p.at) >= still_ms) {
        break;
      }
    }
    // The window: from that last change for idle_s, or until the screen
    // changes again (the next picture's exit), whichever comes first.
    const auto window_end = changed + std::chrono::microseconds(long(idle_s * 1e6));
    Steady::time_point end = Steady::now();
    bool interrupted = false;
    while (!ended()) {
      end = Steady::now();
      if (end >= window_end) break;
      const Poll p = screen.Read();
      if (p.hash != hash) {
        interrupted = true;
        end = p.at;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double cpu_ms = ProcessCpuMs(pid) - cpu_at_change;
    const auto threads_end = Threads(pid);
    const double seconds = MsBetween(changed, end) / 1000.0;
    double live_ms = 0;
    std::string detail;
    for (const auto& [tid, t] : threads_end) {
      const auto before = threads_at_change.find(tid);
      const double used =
          t.cpu_ms - (before == threads_at_change.end() ? 0 : before->second.cpu_ms);
      const long wakeups =
          t.wakeups - (before == threads_at_change.end() ? 0 : before->second.wakeups);
      live_ms += used;
      char part[160];
      std::snprintf(part, sizeof part, " [%s%s %.2f ms, %ld wake-ups]", t.name.c_str(),
                    tid == pid ? " (main)" : "", used, wakeups);
      detail += part;
    }
    std::printf("RESULT idle window_s=%.2f cpu_ms=%.1f percent=%.3f ended_threads_ms=%.1f%s\n",
                seconds, cpu_ms, seconds > 0 ? cpu_ms / (seconds * 10) : -1,
                std::max(0.0, cpu_ms - live_ms), interrupted ? " interrupted=1" : "");
    std::printf("  threads alive at the end:%s\n", detail.c_str());
  }

  bool changes_missing = changes > 0 && !picture_ms;
  if (changes > 0 && picture_ms) {
    // The first picture's entry, until it stands still, then the changes.
    NextChange(screen, last, still_ms, deadline, ended);
    for (int n = 1; n <= changes; ++n) {
      const std::optional<Change> c = NextChange(screen, last, still_ms, deadline, ended);
      if (!c) {
        std::fprintf(stderr, "screen_probe: change %d did not come or did not end\n", n);
        changes_missing = true;
        break;
      }
      std::printf("RESULT change n=%d first_ms=%.2f last_ms=%.2f span_ms=%.2f polls_changed=%d\n",
                  n, MsBetween(start, c->first), MsBetween(start, c->last),
                  MsBetween(c->first, c->last), c->polls_changed);
      std::fflush(stdout);
    }
  }

  if (!ended()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return picture_ms && !changes_missing ? 0 : 1;
}
