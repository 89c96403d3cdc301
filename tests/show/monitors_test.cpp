// The show on several monitors, on headless screens of their own sizes and
// refreshes: the primary's show is the one-monitor show frame for frame; the
// others start at their share of the folder, change at the same firings, each
// at its own pace and with its own draw; input, messages and errors end all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "tests/show/show_program_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel {
namespace {

using test::ShowHarness;

using Frame = test::PresentedFrame;
using test::CanvasHash;

struct Size {
  int w, h;
  double hz = 60;
};

struct Picture {
  const char* name;
  int w, h;
  std::uint32_t rgb;
};

// A show on a 1024 x 768 primary and `others`, every presentation of every
// monitor recorded with its monitor's clock.
struct MonitorsShow {
  MonitorsShow(const std::vector<Size>& others, int interval, Int16 setting, Int16 delay,
               const std::vector<Picture>& pictures)
      : h(std::make_unique<ShowHarness>("/s", 1024, 768)) {
    h->WriteSettings(interval, "D:\\", setting, delay);
    for (const Picture& p : pictures) h->Picture(p.name, p.w, p.h, p.rgb);
    frames.resize(others.size() + 1);
    h->program->screen.on_present = [this](const Canvas& canvas, const PixelRect&) {
      frames[0].push_back({h->program->clock.Now(), CanvasHash(canvas)});
    };
    for (std::size_t k = 0; k < others.size(); ++k) {
      headless::HeadlessProgram::Monitor& monitor =
          h->program->AddMonitor(others[k].w, others[k].h, others[k].hz);
      monitor.screen.on_present = [this, k, &monitor](const Canvas& canvas, const PixelRect&) {
        frames[k + 1].push_back({monitor.clock.Now(), CanvasHash(canvas)});
      };
    }
  }
  ~MonitorsShow() {
    h->program->FinishWork();
    h->form->WaitForDecodesAhead();
  }
  Stage& StageOf(std::size_t monitor) {
    return monitor == 0 ? h->form->stage : h->form->other_monitors[monitor - 1]->stage;
  }
  // The colour of the picture that the show takes `index`-th (from 0).
  std::uint32_t ColourOf(int index, const std::vector<Picture>& pictures) {
    const std::string& name = h->form->picture_names[std::size_t(index)];
    for (const Picture& p : pictures) {
      if (name == p.name) return 0xFF000000u | p.rgb;
    }
    return 0;
  }
  std::uint32_t CentreOf(std::size_t monitor) {
    const Canvas& canvas = StageOf(monitor).canvas;
    return canvas.Pixel(canvas.WidthPixels() / 2, canvas.HeightPixels() / 2);
  }

