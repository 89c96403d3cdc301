// Each type's nominal time for a change of picture: a whole headless show
// (the real settings file, slide cycle, decoder and transitions) on the
// virtual clock, where nothing but the pacer takes time. Over the second
// cycle, the exit of the first picture and the entry of the second, it counts
// what the loops did: a slide's frames, a wipe's draws and DelayWait
// iterations. Their nominal time is frames / refresh rate, or draws x 0.5 ms +
// iterations x 0.1 us. It also gives the virtual time from the change's first
// presentation to its last one that changed what screen_probe reads (six
// one-pixel strips): what the probe sees of the same change in the real
// program, the rest being waits on a screen that does not change.
//
//   pace_nominal [--screen WxH] [--hz HZ] [--types 1,2] [--delay N] [--pictures ROOT] [--sets SET]
//   pace_nominal --list-types
//
// One RESULT line per type (every type without --types); SET is a folder of
// system_pictures (jpeg1920). --list-types prints each type's number and what
// the benchmarks call it, a line each.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/run_program.h"
#include "bench/system/system_support.h"
#include "platform/headless/headless_platform.h"
#include "platform/time/pacer.h"
#include "show/show_window.h"
#include "tests/support/show_watch_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel::bench {
namespace {

// Counts the pacing steps while armed.
class StepCount final : public test::ShowWatch {
 public:
  using ShowWatch::ShowWatch;

  void NominalDraw() override {
    if (armed) ++draws;
    ShowWatch::NominalDraw();
  }
  void DelayWait(Int16 iterations) override {
    if (armed) {
      ++delay_waits;
      iterations_total += std::max<long long>(iterations, 0);
    }
    ShowWatch::DelayWait(iterations);
  }
  void EndFrame() override {
    if (armed) ++frames;
    ShowWatch::EndFrame();
  }

  bool armed = false;
  long long draws = 0, delay_waits = 0, iterations_total = 0, frames = 0;

 protected:
  void Seen(const test::ShowEvent&) override {}
};

// The six strips screen_probe reads: the top, middle and bottom rows, the
// left, middle and right columns.
std::uint64_t StripsHash(const Canvas& c) {
  const int w = c.WidthPixels(), h = c.HeightPixels();
  std::uint64_t hash = 1469598103934665603ull;
  auto add = [&](int x, int y) { hash = (hash ^ (c.Pixel(x, y) & 0xFFFFFF)) * 1099511628211ull; };
  for (int y : {0, h / 2, h - 1})
    for (int x = 0; x < w; ++x) add(x, y);
  for (int x : {0, w / 2, w - 1})
    for (int y = 0; y < h; ++y) add(x, y);
  return hash;
}

struct Options {
  ShowOptions show;
  double hz = 60;
  int delay = 10000;
};

// The second cycle of a show of the given type.
void MeasureType(const Options& o, const std::string& pictures, int type) {
  TempFolder prog;
  WriteSettings(prog.path(), 1000, pictures, type, o.delay);
  headless::HeadlessProgram program("/s", DriveTable::Default(), o.show.screen_w, o.show.screen_h,
                                    o.hz);
  program.files.SetProgramFolder(WindowsFolder(prog.path()));
  ShowWindow form(program.platform());
  StepCount steps(form.stage.canvas_output);
  form.stage.output = &steps;

  int firings = 0;
  Micros began = 0, ended = 0;
  std::optional<Micros> first_shown, last_shown;
  std::uint64_t shown = 0;
  program.on_timer = [&](Micros at) {
    steps.armed = ++firings == 2;
    if (steps.armed) began = at;
  };
  program.after_timer = [&](Micros at) {
    if (steps.armed) ended = at;
    steps.armed = false;
  };
  program.screen.on_present = [&](const Canvas& canvas, const PixelRect& changed) {
    if (changed.Empty()) return;
    const std::uint64_t now_shown = StripsHash(canvas);
    if (steps.armed && now_shown != shown) {
      if (!first_shown) first_shown = program.clock.Now();
      last_shown = program.clock.Now();
    }
    shown = now_shown;
  };

  if (RunProgram(program.platform(), form).exit_code)
    throw std::runtime_error("the show ended at start-up");
  while (firings < 2) {
    const auto due = program.timer.Due();
    if (!due) throw std::runtime_error("the timer stopped");
    if (program.RunUntil(form, *due)) throw std::runtime_error("the show ended");
  }
  form.pictures.WaitForDecodeAhead();  // it uses the program's decoder
  if (!first_shown) throw std::runtime_error("type " + std::to_string(type) + " showed nothing");

  const double nominal_ms = double(steps.frames) * 1000.0 / o.hz +
                            double(steps.draws) * double(kNominalDrawMicros) / 1000.0 +
                            double(steps.iterations_total) * kDelayIterationMicros / 1000.0;
  std::printf(
      "RESULT pace_nominal type=%d screen=%dx%d hz=%g delay=%d frames=%lld draws=%lld "
      "delay_waits=%lld iterations=%lld nominal_ms=%.3f virtual_ms=%.3f visible_ms=%.3f\n",
      type, o.show.screen_w, o.show.screen_h, o.hz, o.delay, steps.frames, steps.draws,
      steps.delay_waits, steps.iterations_total, nominal_ms, double(ended - began) / 1000.0,
      double(*last_shown - *first_shown) / 1000.0);
}

Options ReadOptions(int argc, char** argv) {
  Options o;
  o.show = ReadShowOptions(argc, argv, {.screen_w = 1920, .screen_h = 1080, .sets = "jpeg1920"});
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--hz") o.hz = std::atof(argv[i + 1]);
    if (a == "--delay") o.delay = std::atoi(argv[i + 1]);
  }
  if (o.show.types.empty())
    for (const TransitionType& type : kTransitionTypes) o.show.types.push_back(type.number);
  return o;
}

}  // namespace
}  // namespace lumivel::bench

int main(int argc, char** argv) {
  using namespace lumivel::bench;
  if (argc == 2 && std::string(argv[1]) == "--list-types") {
    for (const lumivel::TransitionType& type : lumivel::kTransitionTypes)
      std::printf("%d %s\n", type.number, std::string(type.description).c_str());
    return 0;
  }
  const Options o = ReadOptions(argc, argv);
  if (o.hz <= 0 || o.show.screen_w <= 0 || o.show.screen_h <= 0 || o.delay < 0 || o.delay > 32767) {
    std::fprintf(stderr, "pace_nominal: a bad --screen, --hz or --delay\n");
    return 2;
  }
  try {
    const PictureSet* set = nullptr;
    for (const PictureSet& s : kPictureSets) {
      if (o.show.sets == s.folder) set = &s;
    }
    if (!set) throw std::runtime_error("no picture set " + o.show.sets);
    for (int i = 0; i < set->count; ++i)
      MakePhoto(PicturePath(o.show.pictures, *set, i), set->w, set->h,
                set->seed + std::uint32_t(i));
    for (int type : o.show.types) {
      if (!lumivel::FindTransitionType(lumivel::Int16(type)))
        throw std::runtime_error("no type " + std::to_string(type));
      MeasureType(o, PictureFolder(o.show.pictures, *set), type);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pace_nominal: %s\n", e.what());
    return 1;
  }
  return 0;
}
