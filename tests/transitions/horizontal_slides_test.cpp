// Types 1 RightToLeft and 2 LeftToRight on a 1024 x 768 screen (15360 x 11520
// twips); unless a case says otherwise a 640 x 480 picture at (2880, 2160),
// step_pixels 24: Dx = 360, G = 375.

#include "transitions/horizontal_slides.h"

#include "tests/transitions/slide_fixture.h"

namespace lumivel::test {
namespace {

constexpr Holder F = Holder::incoming, F2 = Holder::on_screen, V = Holder::blank_beside;

const std::vector<FrameCase> kFrames = {
    {"ExitRightToLeft",
     {ExitRightToLeft, kExit, 640, 480, 24},
     35,
     {2880, 2160},
     {-360, 0},
     {-9360, 2160},
     {Whole(F2, 2880, 2160), Whole(V, 12480, 2160)},
     {Whole(V, 0, 0)},
     {15360, 11520}},
    {"ExitLeftToRight",
     {ExitLeftToRight, kExit, 640, 480, 24},
     35,
     {2880, 2160},
     {360, 0},
     {15120, 2160},
     {Whole(F2, 2880, 2160), Part(V, 2505, 2160, 360, 11520, 0, 0, 360, 11520)},
     {Whole(V, 14985, 0)},
     {15360, 11520}},
    {"EntryRightToLeft",
     {EntryRightToLeft, kEntry, 640, 480, 24},
     35,
     {15360, 2160},
     {-360, 0},
     {3120, 2160},
     {Whole(F, 15360, 2160), Whole(V, 24960, 2160)},
     {Whole(F, 2880, 2160), Whole(V, 12480, 2160)},
     {15360, 2160}},
    {"EntryLeftToRight",
     {EntryLeftToRight, kEntry, 640, 480, 24},
     35,
     {-9600, 2160},
     {360, 0},
     {2640, 2160},
     {Whole(F, -9600, 2160), Part(V, -9975, 2160, 360, 11520, 0, 0, 360, 11520)},
     {Whole(F, 2880, 2160), Part(V, 2505, 2160, 360, 11520, 0, 0, 360, 11520)},
     {-9600, 2160}},
    // 512 pixels wide, at 3840: the last frame already stands at the place.
    {"EntryLeftToRight_512Wide",
     {EntryLeftToRight, kEntry, 512, 480, 24},
     33,
     {-7680, 2160},
     {360, 0},
     {3840, 2160},
     {Whole(F, -7680, 2160), Part(V, -8055, 2160, 360, 11520, 0, 0, 360, 11520)},
     {Whole(F, 3840, 2160), Part(V, 3465, 2160, 360, 11520, 0, 0, 360, 11520)},
     {-7680, 2160}},
    // Wider than the screen, at picture_left 0.
    {"EntryLeftToRight_WiderThanScreen",
     {EntryLeftToRight, kEntry, 1280, 480, 24},
     54,
     {-19200, 2160},
     {360, 0},
     {-120, 2160},
     {Whole(F, -19200, 2160), Part(V, -19575, 2160, 360, 11520, 0, 0, 360, 11520)},
     {Whole(F, 0, 2160), Part(V, -375, 2160, 360, 11520, 0, 0, 360, 11520)},
     {-19200, 2160}},
    {"EntryRightToLeft_WiderThanScreen",
     {EntryRightToLeft, kEntry, 1280, 480, 24},
     43,
     {15360, 2160},
     {-360, 0},
     {240, 2160},
     {Whole(F, 15360, 2160), Whole(V, 34560, 2160)},
     {Whole(F, 0, 2160), Whole(V, 19200, 2160)},
     {15360, 2160}},
};

INSTANTIATE_TEST_SUITE_P(Horizontal, SlideFrames, testing::ValuesIn(kFrames), CaseName<FrameCase>);

// In pixels: the picture stands at (192, 144) and covers [192, 832) x [144, 624).
const std::vector<CanvasCase> kCanvas = {
    // The last frame leaves the picture's rightmost 16 columns at the left edge.
    {"ExitRightToLeft",
     {ExitRightToLeft, kExit, 640, 480, 24},
     {Dirt(), Blank({16, 144, 1024, 768}), PictureAt(-624, 144, {0, 144, 16, 624})},
     {Blank()}},
    // The last frame leaves the leftmost 16 columns at the right edge, and the
    // column left of them as the frame before drew it; the closing blank takes both.
    {"ExitLeftToRight",
     {ExitLeftToRight, kExit, 640, 480, 24},
     {Dirt(), Blank({167, 144, 1007, 768}), PictureAt(984, 144, {1007, 144, 1008, 624}),
      PictureAt(1008, 144, {1008, 144, 1024, 624})},
     {Dirt(), Blank({167, 144, 1024, 768}), Blank({999, 0, 1024, 768})}},
    {"EntryRightToLeft",
     {EntryRightToLeft, kEntry, 640, 480, 24},
     {},
     {Dirt(), Blank({832, 144, 1024, 768}), PictureAt(192, 144, {192, 144, 832, 624})}},
    // Column 191 (twips 2865 to 2880) keeps the last frame's pixels.
    {"EntryLeftToRight",
     {EntryLeftToRight, kEntry, 640, 480, 24},
     {},
     {Dirt(), Blank({0, 144, 191, 768}), PictureAt(176, 144, {191, 144, 192, 624}),
      PictureAt(192, 144, {192, 144, 832, 624})}},
    // Column 255 (twips 3825 to 3840) keeps the pixels of the frame before the last.
    {"EntryLeftToRight_512Wide",
     {EntryLeftToRight, kEntry, 512, 480, 24},
     {},
     {Dirt(), Blank({0, 144, 255, 768}), PictureAt(232, 144, {255, 144, 256, 624}),
      PictureAt(256, 144, {256, 144, 768, 624})}},
    // Every strip lies left of the canvas.
    {"EntryLeftToRight_WiderThanScreen",
     {EntryLeftToRight, kEntry, 1280, 480, 24},
     {},
     {Dirt(), PictureAt(0, 144, {0, 144, 1024, 624})}},
    // The blank right of the picture lies beyond the canvas.
    {"EntryRightToLeft_WiderThanScreen",
     {EntryRightToLeft, kEntry, 1280, 480, 24},
     {},
     {Dirt(), PictureAt(0, 144, {0, 144, 1024, 624})}},
};

INSTANTIATE_TEST_SUITE_P(Horizontal, SlideCanvas, testing::ValuesIn(kCanvas), CaseName<CanvasCase>);

// The pace comes from the display alone: one refresh per frame, nothing else
// waits. 35 frames at 60 Hz end at the 35th refresh, ceil(35 x 16666.67 us).
TEST(HorizontalSlides, DefaultSlideLastsThirtyFiveRefreshes) {
  for (TransitionRoutine routine : {ExitRightToLeft, EntryLeftToRight}) {
    ShowFixture f;
    PrepareSlide(f, {routine, routine == ExitRightToLeft, 640, 480, 24});
    const int presents_before = f.screen.presents;
    routine(f.show, f.cycle);
    EXPECT_EQ(f.clock.Now(), 583334);
    EXPECT_EQ(f.screen.presents - presents_before, 35);
  }
}

}  // namespace
}  // namespace lumivel::test