  std::unique_ptr<ShowHarness> h;
  std::vector<std::vector<Frame>> frames;
};

const std::vector<Picture> kThree = {
    {"a.bmp", 640, 480, 0x336699}, {"b.bmp", 1280, 480, 0x996633}, {"c.bmp", 200, 700, 0x669933}};

// Every frame of the primary, at its time, is the one-monitor show's, whatever
// the other monitors' sizes, refreshes and draws: for a random setting (the
// primary's numbers are its own), a slide and a wipe.
TEST(Monitors, ThePrimaryShowsTheOneMonitorShow) {
  const struct {
    Int16 setting, delay;
  } cases[] = {{kRandomTransition, 10000}, {5, 4000}, {7, 10000}};
  const std::vector<float> primary_random = {0.1f, 0.45f, 0.7f, 0.95f, 0.3f, 0.6f};
  for (const auto& c : cases) {
    MonitorsShow alone({}, 1000, c.setting, c.delay, kThree);
    alone.h->program->random.values.assign(primary_random.begin(), primary_random.end());
    ASSERT_EQ(alone.h->Run(8'000'000), std::nullopt);

    MonitorsShow three({{1920, 1080, 75}, {800, 600, 50}}, 1000, c.setting, c.delay, kThree);
    three.h->program->random.values.assign(primary_random.begin(), primary_random.end());
    three.h->program->monitors[0]->random.values = {0.9f, 0.2f, 0.5f};
    ASSERT_EQ(three.h->Run(8'000'000), std::nullopt);

    ASSERT_GT(alone.frames[0].size(), 100u) << c.setting;
    EXPECT_EQ(three.frames[0], alone.frames[0]) << c.setting;
    EXPECT_GT(three.frames[1].size(), 50u) << c.setting;
    EXPECT_GT(three.frames[2].size(), 50u) << c.setting;
  }
}

// Monitor k of m starts at picture floor(k * n / m) and goes on one picture
// per cycle; with fewer pictures than monitors they share, and a picture shown
// on several monitors at once is decoded once.
TEST(Monitors, EachStartsAtItsShareOfTheFolder) {
  const std::vector<Picture> five = {{"a.bmp", 320, 240, 0x112233},
                                     {"b.bmp", 320, 240, 0x445566},
                                     {"c.bmp", 320, 240, 0x778899},
                                     {"d.bmp", 320, 240, 0xAABBCC},
                                     {"e.bmp", 320, 240, 0xDDEEFF}};
  const struct {
    std::size_t pictures, monitors;
    std::vector<int> first;
  } cases[] = {{5, 3, {0, 1, 3}}, {5, 2, {0, 2}}, {2, 3, {0, 0, 1}}, {1, 3, {0, 0, 0}}};
  for (const auto& c : cases) {
    const std::vector<Picture> pictures(five.begin(), five.begin() + long(c.pictures));
    MonitorsShow show(std::vector<Size>(c.monitors - 1, {800, 600}), 3000, 9, 10000, pictures);
    ASSERT_EQ(show.h->Run(1'000'000), std::nullopt);  // the first cycle's entries
    for (std::size_t k = 0; k < c.monitors; ++k) {
      EXPECT_EQ(show.CentreOf(k), show.ColourOf(c.first[k], pictures))
          << c.pictures << " pictures, monitor " << k;
      for (std::size_t before = 0; before < k; ++before) {
        if (c.first[before] == c.first[k]) {
          EXPECT_EQ(show.StageOf(k).on_screen.Picture(), show.StageOf(before).on_screen.Picture());
        }
      }
    }
    ASSERT_EQ(show.h->program->RunUntil(*show.h->form, 5'000'000), std::nullopt);
    for (std::size_t k = 0; k < c.monitors; ++k) {
      const int next = (c.first[k] + 1) % int(c.pictures);
      EXPECT_EQ(show.CentreOf(k), show.ColourOf(next, pictures)) << c.pictures << " monitor " << k;
    }
  }
}

// Each monitor's picture stands centred on its own canvas, of its own size;
// each slide is paced to its own monitor's refresh, and every monitor changes
// picture at each firing of the one timer.
TEST(Monitors, EachAtItsOwnSizeAndPace) {
  MonitorsShow show({{1600, 900, 75}, {640, 480, 50}}, 1000, 1, 10000, kThree);
  std::vector<Micros> firings;
  show.h->program->on_timer = [&](Micros t) { firings.push_back(t); };
  ASSERT_EQ(show.h->Run(700'000), std::nullopt);  // the first cycle's entries
  const Size sizes[] = {{1024, 768}, {1600, 900}, {640, 480}};
  for (std::size_t k = 0; k < 3; ++k) {
    const Stage& stage = show.StageOf(k);
    EXPECT_EQ(stage.canvas.WidthPixels(), sizes[k].w);
    EXPECT_EQ(stage.canvas.HeightPixels(), sizes[k].h);
    // Monitor k of 3 starts at the k-th of the 3 pictures, centred.
    const std::string& name = show.h->form->picture_names[k];
    const Picture& first = *std::find_if(kThree.begin(), kThree.end(),
                                         [&](const Picture& p) { return name == p.name; });
    if (first.w > sizes[k].w || first.h > sizes[k].h) continue;
    const int left = (sizes[k].w - first.w) / 2, top = (sizes[k].h - first.h) / 2;
    EXPECT_EQ(stage.canvas.Pixel(left, top), 0xFF000000u | first.rgb) << k;
    if (left > 0) {
      EXPECT_NE(stage.canvas.Pixel(left - 1, top), 0xFF000000u | first.rgb) << k;
    }
  }
  const struct {
    std::size_t monitor;
    double hz;
  } paces[] = {{1, 75}, {2, 50}};
  for (const auto& p : paces) {
    const std::vector<Frame>& frames = show.frames[p.monitor];
    ASSERT_GT(frames.size(), 10u);
    const double mean_gap =
        double(frames.back().at - frames.front().at) / double(frames.size() - 1);
    EXPECT_NEAR(mean_gap, 1e6 / p.hz, 1e6 / p.hz * 0.03) << p.monitor;
  }
  ASSERT_EQ(show.h->program->RunUntil(*show.h->form, 4'000'000), std::nullopt);
  ASSERT_GE(firings.size(), 2u);
  for (std::size_t k = 0; k < 3; ++k) {
    // A presentation of every monitor's exit comes within a frame of the second firing.
    const auto at_second = std::find_if(show.frames[k].begin(), show.frames[k].end(),
                                        [&](const Frame& f) { return f.at >= firings[1]; });
    ASSERT_NE(at_second, show.frames[k].end()) << k;
    EXPECT_LE(at_second->at - firings[1], 20'001) << k;
  }
}

// With a random setting each monitor draws its own types from its own numbers.
TEST(Monitors, EachDrawsItsOwnTransition) {
  MonitorsShow show({{800, 600}}, 1000, kRandomTransition, 10000, kThree);
  show.h->program->random.values = {0.05f, 0.05f, 0.05f};
  show.h->program->monitors[0]->random.values = {0.95f, 0.55f, 0.55f};
  ASSERT_EQ(show.h->Run(3'500'000), std::nullopt);
  EXPECT_EQ(show.h->form->current_transition, kTransitionTypes[0].number);
  EXPECT_EQ(show.h->form->other_monitors[0]->current_transition,
            kTransitionTypes[FloorToInt32(kTransitionTypeCount * 0.55f)].number);
}

// A key while the larger monitor still slides in, after the primary's entry
// has ended, ends the show there and then: nothing more is drawn anywhere.
TEST(Monitors, InputOnAnyMonitorEndsEveryShow) {
  for (const headless::Input input : {headless::Input::KeyUp, headless::Input::Click}) {
    MonitorsShow show({{2560, 1440, 60}}, 1000, 1, 10000, kThree);
    constexpr Micros kAt = 800'000;  // the primary's entry is over by 0.6 s, the other's by 1.1 s
    show.h->program->Schedule(input, kAt);
    EXPECT_EQ(show.h->Run(5'000'000), kExitNormal);
    ASSERT_FALSE(show.frames[1].empty());
    EXPECT_LE(show.frames[1].back().at, kAt);
    EXPECT_GE(show.frames[1].back().at, kAt - 20'000);
    EXPECT_LE(show.frames[0].back().at, kAt);
    EXPECT_EQ(show.h->program->clock.Now(), kAt);
  }
}

// Throws a run-time error at the second frame it ends.
class FailingOutput final : public StageOutput {
 public:
  explicit FailingOutput(StageOutput& inner) : inner_(inner) {}
  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                   Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp op) override {
    inner_.DrawPicture(from, x, y, w, h, sx, sy, sw, sh, op);
  }
  void ClearCanvas() override { inner_.ClearCanvas(); }
  void BeginTransition() override { inner_.BeginTransition(); }
  void EndFrame() override {
    if (++frames_ == 2) throw RuntimeError("débordement");
    inner_.EndFrame();
  }
  void NominalDraw() override { inner_.NominalDraw(); }
  void DelayWait(Int16 iterations) override { inner_.DelayWait(iterations); }

 private:
  StageOutput& inner_;
  int frames_ = 0;
};

// A picture gone from a monitor other than the primary, or a run-time error
// on its thread, gives the one message and the exit code of one monitor.
TEST(Monitors, AMonitorsFailureIsTheOneMessage) {
  {
    MonitorsShow show({{800, 600}, {800, 600}}, 1000, 9, 10000, kThree);
    show.h->program->after_timer = [&](Micros) {
      std::remove(show.h->root.File("d/" + show.h->form->picture_names[2]).c_str());
    };
    EXPECT_EQ(show.h->Run(5'000'000), kExitReportedProblem);
    ASSERT_EQ(show.h->program->messages.shown.size(), 1u);
    EXPECT_EQ(show.h->program->messages.shown[0].title, "Affichage");
    EXPECT_NE(show.h->program->messages.shown[0].text.find(show.h->form->picture_names[2]),
              std::string::npos);
  }
  {
    MonitorsShow show({{800, 600}}, 1000, 1, 10000, kThree);
    std::unique_ptr<FailingOutput> failing;
    show.h->program->on_timer = [&](Micros) {
      Stage& second = show.StageOf(1);
      failing = std::make_unique<FailingOutput>(second.canvas_output);
      second.output = failing.get();
    };
    EXPECT_EQ(show.h->Run(5'000'000), kExitRuntimeError);
    ASSERT_EQ(show.h->program->messages.shown.size(), 1u);
    EXPECT_EQ(show.h->program->messages.shown[0].text.rfind("Erreur d'exécution : ", 0), 0u)
        << show.h->program->messages.shown[0].text;
  }
}

}  // namespace
}  // namespace lumivel
