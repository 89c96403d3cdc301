// What every transition costs the program, frame by frame, presented for real:
// the show draws into the canvas and presents through the X backend's
// presenter (the canvas in memory shared with the server, the changed
// rectangles put into a window) on an Xvfb of the benchmark's own. The show
// runs on the virtual clock, so nothing waits for a refresh or a nominal draw
// time; a frame (from one presentation to the end of the next: one pass for the
// slides, the passes of one refresh for the wipes) is timed in the process's
// CPU time, every thread, so that waiting for the server counts as it costs
// the program: nothing. The X server's own CPU time is read from /proc.
//
// Each routine runs several times; every frame's figure is the median of its
// runs. The references, timed on the same clock in the same run: memcpy of a
// whole frame, and memcpy of the pixels that the slowest frame changed (its
// rectangles copied at the same places from a frame-sized picture, one call
// per row, one per rectangle where its rows span the frame). Then a slide
// paced on the real clock: the frames it shows a second against the 60 Hz.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "platform/time/steady_clock.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_host_screen.h"
#include "tests/support/show_fixture.h"
#include "transitions/transition_table.h"

extern char** environ;

namespace lumivel {
namespace {

constexpr int kRuns = 5;
constexpr double kSlowestFrameTarget = 1.15;  // against memcpy of the pixels it changes
constexpr double kSlideFrameTarget = 1.4;     // mean, against memcpy of a whole frame

constexpr Int16 kRightToLeft = 1;

// "7 vertical blinds"
std::string TypeName(int type) {
  return std::to_string(type) + " " + std::string(FindTransitionType(Int16(type))->description);
}

struct ScreenSize {
  int w, h;
  std::string Name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of another process, from /proc (in clock ticks: coarse, read over
// many frames).
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i)
    if (i == 14 || i == 15) ticks += std::stoll(f);
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// An Xvfb of the benchmark's own on the first free display of :90 to :99.
class OwnXServer {
 public:
  explicit OwnXServer(ScreenSize size) {
    for (int n = 90; n <= 99 && pid_ < 0; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) continue;
      const std::string display = ":" + std::to_string(n);
      const std::string screen = size.Name() + "x24";
      const char* argv[] = {"Xvfb",      display.c_str(), "-screen",  "0",    screen.c_str(),
                            "-nolisten", "tcp",           "-noreset", nullptr};
      pid_t pid = -1;
      if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return;
      for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      // Another server may have taken the display meanwhile: ours then ends at once.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const bool ended = waitpid(pid, nullptr, WNOHANG) == pid;
      if (!ended && access(socket.c_str(), F_OK) == 0) {
        pid_ = pid;
        display_ = display;
      } else if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  ~OwnXServer() {
    if (pid_ < 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  bool Running() const { return pid_ >= 0; }
  pid_t Pid() const { return pid_; }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A window of the screen's size, mapped, with nothing over it.
class BenchWindow {
 public:
  explicit BenchWindow(ScreenSize size) : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    id_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen->root, 0, 0,
                      std::uint16_t(size.w), std::uint16_t(size.h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection_, id_);
    xcb_flush(connection_);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
      std::free(event);
      if (mapped) break;
    }
  }
  ~BenchWindow() {
    if (id_) xcb_destroy_window(connection_, id_);
    xcb_disconnect(connection_);
  }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;
  std::uint32_t Id() const { return id_; }

 private:
  xcb_connection_t* connection_;
  std::uint32_t id_ = 0;
};

// The real screen, told of every presentation with what it presented.
class TimedScreen final : public Screen {
 public:
  explicit TimedScreen(Screen& real) : real_(real) {}
  int WidthPixels() const override { return real_.WidthPixels(); }
  int HeightPixels() const override { return real_.HeightPixels(); }
  double RefreshHz() const override { return real_.RefreshHz(); }
  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int w, int h) override {
    return real_.MakeCanvasMemory(w, h);
  }
  void Present(Canvas& canvas) override {
    const PixelRegion changed = canvas.Changed();
    real_.Present(canvas);
    if (on_present) on_present(changed);
  }
  std::function<void(const PixelRegion&)> on_present;

 private:
  Screen& real_;
};

struct Frame {
  double cpu = 0, wall = 0;
  PixelRegion changed;
};

struct Result {
  int type = 0;
  bool exit = false;
  ScreenSize size{};
  std::string picture;
  std::size_t frames = 0;
  double mean_cpu = 0, max_cpu = 0, max_wall = 0;
  double server_cpu = 0;  // per frame
  PixelRegion slowest_changed;
  double memcpy_changed = 0;  // of the slowest frame's pixels
};

// memcpy of a region's rectangles between two frame-sized buffers, at the
// same places, from memory that is not in the caches: a frame meets its
// picture and the canvas there, the X server having read a frame since.
class RegionCopy {
 public:
  explicit RegionCopy(ScreenSize size)
      : w_(size.w),
        from_(std::size_t(size.w) * size.h, 0xFF102030u),
        to_(from_.size(), 0),
        flush_(std::size_t(64) << 20 >> 2, 1) {}
  void Copy(const PixelRegion& region) {
    for (const PixelRect& r : region) {
      if (r.Width() == w_) {
        std::memcpy(At(to_, 0, r.y0), At(from_, 0, r.y0), std::size_t(r.Area()) * 4);
        continue;
      }
      for (int y = r.y0; y < r.y1; ++y)
        std::memcpy(At(to_, r.x0, y), At(from_, r.x0, y), std::size_t(r.Width()) * 4);
    }
    benchmark::ClobberMemory();
  }
  // Median CPU time of `repeats` copies.
  double Time(const PixelRegion& region, int repeats) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
      for (std::uint32_t& v : flush_) v += 1;
      benchmark::ClobberMemory();
      const double start = CpuSeconds();
      Copy(region);
      times.push_back(CpuSeconds() - start);
    }
    return bench::Median(times);
  }

