// The real cost of every transition, frame by frame: the draws plus
// presenting the region they changed. The show runs on the headless screen
// with the virtual clock, so nothing waits for a refresh or a nominal draw
// time; what is timed is what the machine spent. Presenting is stood in for by
// what a backing store costs: the changed rectangle of the canvas copied into a
// second, page-aligned frame buffer of the screen's size.
//
// Two figures per routine: per pass (one turn of its loop: its draws, and the
// presentation where one falls in it) and per frame (from one presentation to
// the end of the next: all that one display refresh has to hold). For the
// slides a frame is one pass; a wipe presents at most once per refresh, so one
// of its frames holds the passes of that refresh. Each routine runs several
// times; every step's figure is the median of its runs, the table gives their
// mean and maximum.
//
// The budget is a quarter of a 60 Hz refresh, 4.2 ms per frame, at
// 3840 x 2160, on one core. For scale, the run also times memcpy of one whole
// frame.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/show_fixture.h"
#include "transitions/transitions.h"

namespace lumivel {
namespace {

constexpr double kBudgetSeconds = 1.0 / 60 / 4;
constexpr int kRuns = 3;

const char* const kTypeNames[] = {
    "",
    "1 right to left",
    "2 left to right",
    "3 bottom to top",
    "4 top to bottom",
    "5 diagonal left",
    "6 diagonal right",
    "7 vertical blinds",
    "8 horizontal blinds",
    "9 closing curtain, vertical",
    "10 closing curtain, horizontal",
    "11 opening curtain, vertical",
    "12 opening curtain, horizontal",
};

struct ScreenSize {
  int w, h;
  std::string Name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

// The backing store a window system keeps, on a page boundary like its shared
// images: presenting copies into it.
class BackingStore {
 public:
  BackingStore(int w, int h) : w_(w), pixels_(std::size_t(w) * h) {}
  void Copy(const Canvas& canvas, const PixelRect& r) {
    if (r.Empty()) return;
    for (int y = r.y0; y < r.y1; ++y) {
      std::memcpy(pixels_.data() + std::size_t(y) * w_ + r.x0, canvas.Row(y) + r.x0,
                  std::size_t(r.Width()) * 4);
    }
  }
  std::uint32_t Checksum() const {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < pixels_.size(); i += 4099) sum = sum * 31 + pixels_[i];
    return sum;
  }

 private:
  int w_;
  PagePixels pixels_;
};

// Times the passes of a routine and the frames it shows. A pass is one turn
// of its loop: its draws, and the presentation if one falls in it; it ends
// where the next pass draws. A frame runs from one presentation to the end of
// the next: for the slides that is one pass, for the wipes the passes that
// fall into one display refresh.
class PassClock final : public test::ShowWatch {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using ShowWatch::ShowWatch;
  void Start() {
    passes_.clear();
    frames_.clear();
    pass_start_ = frame_start_ = std::chrono::steady_clock::now();
    pass_done_ = drew_ = false;
  }
  void Presented() {
    const Time now = std::chrono::steady_clock::now();
    frames_.push_back(Seconds(now - frame_start_));
    frame_start_ = now;
  }
  // The routine returned: its last pass ends, and draws after it, presented
  // now, count as one more pass.
  void Finish(const std::function<void()>& present_rest) {
    EndPass();
    if (drew_) {
      present_rest();
      pass_done_ = true;
      EndPass();
    }
  }
  const std::vector<double>& Passes() const { return passes_; }
  const std::vector<double>& Frames() const { return frames_; }

 protected:
  void Seen(const test::ShowEvent& event) override {
    if (event.kind == test::ShowEvent::EndFrame || event.kind == test::ShowEvent::DelayLoop) {
      pass_done_ = true;
      return;
    }
    EndPass();
    drew_ = true;
  }

