// Types 5 DiagonalLeft and 6 DiagonalRight on a 1024 x 768 screen (15360 x 11520
// twips). Landscape: 640 x 480 at (2880, 2160), diagonal_ratio 12480 / 9360 =
// 1.33333337; step_pixels 24 moves 360 across and exactly 270 down or up,
// step_pixels 4 moves 60 and 45. Portrait: 480 x 640 at (4080, 960), ratio
// 11280 / 10560 = 1.06818187; step_pixels 4 moves 60 and 56.17, rounded to 56.

#include "transitions/diagonal_slides.h"

#include "tests/transitions/slide_fixture.h"

namespace lumivel::test {
namespace {

constexpr Holder F = Holder::incoming, F2 = Holder::on_screen, V = Holder::blank_beside,
                 V2 = Holder::blank_above_below;

// The bands beside and above a picture at (x, y) for a step of dx = dy twips;
// g = dx + 15.
ExpectedDraw BandLeft(double x, double y, double dx) {
  return Part(V, x - dx - 15, y - dx, dx, 11520 + dx, 0, 0, dx, 11520);
}
ExpectedDraw BandAbove(double x, double y, double dx) {
  return Part(V2, x - dx, y - dx - 15, 15360 + dx, dx, 0, 0, 15360, dx);
}
// The closing bands of the entry of DiagonalRight, not widened.
std::vector<ExpectedDraw> SettleRight(double left, double top, double dx) {
  return {Whole(F, left, top), Part(V, left - dx - 15, top, dx, 11520, 0, 0, dx, 11520),
          Part(V2, left, top - dx - 15, 15360, dx, 0, 0, 15360, dx)};
}
std::vector<ExpectedDraw> SettleLeft(double left, double top, double w, double h) {
  return {Whole(F, left, top), Whole(V, left + w, top), Whole(V2, left, top + h)};
}

const std::vector<FrameCase> kFrames = {
    {"ExitDiagonalLeft",
     {ExitDiagonalLeft, kExit, 640, 480, 24},
     35,
     {2880, 2160},
     {-360, -270},
     {-9360, -7020},
     {Whole(F2, 2880, 2160), Whole(V, 12480, 2520), Whole(V2, 3240, 9360)},
     {Whole(V, 0, 0)},
     {15360, 11520}},
    {"ExitDiagonalRight",
     {ExitDiagonalRight, kExit, 640, 480, 24},
     35,
     {2880, 2160},
     {360, 270},
     {15120, 11340},
     {Whole(F2, 2880, 2160), BandLeft(2880, 2160, 360), BandAbove(2880, 2160, 360)},
     {},
     {15360, 11520}},
    {"EntryDiagonalLeft",
     {EntryDiagonalLeft, kEntry, 640, 480, 24},
     35,
     {15360, 11520},
     {-360, -270},
     {3120, 2340},
     {Whole(F, 15360, 11520), Whole(V, 24960, 11520), Whole(V2, 15360, 18720)},
     SettleLeft(2880, 2160, 9600, 7200),
     {15360, 11520}},
    {"EntryDiagonalRight",
     {EntryDiagonalRight, kEntry, 640, 480, 24},
     35,
     {-9600, -7200},
     {360, 270},
     {2640, 1980},
     {Whole(F, -9600, -7200), BandLeft(-9600, -7200, 360), BandAbove(-9600, -7200, 360)},
     SettleRight(2880, 2160, 360),
     {-9600, -7200}},
    // 12480 / 60 = 208 steps: the last frame lies exactly at the place.
    {"EntryDiagonalLeft_Step4",
     {EntryDiagonalLeft, kEntry, 640, 480, 4},
     209,
     {15360, 11520},
     {-60, -45},
     {2880, 2160},
     {Whole(F, 15360, 11520), Whole(V, 24960, 11520), Whole(V2, 15360, 18720)},
     SettleLeft(2880, 2160, 9600, 7200),
     {15360, 11520}},
    {"EntryDiagonalRight_Step4",
     {EntryDiagonalRight, kEntry, 640, 480, 4},
     209,
     {-9600, -7200},
     {60, 45},
     {2880, 2160},
     {Whole(F, -9600, -7200), BandLeft(-9600, -7200, 60), BandAbove(-9600, -7200, 60)},
     SettleRight(2880, 2160, 60),
     {-9600, -7200}},
    // The rounding of every frame adds up: 32 twips off after 188 steps.
    {"EntryDiagonalLeft_PortraitStep4",
     {EntryDiagonalLeft, kEntry, 480, 640, 4},
     189,
     {15360, 11520},
     {-60, -56},
     {4080, 992},
     {Whole(F, 15360, 11520), Whole(V, 22560, 11520), Whole(V2, 15360, 21120)},
     SettleLeft(4080, 960, 7200, 9600),
     {15360, 11520}},
    {"EntryDiagonalRight_PortraitStep4",
     {EntryDiagonalRight, kEntry, 480, 640, 4},
     189,
     {-7200, -9600},
     {60, 56},
     {4080, 928},
     {Whole(F, -7200, -9600), BandLeft(-7200, -9600, 60), BandAbove(-7200, -9600, 60)},
     SettleRight(4080, 960, 60),
     {-7200, -9600}},
    // Wider than the screen, at picture_left 0: ratio 15360 / 9360, 219.375 up per frame.
    {"ExitDiagonalLeft_WiderThanScreen",
     {ExitDiagonalLeft, kExit, 1280, 480, 24},
     54,
     {0, 2160},
     {-360, -219},
     {-19080, -9447},
     {Whole(F2, 0, 2160), Whole(V, 19200, 2520), Whole(V2, 360, 9360)},
     {Whole(V, 0, 0)},
     {15360, 11520}},
};

INSTANTIATE_TEST_SUITE_P(Diagonal, SlideFrames, testing::ValuesIn(kFrames), CaseName<FrameCase>);

// In pixels: the landscape picture covers [192, 832) x [144, 624), the portrait
// one [272, 752) x [64, 704). With step_pixels 24 a frame moves 24 columns and 18
// rows; frame 34 is the last.
const std::vector<CanvasCase> kCanvas = {
    // The last frame leaves the picture's lower-right 16 x 12 pixels at the
    // upper-left corner; the closing blank takes them.
    {"ExitDiagonalLeft",
     {ExitDiagonalLeft, kExit, 640, 480, 24},
     {Blank(), PictureAt(-624, -468, {0, 0, 16, 12})},
     {Blank()}},
    {"ExitDiagonalLeft_WiderThanScreen", {ExitDiagonalLeft, kExit, 1280, 480, 24}, {}, {Blank()}},
    // No closing step: the last frame's upper-left 16 x 12 pixels stay at the
    // lower-right corner, with a one-pixel border of frame 33 left and above.
    {"ExitDiagonalRight",
     {ExitDiagonalRight, kExit, 640, 480, 24},
     {},
     {Unchecked(), Blank({192, 144, 1024, 768}), PictureAt(984, 738, {1007, 755, 1024, 768}),
      PictureAt(1008, 756, {1008, 756, 1024, 768})}},
    {"EntryDiagonalLeft",
     {EntryDiagonalLeft, kEntry, 640, 480, 24},
     {},
     {Dirt(), Blank({192, 144, 1024, 768}), PictureAt(192, 144, {192, 144, 832, 624})}},
    // Left of and above the settled picture: columns 175 to 191 by rows 131 to
    // 143 show frame 34 (at pixel 176, 132) with a border of frame 33 (152, 114);
    // column 191 down to row 611 and row 143 out to column 815 show frame 34.
    {"EntryDiagonalRight",
     {EntryDiagonalRight, kEntry, 640, 480, 24},
     {},
     {Unchecked(), Blank({167, 144, 191, 768}), Blank({192, 119, 1024, 143}),
      PictureAt(152, 114, {175, 131, 192, 144}), PictureAt(176, 132, {176, 132, 192, 144}),
      PictureAt(176, 132, {191, 144, 192, 612}), PictureAt(176, 132, {192, 143, 816, 144}),
      PictureAt(192, 144, {192, 144, 832, 624})}},
    // The last frame lies at the place, and still column 191 and row 143 show
    // the frame before it (at pixel 188, 141).
    {"EntryDiagonalRight_Step4",
     {EntryDiagonalRight, kEntry, 640, 480, 4},
     {},
     {Unchecked(), Blank({187, 144, 191, 768}), Blank({192, 139, 1024, 143}),
      PictureAt(188, 141, {191, 143, 192, 621}), PictureAt(188, 141, {192, 143, 828, 144}),
      PictureAt(192, 144, {192, 144, 832, 624})}},
    {"EntryDiagonalLeft_PortraitStep4",
     {EntryDiagonalLeft, kEntry, 480, 640, 4},
     {},
     {Dirt(), Blank({272, 64, 1024, 768}), PictureAt(272, 64, {272, 64, 752, 704})}},
    {"EntryDiagonalRight_PortraitStep4",
     {EntryDiagonalRight, kEntry, 480, 640, 4},
     {},
     {Unchecked(), PictureAt(272, 64, {272, 64, 752, 704})}},
};

INSTANTIATE_TEST_SUITE_P(Diagonal, SlideCanvas, testing::ValuesIn(kCanvas), CaseName<CanvasCase>);

// The cycle of a place has the slope from it to the screen's lower-right
// corner, whatever the cycle it is made from had: an exit runs along the
// slope of the place its picture leaves from, not that of the next picture.
TEST(DiagonalSlides, TheCycleOfAPlaceHasItsSlope) {
  struct Case {
    int w_px, h_px;
    Int32 left, top;
    Float32 ratio;
  };
  for (const Case c :
       {Case{640, 480, 2880, 2160, 1.33333337f}, Case{480, 640, 4080, 960, 1.06818187f},
        Case{1280, 480, 0, 2160, Float32(15360.0 / 9360.0)}}) {
    Cycle next_pictures;
    next_pictures.diagonal_ratio = 99;
    const Cycle cycle = PlacedAt(next_pictures, c.left, c.top, 15360, 11520);
    EXPECT_EQ(cycle.diagonal_ratio, c.ratio) << c.w_px << " x " << c.h_px;
  }
}

// A picture wider than the screen leaves through the top edge: from frame 43
// on it lies wholly above the canvas while its right edge is still right of
// column 0, and the frames go on until the horizontal distance is covered.
TEST(DiagonalSlides, WidePictureLeavesThroughTheTopEdgeLongBeforeTheLeft) {
  ShowFixture f;
  PrepareSlide(f, {ExitDiagonalLeft, kExit, 1280, 480, 24});
  ExitDiagonalLeft(f.show, f.cycle);
  const auto frames = f.recording.Frames();
  ASSERT_EQ(frames.size(), 54u);
  std::size_t first_above = frames.size();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ShowEvent& picture = frames[i][0];
    if (picture.y + picture.h <= 0) {
      first_above = i;
      break;
    }
  }
  ASSERT_EQ(first_above, 43u);
  EXPECT_GT(frames[first_above][0].x + frames[first_above][0].w, 0);
}

}  // namespace
}  // namespace lumivel::test
