#include "platform/time/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tests/support/pace_fixture.h"

namespace lumivel {
namespace {

struct PacerFixture : ::testing::Test {
  headless::VirtualClock clock;
  headless::HeadlessScreen screen{64, 48, 60};
  Canvas canvas{64, 48};
  Pacer pacer{clock, screen};
};

// Each frame starts at the next refresh, also when the last one ended exactly
// on a boundary.
TEST_F(PacerFixture, FramesFollowTheRefreshGrid) {
  std::vector<Micros> starts;
  for (int i = 0; i < 120; ++i) {
    starts.push_back(clock.Now());
    pacer.EndFrame(canvas);
  }
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const Micros step = starts[i] - starts[i - 1];
    EXPECT_TRUE(i == 1 ? step > 0 : step == 16666 || step == 16667) << i << ": " << step;
  }
  EXPECT_EQ(clock.Now(), 2'000'000);  // 120 refreshes of 60 Hz
  EXPECT_EQ(screen.presents, 120);
}

// A wipe's passes run at their nominal pace, and the screen is shown at most
// once per refresh: a screen shows no more.
TEST_F(PacerFixture, WipePassesPresentAtMostOncePerRefresh) {
  std::vector<Micros> presented;
  screen.on_present = [&](const Canvas&, const PixelRect&) { presented.push_back(clock.Now()); };
  for (int pass = 0; pass < 241; ++pass) {
    pacer.NominalDraw();
    pacer.NominalDraw();
    pacer.DelayWait(canvas, 10000);
  }
  EXPECT_EQ(clock.Now(), 241 * 2000);
  ASSERT_GE(presented.size(), 2u);
  for (std::size_t i = 1; i < presented.size(); ++i) {
    EXPECT_GE(presented[i] - presented[i - 1], 16000) << i;
  }
  EXPECT_NEAR(double(presented.size()), 241 * 2000 / 16666.7, 2.0);
}

TEST_F(PacerFixture, NothingWaitsWhereTheDrawsTookLonger) {
  pacer.NominalDraw();
  clock.Advance(5000);  // the machine was slower than the nominal draw
  pacer.DelayWait(canvas, 0);
  EXPECT_EQ(clock.Now(), 5000);
  pacer.DelayWait(canvas, -20);  // a negative delay waits nothing
  EXPECT_EQ(clock.Now(), 5000);
}

// A machine of given costs on virtual time: each draw takes draw_us, each
// presentation present_us, each sleep wakes late_us after its time.
struct Machine {
  Micros draw_us = 0;
  Micros present_us = 0;
  Micros late_us = 0;
};

void PrintTo(const Machine& m, std::ostream* os) {
  *os << "draw " << m.draw_us << " us, present " << m.present_us << " us, late " << m.late_us
      << " us";
}

struct SlowPacer {
  explicit SlowPacer(Machine m) : m(m), clock(m.late_us) {
    screen.on_present = [this](const Canvas&, const PixelRect&) {
      clock.Advance(this->m.present_us);
      spent_us += this->m.present_us;
      presented.push_back(clock.Now());
    };
  }
  // A wipe's pass: its draws, then its DelayWait. Returns what it spent.
  Micros Pass(int draws, Int16 iterations) {
    const Micros before = spent_us;
    for (int i = 0; i < draws; ++i) {
      clock.Advance(m.draw_us);
      spent_us += m.draw_us;
      pacer.NominalDraw();
    }
    pacer.DelayWait(canvas, iterations);
    return spent_us - before;
  }

