#pragma once
// The slides checked against worked examples: the frames a routine draws, read
// from the recorded draw list, and the canvas it leaves, pixel by pixel. Every
// family file gives tables of cases; the checks live in slides_test.cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/show_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel::test {

// What the canvas showed before the routine: neither a pattern pixel nor the
// background colour, so every pixel a routine touches is told apart.
inline constexpr std::uint32_t kDirt = 0xFF000000u;
inline constexpr std::uint32_t kMovingSeed = 11;
inline constexpr std::uint32_t kOtherSeed = 29;

inline constexpr bool kExit = true;
inline constexpr bool kEntry = false;

// The picture a routine moves and the speed of the cycle. An exit finds the
// picture in on_screen at its centred place on a dirty canvas and the next
// picture parked in incoming, and runs with the cycle of that place; an entry
// finds it in incoming, placed by the cycle.
struct Slide {
  TransitionRoutine routine;
  bool exit;
  int width_px, height_px;
  Int16 step_pixels;
};

enum class Holder { incoming, on_screen, blank_beside, blank_above_below };

// One expected draw, in twips. A negative w stands for the holder's whole
// picture at its own size, the short form of DrawPicture.
struct ExpectedDraw {
  Holder from;
  double x, y;
  double w = -1, h = -1, sx = 0, sy = 0, sw = -1, sh = -1;
};

inline ExpectedDraw Whole(Holder from, double x, double y) { return {from, x, y}; }
inline ExpectedDraw Part(Holder from, double x, double y, double w, double h, double sx, double sy,
                         double sw, double sh) {
  return {from, x, y, w, h, sx, sy, sw, sh};
}

struct Twips {
  Int32 x, y;
};

struct FrameCase {
  std::string name;
  Slide slide;
  int frames;
  Twips first, step, last;  // frame i draws the moving picture at first + i * step
  std::vector<ExpectedDraw> first_frame;
  std::vector<ExpectedDraw> closing;  // the draws after the last frame
  Twips holder_after;                 // where incoming rests when the routine returns
};

enum class Content { Unchecked, Dirt, Blank, Picture };

// Canvas pixels [x0, x1) x [y0, y1) and what they show. For Picture, (ox, oy)
// is the canvas pixel under the moving picture's top-left pixel.
struct Layer {
  Content what;
  PixelRect rect;
  int ox = 0, oy = 0;
};

inline constexpr PixelRect kWholeCanvas{0, 0, 1024, 768};
inline Layer Unchecked(PixelRect r = kWholeCanvas) { return {Content::Unchecked, r}; }
inline Layer Dirt(PixelRect r = kWholeCanvas) { return {Content::Dirt, r}; }
inline Layer Blank(PixelRect r = kWholeCanvas) { return {Content::Blank, r}; }
inline Layer PictureAt(int ox, int oy, PixelRect r) { return {Content::Picture, r, ox, oy}; }

struct CanvasCase {
  std::string name;
  Slide slide;
  std::vector<Layer> at_last_frame;  // later layers cover earlier ones; empty: not looked at
  std::vector<Layer> at_end;
};

inline void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.name; }

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class SlideFrames : public testing::TestWithParam<FrameCase> {};
class SlideCanvas : public testing::TestWithParam<CanvasCase> {};

// Sets up the fixture as the slide cycle leaves things before the routine.
void PrepareSlide(ShowFixture& f, const Slide& slide);

}  // namespace lumivel::test
