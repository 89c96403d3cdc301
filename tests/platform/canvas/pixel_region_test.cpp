/*
 * These tests check how a region of rectangles takes new ones: it drops empty ones, joins pairs
 * that together make exactly one rectangle, and swallows those lying inside another. The joining
 * cases run from a table through one parameterised test, while the limit on the number of
 * rectangles, clipping and area have tests of their own. Stored order is no part of what is
 * checked, so lists are sorted before they are compared.
 */
#include "platform/canvas/pixel_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace lumivel {
namespace {

// Copies the region's rectangles and orders them by top edge first, then left edge, so expected
// lists can be written as one reads a page.
std::vector<PixelRect> Sorted(const PixelRegion& region) {
  std::vector<PixelRect> rects(region.begin(), region.end());
  std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
    return std::tie(a.y0, a.x0, a.y1, a.x1) < std::tie(b.y0, b.x0, b.y1, b.x1);
  });
  return rects;
}

struct RegionCase {
  const char* what;
  std::vector<PixelRect> added;
  std::vector<PixelRect> kept;  // top to bottom, left to right
};

class RegionAdds : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionAdds, KeepsApartWhatLiesApartAndJoinsWhatMakesOneRectangle) {
  PixelRegion region;
  for (const PixelRect& r : GetParam().added) region.Add(r);
  EXPECT_EQ(Sorted(region), GetParam().kept);
}

// Rectangles are x0, y0, x1, y1 with the far edges excluded. So {5, 5, 5, 9} has no width and {3,
// 3, 1, 8} a negative one, and neither is kept. The L stays as two because its bounding box would
// cover pixels that nobody added.
const RegionCase kRegionCases[] = {
    {"nothing", {{5, 5, 5, 9}, {3, 3, 1, 8}}, {}},
    {"a blind's columns, pass after pass: one band",
     {{10, 0, 11, 50}, {11, 0, 12, 50}, {12, 0, 13, 50}},
     {{10, 0, 13, 50}}},
    {"the two curtains: two bands, not the width between them",
     {{0, 0, 1, 50}, {99, 0, 100, 50}, {1, 0, 2, 50}, {98, 0, 99, 50}},
     {{0, 0, 2, 50}, {98, 0, 100, 50}}},
    {"inside one already", {{0, 0, 40, 40}, {10, 10, 20, 20}}, {{0, 0, 40, 40}}},
    {"over several: they go into it",
     {{2, 2, 4, 4}, {30, 30, 32, 32}, {0, 0, 40, 40}},
     {{0, 0, 40, 40}}},
    {"overlapping, the same rows: one", {{0, 0, 20, 10}, {10, 0, 30, 10}}, {{0, 0, 30, 10}}},
    {"a joint that joins the next",
     {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 10}},
     {{0, 0, 30, 10}}},
    {"an L: two", {{0, 0, 30, 10}, {0, 10, 10, 30}}, {{0, 0, 30, 10}, {0, 10, 10, 30}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, RegionAdds, ::testing::ValuesIn(kRegionCases));

// Past the list's length the closest two become one, and every pixel added
// stays inside the region.
TEST(PixelRegion, TooManyRectanglesMergeTheClosestAndLoseNoPixel) {
  PixelRegion region;
  std::vector<PixelRect> added;
  // The loop bound is inclusive, so one rectangle more than the list can hold is added, and only
  // the last call to Add goes past the limit.
  for (int i = 0; i <= PixelRegion::kMaxRects; ++i) {
    // Columns 10 pixels apart, but the last two only 1 apart.
    const int x = i < PixelRegion::kMaxRects ? i * 10 : (i - 1) * 10 + 2;
    added.push_back({x, 0, x + 1, 5});
    region.Add(added.back());
  }
  EXPECT_EQ(region.Count(), PixelRegion::kMaxRects);
  const int last = (PixelRegion::kMaxRects - 1) * 10;
  // The last two cover columns last and last + 2, and their union runs from last to last + 3,
  // taking in the one empty column between them.
  EXPECT_EQ(Sorted(region).back(), (PixelRect{last, 0, last + 3, 5}));
  // A union equal to the kept rectangle means that r lies wholly inside it.
  for (const PixelRect& r : added)
    EXPECT_TRUE(std::any_of(region.begin(), region.end(),
                            [&](const PixelRect& kept) { return kept.Union(r) == kept; }));
  EXPECT_EQ(region.Bounds(), (PixelRect{0, 0, last + 3, 5}));
}

TEST(PixelRegion, ClippedKeepsWhatLiesInside) {
  PixelRegion region;
  region.Add({-5, -5, 5, 5});
  region.Add({90, 0, 120, 10});
  region.Add({200, 200, 210, 210});
  EXPECT_EQ(Sorted(region.Clipped({0, 0, 100, 100})),
            (std::vector<PixelRect>{{0, 0, 5, 5}, {90, 0, 100, 10}}));
  // Clipped leaves its region as it was: the area still counts all three rectangles unclipped, 10
  // x 10, 30 x 10 and 10 x 10.
  EXPECT_EQ(region.Area(), 100 + 300 + 100);
}

}  // namespace
}  // namespace lumivel