  Machine m;
  test::LateWakingClock clock;
  headless::HeadlessScreen screen{64, 48, 60};
  Canvas canvas{64, 48};
  Pacer pacer{clock, screen};
  Micros spent_us = 0;
  std::vector<Micros> presented;
};

// Machines faster than the nominal draw, as fast, slower, and slower still
// for the presentation; sleeps on time and late.
const Machine kMachines[] = {
    {0, 0, 0},     {100, 0, 0},    {500, 0, 0},      {700, 0, 0},     {2000, 0, 0},
    {0, 3000, 0},  {100, 3000, 0}, {700, 3000, 0},   {100, 0, 80},    {700, 0, 80},
    {0, 20000, 0}, {100, 800, 80}, {3000, 5000, 80}, {250, 16000, 0}, {20, 1500, 60},
};

class PassPace : public ::testing::TestWithParam<Machine> {};

// One pass of two draws and 2000 iterations: 1.2 ms nominal. It takes that, or
// what the machine spent on it when that is longer, and not a microsecond
// more (the sleep's late wake-up aside).
TEST_P(PassPace, TakesTheLongerOfItsNominalTimeAndItsWork) {
  SlowPacer p(GetParam());
  p.pacer.BeginTransition();
  const Micros spent = p.Pass(2, 2000);
  const Micros slept_late = spent < 1200 ? p.m.late_us : 0;
  EXPECT_EQ(p.clock.Now(), std::max<Micros>(1200, spent) + slept_late);
}

// A curtain's 541 passes of 2 draws and 10000 iterations (1082 ms nominal),
// presented once per refresh: what the presentations, the slow draws and the
// late wake-ups cost comes off the waits that follow. At most the costliest
// pass's work is left over at the end, where nothing follows to absorb it.
TEST_P(PassPace, ATransitionTakesTheLongerOfItsNominalTimeAndItsWork) {
  SlowPacer p(GetParam());
  p.clock.Advance(123457);  // anywhere between two refreshes
  const Micros start = p.clock.Now();
  p.pacer.BeginTransition();
  Micros costliest = 0;
  for (int pass = 0; pass < 541; ++pass) costliest = std::max(costliest, p.Pass(2, 10000));
  const Micros took = p.clock.Now() - start;
  const Micros bound = std::max<Micros>(541 * 2000, p.spent_us);
  EXPECT_GE(took, bound);
  EXPECT_LE(took, bound + costliest + p.m.late_us);
}

// However slow the machine, the wipe still shows its frames: a presentation
// at the first pass after each refresh.
TEST_P(PassPace, ASlowMachineStillPresentsOncePerRefresh) {
  SlowPacer p(GetParam());
  p.pacer.BeginTransition();
  Micros costliest = 0;
  for (int pass = 0; pass < 300; ++pass) costliest = std::max(costliest, p.Pass(2, 10000));
  ASSERT_FALSE(p.presented.empty());
  Micros last = 0;
  for (const Micros at : p.presented) {
    EXPECT_LE(at - last, 16667 + costliest + p.m.late_us + 2000) << "presented at " << at;
    last = at;
  }
  EXPECT_LE(p.clock.Now() - last, 16667 + costliest + p.m.late_us + 2000);
}

INSTANTIATE_TEST_SUITE_P(Machines, PassPace, ::testing::ValuesIn(kMachines), [](const auto& info) {
  const Machine& m = info.param;
  return "draw" + std::to_string(m.draw_us) + "_present" + std::to_string(m.present_us) + "_late" +
         std::to_string(m.late_us);
});

// A slide's frames at 60 Hz, each drawn in draw_us and presented in
// present_us: a frame that runs past its refresh does not delay the frames
// after it, so 90 frames take 90 refreshes or the machine's time, whichever
// is longer.
TEST_P(PassPace, SlideFramesTakeTheLongerOfTheirRefreshesAndTheirWork) {
  SlowPacer p(GetParam());
  p.pacer.BeginTransition();
  Micros costliest = 0;
  for (int frame = 0; frame < 90; ++frame) {
    const Micros before = p.spent_us;
    p.clock.Advance(p.m.draw_us);
    p.spent_us += p.m.draw_us;
    p.pacer.EndFrame(p.canvas);
    costliest = std::max(costliest, p.spent_us - before);
  }
  const Micros bound = std::max<Micros>(1'500'000, p.spent_us);
  EXPECT_GE(p.clock.Now(), bound);
  EXPECT_LE(p.clock.Now(), bound + costliest + p.m.late_us);
}

// Past due, every pass and every frame still asks the clock: a stoppable
// clock ends the show there, so a stop ends a slow transition within a frame.
TEST(SlowMachine, EveryStepStillAsksTheClock) {
  SlowPacer p({3000, 5000, 0});
  p.pacer.BeginTransition();
  for (int pass = 0; pass < 10; ++pass) p.Pass(2, 10000);
  EXPECT_EQ(p.clock.sleeps, 10);
  for (int frame = 0; frame < 10; ++frame) {
    p.clock.Advance(30000);
    p.pacer.EndFrame(p.canvas);
  }
  EXPECT_EQ(p.clock.sleeps, 20);
}

// The budget starts at the transition: one that comes after a picture stood
// still waits its nominal time again, and a draw the last one left to wait
// (an exit's draw after its last pass) is still waited out.
TEST_F(PacerFixture, EachTransitionStartsItsOwnBudget) {
  pacer.BeginTransition();
  pacer.DelayWait(canvas, 10000);
  pacer.NominalDraw();  // after the last pass
  EXPECT_EQ(clock.Now(), 1000);
  pacer.BeginTransition();
  pacer.DelayWait(canvas, 10000);
  EXPECT_EQ(clock.Now(), 2500) << "the draw left over is waited out";

  clock.Advance(10'000'000);  // the picture stands still
  pacer.BeginTransition();
  pacer.NominalDraw();
  pacer.DelayWait(canvas, 10000);
  EXPECT_EQ(clock.Now(), 10'004'000);
  pacer.BeginTransition();
  pacer.EndFrame(canvas);
  EXPECT_EQ(clock.Now(), pacer.NextRefreshAfter(10'004'000));
}

// A display that waits for its own refreshes, as a compositor does, and
// whose refreshes fall `phase_us` after the pacer's grid.
class ComposingScreen final : public Screen {
 public:
  ComposingScreen(test::LateWakingClock& clock, Micros phase_us)
      : clock_(clock), phase_us_(phase_us) {}
  int WidthPixels() const override { return 64; }
  int HeightPixels() const override { return 48; }
  double RefreshHz() const override { return 60; }
  void Present(Canvas& canvas) override { canvas.TakeChanged(); }
  // Returns at the first refresh from half a period before `due` on.
  bool AwaitRefresh(Clock&, Micros due) override {
    Micros n = 0;
    while (Refresh(n) < due - 8333) ++n;
    if (Refresh(n) > clock_.Now()) clock_.Advance(Refresh(n) - clock_.Now());
    return true;
  }
  bool IsRefresh(Micros t) const {
    Micros n = 0;
    while (Refresh(n) < t) ++n;
    return Refresh(n) == t;
  }