 private:
  std::uint32_t* At(PagePixels& p, int x, int y) { return p.data() + std::size_t(y) * w_ + x; }
  int w_;
  PagePixels from_, to_;
  std::vector<std::uint32_t> flush_;  // more than the caches hold
};

class Bench {
 public:
  Bench(ScreenSize size, TimedScreen& screen, pid_t server)
      : size_(size), screen_(screen), server_(server), show_(screen), copy_(size) {
    screen_.on_present = [this](const PixelRegion& changed) {
      if (!timing_) return;
      const double cpu = CpuSeconds(), wall = WallSeconds();
      frames_.push_back({cpu - cpu_start_, wall - wall_start_, changed});
      cpu_start_ = cpu;
      wall_start_ = wall;
    };
    full_ = test::PatternPicture(size.w, size.h, 11);
    half_ = test::PatternPicture(size.w / 2, size.h / 2, 12);
  }

  Result Measure(int type, bool exit, bool half, int runs) {
    std::vector<std::vector<Frame>> all;
    const double server_start = server_ > 0 ? ProcessCpuSeconds(server_) : 0;
    std::size_t frame_count = 0;
    for (int run = 0; run < runs; ++run) {
      Once(type, exit, half ? half_ : full_);
      frame_count += frames_.size();
      all.push_back(std::move(frames_));
    }
    Result r;
    r.type = type;
    r.exit = exit;
    r.size = size_;
    r.picture = half ? "half the screen" : "the screen's size";
    if (server_ > 0 && frame_count)
      r.server_cpu = (ProcessCpuSeconds(server_) - server_start) / double(frame_count);
    r.frames = all.front().size();
    std::size_t slowest = 0;
    for (std::size_t i = 0; i < r.frames; ++i) {
      std::vector<double> cpu, wall;
      for (const auto& frames : all) {
        cpu.push_back(i < frames.size() ? frames[i].cpu : 0);
        wall.push_back(i < frames.size() ? frames[i].wall : 0);
      }
      const double m = bench::Median(cpu);
      r.mean_cpu += m / double(r.frames);
      r.max_wall = std::max(r.max_wall, bench::Median(wall));
      if (m > r.max_cpu) {
        r.max_cpu = m;
        slowest = i;
      }
    }
    if (r.frames) {
      r.slowest_changed = all.front()[slowest].changed;
      r.memcpy_changed = copy_.Time(r.slowest_changed, 7);
    }
    return r;
  }

 private:
  void Once(int type, bool exit, const PicturePtr& picture) {
    Stage& show = show_.show;
    show.output = &show.canvas_output;
    show_.SetCycleValues(10000);
    show.canvas.ClearCanvas();
    if (exit) {
      show_.Incoming(picture);  // places it as the cycle did when it came in
      show_.PutOnScreen(picture, show_.cycle.picture_left, show_.cycle.picture_top);
      show.incoming.SetPicture(test::PatternPicture(8, 8, 13));
    } else {
      show_.Incoming(picture);
    }
    show.screen.Present(show.canvas);
    // Every run starts on a refresh, so that its presentations fall on the
    // same passes as in the other runs.
    show_.clock.SleepUntil(show.pacer.NextRefreshAfter(show_.clock.Now()));
    frames_.clear();
    cpu_start_ = CpuSeconds();
    wall_start_ = WallSeconds();
    timing_ = true;
    if (exit) {
      ExitTransition(show, show_.cycle, Int16(type));
    } else {
      EntryTransition(show, show_.cycle, Int16(type));
    }
    // Draws after the last presentation make one more frame.
    if (!show.canvas.Changed().Empty()) show.screen.Present(show.canvas);
    timing_ = false;
  }