 private:
  static double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
  }
  void EndPass() {
    if (!pass_done_) return;
    const Time now = std::chrono::steady_clock::now();
    passes_.push_back(Seconds(now - pass_start_));
    pass_start_ = now;
    pass_done_ = drew_ = false;
  }
  Time pass_start_, frame_start_;
  bool pass_done_ = false, drew_ = false;
  std::vector<double> passes_, frames_;
};

// Mean and maximum over the steps of a routine, each step the median of its runs.
struct Stats {
  std::size_t count = 0;
  double mean = 0, max = 0;
  std::size_t slowest = 0;  // which step, from 1
};

Stats Summarise(const std::vector<std::vector<double>>& runs) {
  Stats s;
  s.count = runs.front().size();
  for (std::size_t i = 0; i < s.count; ++i) {
    std::vector<double> same_step;
    for (const auto& steps : runs) same_step.push_back(i < steps.size() ? steps[i] : 0);
    const double m = bench::Median(same_step);
    s.mean += m;
    if (m > s.max) {
      s.max = m;
      s.slowest = i + 1;
    }
  }
  if (s.count) s.mean /= double(s.count);
  return s;
}

struct Result {
  int type;
  bool exit;
  ScreenSize size;
  std::string picture;
  Stats passes, frames;
};

class Bench {
 public:
  explicit Bench(ScreenSize size)
      : size_(size),
        show_(size.w, size.h),
        backing_(size.w, size.h),
        clock_(show_.show.canvas_output) {
    show_.show.output = &clock_;
    show_.screen.on_present = [this](const Canvas& canvas, const PixelRect& r) {
      backing_.Copy(canvas, r);
      if (timing_) clock_.Presented();
    };
    full_ = test::PatternPicture(size.w, size.h, 11);
    half_ = test::PatternPicture(size.w / 2, size.h / 2, 12);
  }

  Result Measure(int type, bool exit, bool half) {
    const PicturePtr& picture = half ? half_ : full_;
    std::vector<std::vector<double>> passes, frames;
    for (int run = 0; run < kRuns; ++run) {
      Once(type, exit, picture);
      passes.push_back(clock_.Passes());
      frames.push_back(clock_.Frames());
    }
    return {type,
            exit,
            size_,
            half ? "half the screen" : "the screen's size",
            Summarise(passes),
            Summarise(frames)};
  }

  std::uint32_t Checksum() const { return backing_.Checksum(); }

 private:
  void Once(int type, bool exit, const PicturePtr& picture) {
    Stage& show = show_.show;
    show.output = &show.canvas_output;
    show_.SetCycleValues(10000);
    show.canvas.ClearCanvas();
    const PicturePtr other = test::PatternPicture(8, 8, 13);
    if (exit) {
      show_.Incoming(picture);  // places it as the cycle did when it came in
      show_.PutOnScreen(picture, show.picture_left, show.picture_top);
      show.incoming.SetPicture(other);
    } else {
      show_.Incoming(picture);
    }
    show.screen.Present(show.canvas);
    // Every run starts on a refresh, so that its presentations fall on the
    // same passes as in the other runs.
    show_.clock.SleepUntil(show.pacer.NextRefreshAfter(show_.clock.Now()));
    show.output = &clock_;
    timing_ = true;
    clock_.Start();
    if (exit) {
      ExitTransition(show, Int16(type));
    } else {
      EntryTransition(show, Int16(type));
    }
    clock_.Finish([&] {
      if (!show.canvas.Changed().Empty()) show.screen.Present(show.canvas);
    });
    timing_ = false;
    show.output = &show.canvas_output;
  }

  ScreenSize size_;
  test::ShowFixture show_;
  BackingStore backing_;
  PicturePtr full_, half_;
  PassClock clock_;
  bool timing_ = false;
};

double MemcpyOfOneFrame(ScreenSize size) {
  std::vector<std::uint32_t> a(std::size_t(size.w) * size.h, 1), b(a.size(), 2);
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    times.push_back(bench::SecondsSince(start));
  }
  return bench::Median(times);
}

std::string Ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds * 1e3);
  return text;
}

}  // namespace
}  // namespace lumivel

