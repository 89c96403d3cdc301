// Types 3 BottomToTop and 4 TopToBottom on a 1024 x 768 screen (15360 x 11520
// twips); unless a case says otherwise a 640 x 480 picture at (2880, 2160).
// step_pixels 24: Dy = 360, (step_pixels + 1) x 15 = 375; step_pixels 28: 420 and 435.

#include "transitions/vertical_slides.h"

#include "tests/transitions/slide_fixture.h"

namespace lumivel::test {
namespace {

constexpr Holder F = Holder::incoming, F2 = Holder::on_screen, V2 = Holder::blank_above_below;

ExpectedDraw Band(double y, double dy) { return Part(V2, 2880, y, 15360, dy, 0, 0, 15360, dy); }

const std::vector<FrameCase> kFrames = {
    {"ExitBottomToTop_Step24",
     {ExitBottomToTop, kExit, 640, 480, 24},
     27,
     {2880, 2160},
     {0, -360},
     {2880, -7200},
     {Whole(F2, 2880, 2160), Whole(V2, 2880, 9375)},
     {Whole(V2, 0, 0)},
     {15360, 11520}},
    {"ExitBottomToTop_Step28",
     {ExitBottomToTop, kExit, 640, 480, 28},
     23,
     {2880, 2160},
     {0, -420},
     {2880, -7080},
     {Whole(F2, 2880, 2160), Whole(V2, 2880, 9375)},
     {Whole(V2, 0, 0)},
     {15360, 11520}},
    {"ExitTopToBottom_Step24",
     {ExitTopToBottom, kExit, 640, 480, 24},
     27,
     {2880, 2160},
     {0, 360},
     {2880, 11520},
     {Whole(F2, 2880, 2160), Band(1785, 360)},
     {Whole(V2, 0, 11145)},
     {15360, 11520}},
    {"ExitTopToBottom_Step28",
     {ExitTopToBottom, kExit, 640, 480, 28},
     23,
     {2880, 2160},
     {0, 420},
     {2880, 11400},
     {Whole(F2, 2880, 2160), Band(1725, 420)},
     {Whole(V2, 0, 11085)},
     {15360, 11520}},
    // The last frame is already at the place; the closing steps draw it once more.
    {"EntryBottomToTop_Step24",
     {EntryBottomToTop, kEntry, 640, 480, 24},
     27,
     {2880, 11520},
     {0, -360},
     {2880, 2160},
     {Whole(F, 2880, 11520), Whole(V2, 2880, 18720)},
     {Whole(F, 2880, 2160), Whole(V2, 2880, 9360)},
     {2880, 11520}},
    {"EntryBottomToTop_Step28",
     {EntryBottomToTop, kEntry, 640, 480, 28},
     23,
     {2880, 11520},
     {0, -420},
     {2880, 2280},
     {Whole(F, 2880, 11520), Whole(V2, 2880, 18720)},
     {Whole(F, 2880, 2160), Whole(V2, 2880, 9360)},
     {2880, 11520}},
    {"EntryTopToBottom_Step24",
     {EntryTopToBottom, kEntry, 640, 480, 24},
     27,
     {2880, -7200},
     {0, 360},
     {2880, 2160},
     {Whole(F, 2880, -7200), Band(-7575, 360)},
     {Whole(F, 2880, 2160), Band(1785, 360)},
     {2880, -7200}},
    {"EntryTopToBottom_Step28",
     {EntryTopToBottom, kEntry, 640, 480, 28},
     23,
     {2880, -7200},
     {0, 420},
     {2880, 2040},
     {Whole(F, 2880, -7200), Band(-7635, 420)},
     {Whole(F, 2880, 2160), Band(1725, 420)},
     {2880, -7200}},
    // Taller than the screen, at picture_top 0.
    {"EntryBottomToTop_TallerThanScreen",
     {EntryBottomToTop, kEntry, 640, 1024, 24},
     33,
     {2880, 11520},
     {0, -360},
     {2880, 0},
     {Whole(F, 2880, 11520), Whole(V2, 2880, 26880)},
     {Whole(F, 2880, 0), Whole(V2, 2880, 15360)},
     {2880, 11520}},
};

INSTANTIATE_TEST_SUITE_P(Vertical, SlideFrames, testing::ValuesIn(kFrames), CaseName<FrameCase>);

// In pixels: the picture stands at (192, 144) and covers [192, 832) x [144, 624);
// nothing but the closing draws of the exits touches the columns left of 192.
const std::vector<CanvasCase> kCanvas = {
    // The last frame leaves the picture's lowest 8 rows at the top, and the row
    // below them as the frame before drew it.
    {"ExitBottomToTop_Step28",
     {ExitBottomToTop, kExit, 640, 480, 28},
     {Dirt(), Blank({192, 9, 1024, 768}), PictureAt(192, -444, {192, 8, 832, 9}),
      PictureAt(192, -472, {192, 0, 832, 8})},
     {Blank()}},
    // The last frame leaves the top 8 rows at the bottom edge and the row above
    // them; the closing blank from row 739 (twips 11085) takes both.
    {"ExitTopToBottom_Step28",
     {ExitTopToBottom, kExit, 640, 480, 28},
     {Dirt(), Blank({192, 115, 1024, 759}), PictureAt(192, 732, {192, 759, 832, 760}),
      PictureAt(192, 760, {192, 760, 832, 768})},
     {Dirt(), Blank({192, 115, 1024, 768}), Blank({0, 739, 1024, 768})}},
    // The last frame stops 8 rows low; the closing blank below removes them.
    {"EntryBottomToTop_Step28",
     {EntryBottomToTop, kEntry, 640, 480, 28},
     {},
     {Dirt(), Blank({192, 624, 1024, 768}), PictureAt(192, 144, {192, 144, 832, 624})}},
    // Row 143 (twips 2145 to 2160) keeps the last frame's pixels.
    {"EntryTopToBottom_Step28",
     {EntryTopToBottom, kEntry, 640, 480, 28},
     {},
     {Dirt(), Blank({192, 0, 1024, 143}), PictureAt(192, 136, {192, 143, 832, 144}),
      PictureAt(192, 144, {192, 144, 832, 624})}},
    // Whatever the step: here the last frame stands at the place, so row 143
    // keeps the frame before it.
    {"EntryTopToBottom_Step24",
     {EntryTopToBottom, kEntry, 640, 480, 24},
     {},
     {Dirt(), Blank({192, 0, 1024, 143}), PictureAt(192, 120, {192, 143, 832, 144}),
      PictureAt(192, 144, {192, 144, 832, 624})}},
    // The blanks below lie wholly outside the canvas.
    {"EntryBottomToTop_TallerThanScreen",
     {EntryBottomToTop, kEntry, 640, 1024, 24},
     {},
     {Dirt(), PictureAt(192, 0, {192, 0, 832, 768})}},
};

INSTANTIATE_TEST_SUITE_P(Vertical, SlideCanvas, testing::ValuesIn(kCanvas), CaseName<CanvasCase>);

}  // namespace
}  // namespace lumivel::test