  ScreenSize size_;
  TimedScreen& screen_;
  pid_t server_;
  test::ShowFixture show_;
  RegionCopy copy_;
  PicturePtr full_, half_;
  std::vector<Frame> frames_;
  double cpu_start_ = 0, wall_start_ = 0;
  bool timing_ = false;
};

// The frames a second of a slide paced on the real clock, against the refresh rate.
double PacedRate(TimedScreen& screen, ScreenSize size) {
  SteadyClock steady;
  test::ShowFixture show(screen, &steady);
  std::vector<double> at;
  screen.on_present = [&](const PixelRegion&) { at.push_back(WallSeconds()); };
  show.SetCycleValues(10000);
  show.Incoming(test::PatternPicture(size.w, size.h, 14));
  show.show.output = &show.show.canvas_output;
  EntryTransition(show.show, show.cycle, kRightToLeft);
  screen.on_present = nullptr;
  if (at.size() < 3) return 0;
  return double(at.size() - 1) / (at.back() - at.front()) / screen.RefreshHz();
}

double MemcpyOfOneFrame(ScreenSize size) {
  PagePixels a(std::size_t(size.w) * size.h, 1), b(a.size(), 2);
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    const double start = CpuSeconds();
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    times.push_back(CpuSeconds() - start);
  }
  return bench::Median(times);
}

std::string Ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds * 1e3);
  return text;
}

std::string Routine(const Result& r) {
  return TypeName(r.type) + (r.exit ? ", exit" : ", entry") + ", picture of " + r.picture;
}

struct Options {
  bool quick = false, smoke = false;
  int only_type = 0;
  std::string display;  // an X server to use instead of one of our own
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    o.quick |= arg == "--quick";
    o.smoke |= arg == "--smoke";
    if (arg.rfind("--type=", 0) == 0) o.only_type = std::atoi(arg.c_str() + 7);
    if (arg.rfind("--display=", 0) == 0) o.display = arg.substr(10);
  }
  return o;
}

void PrintTable(const std::vector<Result>& results, const std::vector<double>& frame_memcpy,
                const std::vector<ScreenSize>& sizes) {
  std::printf(
      "\nTransitions presented through the X presenter under Xvfb: the program's CPU time per "
      "frame (every thread),\nmedian of %d runs per frame; virtual clock, so nothing waits.\n",
      kRuns);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    std::printf("For scale: memcpy of one whole %s frame takes %s ms of CPU here.\n",
                sizes[i].Name().c_str(), Ms(frame_memcpy[i]).c_str());
  std::printf(
      "\n| type | routine | size | picture | frames | mean CPU ms per frame | max CPU ms per frame "
      "| max wall ms | X server CPU ms per frame | pixels of the slowest | memcpy of them ms | "
      "max / memcpy of them |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %s | %s | %s | %zu | %s | %s | %s | %s | %lld in %d | %s | %.2fx |\n",
                TypeName(r.type).c_str(), r.exit ? "exit" : "entry", r.size.Name().c_str(),
                r.picture.c_str(), r.frames, Ms(r.mean_cpu).c_str(), Ms(r.max_cpu).c_str(),
                Ms(r.max_wall).c_str(), Ms(r.server_cpu).c_str(),
                static_cast<long long>(r.slowest_changed.Area()), r.slowest_changed.Count(),
                Ms(r.memcpy_changed).c_str(),
                r.memcpy_changed > 0 ? r.max_cpu / r.memcpy_changed : 0.0);
  }
}

bool IsSlide(const Result& r) {
  const TransitionType* row = FindTransitionType(Int16(r.type));
  return row && row->pace == TransitionPace::PerRefresh;
}