 private:
  Micros Refresh(Micros n) const { return phase_us_ + (n * 1'000'000 + 59) / 60; }
  test::LateWakingClock& clock_;
  Micros phase_us_;
};

// Each slide frame takes one refresh of the display, none doubled and none
// left out, and starts at that refresh, wherever the display's refreshes fall
// against the grid; the clock is still asked at each frame.
TEST(ComposedFrames, OneFramePerRefreshOfTheDisplay) {
  for (const Micros phase_us : {0, 3000, 8000, 9000, 16000}) {
    test::LateWakingClock clock;
    ComposingScreen screen(clock, phase_us);
    Canvas canvas(64, 48);
    Pacer pacer(clock, screen);
    pacer.BeginTransition();
    pacer.EndFrame(canvas);
    const Micros first = clock.Now();
    for (int frame = 1; frame < 120; ++frame) {
      const Micros before = clock.Now();
      pacer.EndFrame(canvas);
      const Micros step = clock.Now() - before;
      EXPECT_TRUE(step == 16666 || step == 16667) << "phase " << phase_us << ", frame " << frame;
      EXPECT_TRUE(screen.IsRefresh(clock.Now())) << "phase " << phase_us << ", frame " << frame;
    }
    EXPECT_NEAR(double(clock.Now() - first), 119 * 1e6 / 60, 1.0) << "phase " << phase_us;
    EXPECT_EQ(clock.sleeps, 120) << "phase " << phase_us;
  }
}

}  // namespace
}  // namespace lumivel
