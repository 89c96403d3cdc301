#include "platform/pacer.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"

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
    pacer.DelayLoop(canvas, 10000);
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
  pacer.DelayLoop(canvas, 0);
  EXPECT_EQ(clock.Now(), 5000);
  pacer.DelayLoop(canvas, -20);  // a negative delay waits nothing
  EXPECT_EQ(clock.Now(), 5000);
}

}  // namespace
}  // namespace lumivel
