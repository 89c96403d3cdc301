// Each monitor's refresh: the rate of the CRTC that shows its top-left corner,
// 60 where RandR tells none or one no display has.

#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/x_monitors.h"

namespace lumivel {
namespace {

using x11::CrtcRate;

TEST(MonitorRefresh, EachMonitorTakesTheRateOfTheCrtcAtItsCorner) {
  const std::vector<CrtcRate> crtcs = {
      {{0, 0, 1920, 1080}, 59.95}, {{1920, 0, 3200, 1024}, 75.02}, {{0, 1080, 800, 1680}, 0}};
  const struct {
    PixelRect monitor;
    double hz;
  } cases[] = {
      {{0, 0, 1920, 1080}, 59.95},
      {{1920, 0, 3200, 1024}, 75.02},
      {{2000, 100, 2640, 580}, 75.02},  // a RandR 1.5 monitor inside the second CRTC
      {{0, 1080, 800, 1680}, 60.0},     // a CRTC without a mode's rate
      {{5000, 0, 6000, 800}, 60.0},     // no CRTC there
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(x11::MonitorRefreshHz(crtcs, c.monitor), c.hz) << c.monitor.x0;
  EXPECT_DOUBLE_EQ(x11::MonitorRefreshHz(std::vector<CrtcRate>{{{0, 0, 10, 10}, 1000}},
                                         {0, 0, 10, 10}),
                   60.0);
}

}  // namespace
}  // namespace lumivel
