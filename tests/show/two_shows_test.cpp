// Two shows in one process, as one per monitor would run: each on a headless
// screen of its own size with its own settings and pictures, their cycles
// interleaved. Each presents exactly the frames, at exactly the times, that it
// presents when it runs alone: nothing of a show lives outside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/show/show_program_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel {
namespace {

using test::ShowHarness;

using Frame = test::PresentedFrame;
using test::CanvasHash;

struct ShowCase {
  int screen_w, screen_h;
  Int16 setting, delay;
  std::vector<float> random;
  struct Picture {
    const char* name;
    int w, h;
    std::uint32_t rgb;
  };
  std::vector<Picture> pictures;
};

// A show of the case, its presentations recorded.
struct RecordedShow {
  explicit RecordedShow(const ShowCase& c)
      : h(std::make_unique<ShowHarness>("/s", c.screen_w, c.screen_h)) {
    h->WriteSettings(1000, "D:\\", c.setting, c.delay);
    for (const ShowCase::Picture& p : c.pictures) h->Picture(p.name, p.w, p.h, p.rgb);
    h->program->random.values.assign(c.random.begin(), c.random.end());
    h->program->screen.on_present = [this](const Canvas& canvas, const PixelRect&) {
      frames.push_back({h->program->clock.Now(), CanvasHash(canvas)});
    };
  }
  // Up to `until` on the show's own virtual clock.
  void RunTo(Micros until) {
    if (!started) {
      started = true;
      ASSERT_EQ(h->Run(until), std::nullopt);
    } else {
      ASSERT_EQ(h->program->RunUntil(*h->form, until), std::nullopt);
    }
  }

  std::unique_ptr<ShowHarness> h;
  std::vector<Frame> frames;
  bool started = false;
};

constexpr Micros kStep = 250'000, kEnd = 8'000'000;

TEST(TwoShows, EachPresentsWhatItPresentsAlone) {
  const ShowCase cases[] = {
      {1024,
       768,
       kRandomTransition,
       10000,
       {0.1f, 0.45f, 0.7f, 0.95f, 0.3f},
       {{"a.bmp", 640, 480, 0x336699},
        {"b.bmp", 1280, 480, 0x996633},
        {"c.bmp", 200, 700, 0x669933}}},
      {640, 480, 5, 4000, {}, {{"p.bmp", 300, 200, 0xCC3366}, {"q.bmp", 500, 600, 0x3366CC}}},
  };
  std::vector<std::vector<Frame>> alone;
  for (const ShowCase& c : cases) {
    RecordedShow show(c);
    for (Micros t = kStep; t <= kEnd; t += kStep) show.RunTo(t);
    alone.push_back(show.frames);
  }

  RecordedShow first(cases[0]), second(cases[1]);
  for (Micros t = kStep; t <= kEnd; t += kStep) {
    first.RunTo(t);
    second.RunTo(t);
  }
  ASSERT_GT(alone[0].size(), 100u);
  ASSERT_GT(alone[1].size(), 100u);
  EXPECT_EQ(first.frames, alone[0]);
  EXPECT_EQ(second.frames, alone[1]);
}

}  // namespace
}  // namespace lumivel
