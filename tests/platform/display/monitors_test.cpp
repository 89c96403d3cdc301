#include "platform/display/monitors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace lumivel {

// Found by the tests' messages through the rectangle's own namespace.
void PrintTo(const PixelRect& r, std::ostream* os) {
  *os << r.Width() << "x" << r.Height() << "@" << r.x0 << "," << r.y0;
}

namespace {

PixelRect Box(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

struct MonitorCase {
  const char* name;
  std::vector<PixelRect> screens;
  std::size_t primary;
  std::vector<PixelRect> heads;
  PixelRect want_primary;
  std::vector<PixelRect> want_others;
};

void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.name; }

const PixelRect kLeft = Box(0, 0, 800, 600);
const PixelRect kRight = Box(800, 0, 640, 480);

const MonitorCase kCases[] = {
    {"one_screen_no_heads", {Box(0, 0, 1024, 768)}, 0, {}, Box(0, 0, 1024, 768), {}},
    {"toolkit_primary_need_not_be_first", {kLeft, kRight}, 1, {}, kRight, {kLeft}},
    {"heads_that_agree_keep_the_toolkit_primary",
     {kLeft, kRight},
     1,
     {kLeft, kRight},
     kRight,
     {kLeft}},
    // Xinerama without RandR 1.2: Qt makes one screen of the whole root.
    {"one_screen_over_two_heads", {Box(0, 0, 1440, 600)}, 0, {kLeft, kRight}, kLeft, {kRight}},
    // RandR that knows only the first head.
    {"toolkit_sees_only_the_first_head", {kLeft}, 0, {kLeft, kRight}, kLeft, {kRight}},
    {"primary_is_the_head_holding_the_toolkit_primary_corner",
     {Box(800, 0, 1024, 768)},
     0,
     {kLeft, kRight},
     kRight,
     {kLeft}},
    {"a_mirror_of_the_primary_is_left_alone",
     {Box(0, 0, 1024, 768)},
     0,
     {Box(0, 0, 1024, 768), Box(0, 0, 800, 600)},
     Box(0, 0, 1024, 768),
     {}},
    {"repeated_and_empty_heads_count_once",
     {Box(0, 0, 1440, 600)},
     0,
     {kLeft, kLeft, Box(5, 5, 0, 0), kRight, kRight},
     kLeft,
     {kRight}},
    {"the_others_left_to_right_then_top_to_bottom",
     {Box(1000, 0, 800, 600), Box(1800, 0, 640, 480), Box(0, 600, 1000, 500), Box(0, 0, 1000, 600)},
     0,
     {},
     Box(1000, 0, 800, 600),
     {Box(0, 0, 1000, 600), Box(0, 600, 1000, 500), Box(1800, 0, 640, 480)}},
    {"nothing_known", {}, 0, {}, PixelRect{}, {}},
};

class ChooseMonitorsTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(ChooseMonitorsTest, PrimaryAndOthers) {
  const MonitorCase& c = GetParam();
  const MonitorLayout layout = ChooseMonitors(c.screens, c.primary, c.heads);
  EXPECT_EQ(layout.primary, c.want_primary);
  EXPECT_EQ(layout.others, c.want_others);
}

INSTANTIATE_TEST_SUITE_P(Monitors, ChooseMonitorsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy per monitor finds its own from its window's place.
TEST(MonitorOfWindow, TheMonitorTheWindowCovers) {
  const MonitorLayout layout{Box(800, 0, 800, 600), {Box(0, 0, 800, 600), Box(1600, 0, 640, 480)}};
  const struct {
    PixelRect window;
    std::size_t want;
  } cases[] = {
      {Box(800, 0, 800, 600), 0},    // exactly the primary
      {Box(0, 0, 800, 600), 1},      // exactly the first other
      {Box(1600, 0, 640, 480), 2},   // the second other
      {Box(0, 0, 2240, 600), 0},     // the root window: all of them
      {Box(1500, 0, 500, 300), 2},   // more of the second other than of the primary
      {Box(700, 0, 200, 100), 0},    // as much of each: the first in order
      {Box(5000, 5000, 10, 10), 0},  // none: the primary
  };
  for (const auto& c : cases)
    EXPECT_EQ(MonitorOfWindow(layout, c.window), c.want)
        << c.window.x0 << "," << c.window.y0 << " " << c.window.Width();
}

}  // namespace
}  // namespace lumivel