int main(int argc, char** argv) {
  using namespace lumivel;
  // --quick: 3840 x 2160 only; --type=N: that type only. For trying changes.
  bool quick = false;
  int only_type = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    quick |= arg == "--quick";
    if (arg.rfind("--type=", 0) == 0) only_type = std::atoi(arg.c_str() + 7);
  }
  std::vector<ScreenSize> sizes = {{1920, 1080}, {3840, 2160}};
  if (quick) sizes = {{3840, 2160}};

  std::vector<Result> results;
  std::vector<std::pair<ScreenSize, double>> memcpy_frame;
  std::uint32_t checksum = 0;
  for (const ScreenSize size : sizes) {
    memcpy_frame.push_back({size, MemcpyOfOneFrame(size)});
    Bench bench(size);
    for (int type = 1; type <= 12; ++type) {
      if (only_type && type != only_type) continue;
      for (const bool exit : {true, false}) {
        for (const bool half : {false, true}) {
          results.push_back(bench.Measure(type, exit, half));
          const Result& r = results.back();
          std::printf(
              "%-32s %-5s %-9s %-17s %5zu passes: mean %6s max %6s ms (%zu);"
              " %4zu frames: mean %6s max %6s ms (%zu)\n",
              kTypeNames[type], exit ? "exit" : "entry", size.Name().c_str(), r.picture.c_str(),
              r.passes.count, Ms(r.passes.mean).c_str(), Ms(r.passes.max).c_str(), r.passes.slowest,
              r.frames.count, Ms(r.frames.mean).c_str(), Ms(r.frames.max).c_str(),
              r.frames.slowest);
          std::fflush(stdout);
        }
      }
    }
    checksum ^= bench.Checksum();
  }

  std::printf(
      "\nTransitions: real time per pass and per displayed frame, draws plus presenting the "
      "changed rectangle\n(stand-in for presenting: a copy of the changed rectangle into a "
      "second frame buffer, as a backing store costs).\nMedian of %d runs per step; virtual "
      "clock, so nothing waits. Budget %.1f ms per frame at 3840x2160.\n",
      kRuns, kBudgetSeconds * 1e3);
  for (const auto& [size, seconds] : memcpy_frame)
    std::printf("For scale: memcpy of one whole %s frame takes %s ms here.\n", size.Name().c_str(),
                Ms(seconds).c_str());
  std::printf(
      "\n| type | routine | size | picture | passes | mean ms per pass | max ms per pass | frames "
      "| mean ms per frame | max ms per frame | slowest frame |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %s | %s | %s | %zu | %s | %s | %zu | %s | %s | %zu |\n", kTypeNames[r.type],
                r.exit ? "exit" : "entry", r.size.Name().c_str(), r.picture.c_str(), r.passes.count,
                Ms(r.passes.mean).c_str(), Ms(r.passes.max).c_str(), r.frames.count,
                Ms(r.frames.mean).c_str(), Ms(r.frames.max).c_str(), r.frames.slowest);
  }

  std::vector<bench::SummaryRow> rows;
  for (const Result& r : results) {
    if (r.size.w != 3840) continue;  // the budget is set for 3840 x 2160
    const double max = r.frames.max;
    rows.push_back({"transition",
                    std::string(kTypeNames[r.type]) + (r.exit ? ", exit" : ", entry") +
                        ", picture of " + r.picture,
                    r.size.Name(),
                    "max " + Ms(max) + " ms, mean " + Ms(r.frames.mean) + " ms per frame (" +
                        std::to_string(r.frames.count) + "); max " + Ms(r.passes.max) +
                        " ms per pass",
                    "budget 4.2 ms", bench::Ratio(max / kBudgetSeconds),
                    "<= 1.00x (max frame / budget)", bench::Met(max <= kBudgetSeconds)});
  }
  bench::PrintSummary("Transitions at 3840x2160: the slowest frame against the budget", rows);
  std::printf("(checksum %08x)\n", checksum);
  return 0;
}