std::vector<bench::SummaryRow> SummaryRows(const std::vector<Result>& results, double frame_memcpy,
                                           double paced) {
  std::vector<bench::SummaryRow> rows;
  const Result* slowest = nullptr;
  double slide_cpu = 0;
  std::size_t slide_frames = 0;
  for (const Result& r : results) {
    if (r.size.w != 3840) continue;
    if (!slowest || r.max_cpu > slowest->max_cpu) slowest = &r;
    if (IsSlide(r) && r.picture == "the screen's size") {
      slide_cpu += r.mean_cpu * double(r.frames);
      slide_frames += r.frames;
    }
  }
  if (slowest && slowest->memcpy_changed > 0) {
    const double ratio = slowest->max_cpu / slowest->memcpy_changed;
    rows.push_back({"transition", "the slowest frame of every type (" + Routine(*slowest) + ")",
                    "3840x2160",
                    Ms(slowest->max_cpu) + " ms CPU, " +
                        std::to_string(slowest->slowest_changed.Area()) + " pixels changed",
                    "memcpy of them " + Ms(slowest->memcpy_changed) + " ms", bench::Ratio(ratio),
                    "<= 1.15x", bench::Met(ratio <= kSlowestFrameTarget)});
  }
  if (slide_frames) {
    const double mean = slide_cpu / double(slide_frames);
    const double ratio = mean / frame_memcpy;
    rows.push_back({"transition", "CPU per slide frame, types 1 to 6, picture of the screen's size",
                    "3840x2160",
                    "mean " + Ms(mean) + " ms (" + std::to_string(slide_frames) + " frames)",
                    "memcpy of a frame " + Ms(frame_memcpy) + " ms", bench::Ratio(ratio),
                    "<= 1.40x", bench::Met(ratio <= kSlideFrameTarget)});
  }
  if (paced > 0) {
    rows.push_back({"transition",
                    TypeName(kRightToLeft) + ", entry, on the real clock: frames a second",
                    "3840x2160", bench::Ratio(paced) + " of the refresh", "60 Hz",
                    bench::Ratio(paced), "1.00x", bench::Met(paced > 0.99 && paced < 1.01)});
  }
  return rows;
}

}  // namespace
}  // namespace lumivel

int main(int argc, char** argv) {
  using namespace lumivel;
  // --quick: 3840 x 2160 only; --type=N: that type only; --smoke: a small
  // screen, one run, to see that it works; --display=:N: that X server.
  const Options options = ReadOptions(argc, argv);
  std::vector<ScreenSize> sizes = {{1920, 1080}, {3840, 2160}};
  if (options.quick) sizes = {{3840, 2160}};
  if (options.smoke) sizes = {{320, 180}};
  const int runs = options.smoke ? 1 : kRuns;

  std::unique_ptr<OwnXServer> server;
  if (options.display.empty()) {
    server = std::make_unique<OwnXServer>(sizes.back());
    if (!server->Running()) {
      std::fprintf(stderr, "transitions_bench: could not start Xvfb on :90 to :99\n");
      return 1;
    }
    setenv("DISPLAY", server->Display().c_str(), 1);
  } else {
    setenv("DISPLAY", options.display.c_str(), 1);
  }

  std::vector<Result> results;
  std::vector<double> frame_memcpy;
  double paced = 0;
  for (const ScreenSize size : sizes) {
    frame_memcpy.push_back(MemcpyOfOneFrame(size));
    const BenchWindow window(size);
    x11::XDisplay display;
    x11::XHostScreen real(display, HostWindow{false, window.Id()});
    std::optional<RuntimeError> error = display.Open();
    if (!error) error = real.Open();
    if (!window.Id() || error) {
      std::fprintf(stderr, "transitions_bench: no window on %s: %s\n", std::getenv("DISPLAY"),
                   error ? error->what() : "no connection");
      return 1;
    }
    TimedScreen screen(real);
    std::printf("%s: %s\n", size.Name().c_str(),
                real.SharesMemory() ? "MIT-SHM, the canvas in the shared segment"
                                    : "no MIT-SHM: PutImage requests");
    {
      Bench bench(size, screen, server ? server->Pid() : -1);
      for (const TransitionType& row : kTransitionTypes) {
        const int type = row.number;
        if (options.only_type && type != options.only_type) continue;
        if (options.smoke && type != 1 && type != 7 && type != 9) continue;
        for (const bool exit : {true, false}) {
          for (const bool half : {false, true}) {
            results.push_back(bench.Measure(type, exit, half, runs));
            const Result& r = results.back();
            std::printf(
                "%-32s %-5s %-9s %-17s %4zu frames: CPU mean %6s max %6s ms, wall max %6s ms, "
                "X server %6s ms; memcpy of the slowest's pixels %6s ms\n",
                TypeName(type).c_str(), exit ? "exit" : "entry", size.Name().c_str(),
                r.picture.c_str(), r.frames, Ms(r.mean_cpu).c_str(), Ms(r.max_cpu).c_str(),
                Ms(r.max_wall).c_str(), Ms(r.server_cpu).c_str(), Ms(r.memcpy_changed).c_str());
            std::fflush(stdout);
          }
        }
      }
    }
    if (size.w == 3840 && !options.only_type) paced = PacedRate(screen, size);
  }

  PrintTable(results, frame_memcpy, sizes);
  std::printf("\nPaced on the real clock, 3840x2160: %s of the 60 Hz refresh.\n",
              paced > 0 ? bench::Ratio(paced).c_str() : "not measured");
  bench::PrintSummary(
      "Transitions at 3840x2160 through the X presenter: CPU per frame against memcpy",
      SummaryRows(results, frame_memcpy.back(), paced));
  return 0;
}
