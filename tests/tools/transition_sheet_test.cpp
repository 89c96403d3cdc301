#include "tools/transition_sheet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/picture_fixture.h"
#include "tools/bitmap_font.h"

namespace lumivel::tools {
namespace {

constexpr int kScreenW = 320, kScreenH = 240;

int Red(std::uint32_t p) { return int(p >> 16 & 0xFF); }
int Green(std::uint32_t p) { return int(p >> 8 & 0xFF); }
int Blue(std::uint32_t p) { return int(p & 0xFF); }
bool Warm(std::uint32_t p) { return Red(p) >= Blue(p) + 40; }
bool Cool(std::uint32_t p) { return Blue(p) >= Red(p) + 40; }

struct Census {
  int warm = 0, cool = 0, dark = 0, other = 0;
};

// Black, the background, and what SRCERASE leaves of a picture drawn on
// itself or on the background's middle line: next to nothing.
bool Dark(std::uint32_t p) { return Red(p) <= 8 && Green(p) <= 8 && Blue(p) <= 8; }

// What a frame holds: the warm picture, the cool one, and the dark.
Census Count(const test::RgbImage& frame) {
  Census c;
  for (std::uint32_t p : frame.pixels) {
    if (Dark(p)) {
      ++c.dark;
    } else if (Warm(p)) {
      ++c.warm;
    } else if (Cool(p)) {
      ++c.cool;
    } else {
      ++c.other;
    }
  }
  return c;
}

TEST(TransitionSheet, ThePicturesAreTellableApart) {
  const test::RgbImage warm = WarmPicture(), cool = CoolPicture();
  EXPECT_EQ(Count(warm).warm, warm.width * warm.height);
  EXPECT_EQ(Count(cool).cool, cool.width * cool.height);
  // Both smaller than the screen, so that the background shows around them.
  for (const test::RgbImage* p : {&warm, &cool}) {
    EXPECT_LT(p->width, kScreenW);
    EXPECT_LT(p->height, kScreenH);
  }
  // Shapes in them: more than a plain gradient.
  EXPECT_GT(std::set<std::uint32_t>(warm.pixels.begin(), warm.pixels.end()).size(), 100u);
  EXPECT_GT(std::set<std::uint32_t>(cool.pixels.begin(), cool.pixels.end()).size(), 100u);
}

class EachType : public ::testing::TestWithParam<int> {};

// The middle of the exit shows part of the warm picture and none of the cool
// one; the middle of the entry part of the cool one, and of the warm one at
// most a remnant that the exit left (diagonal right leaves a corner of its
// last frame). A frame from the start or the end of either would show all of
// its picture or nothing.
TEST_P(EachType, IsCaughtInTheMiddleOfItsExitAndOfItsEntry) {
  const int type = GetParam();
  const TransitionFrames frames = CaptureTransition(type, kScreenW, kScreenH);
  EXPECT_EQ(frames.type, type);
  EXPECT_GE(frames.exit_frames, 3);
  EXPECT_GE(frames.entry_frames, 3);
  for (const test::RgbImage* frame : {&frames.exit_middle, &frames.entry_middle}) {
    ASSERT_EQ(frame->width, kScreenW);
    ASSERT_EQ(frame->height, kScreenH);
  }
  const test::RgbImage warm = WarmPicture(), cool = CoolPicture();
  const double warm_area = warm.width * warm.height, cool_area = cool.width * cool.height;

  const Census exit = Count(frames.exit_middle);
  EXPECT_EQ(exit.cool, 0);
  EXPECT_EQ(exit.other, 0);
  EXPECT_GT(exit.warm, 0.25 * warm_area) << "exit: " << exit.warm << " of " << warm_area;
  EXPECT_LT(exit.warm, 0.8 * warm_area) << "exit: " << exit.warm << " of " << warm_area;

  const Census entry = Count(frames.entry_middle);
  EXPECT_LT(entry.warm, exit.warm / 10);
  EXPECT_EQ(entry.other, 0);
  EXPECT_GT(entry.cool, 0.25 * cool_area) << "entry: " << entry.cool << " of " << cool_area;
  EXPECT_LT(entry.cool, 0.8 * cool_area) << "entry: " << entry.cool << " of " << cool_area;
}

INSTANTIATE_TEST_SUITE_P(Types, EachType, ::testing::ValuesIn(SheetTypes()));

TEST(TransitionSheet, LabelsAreTheNumberAndTheNameInTheDialog) {
  EXPECT_EQ(CellLabel(1), "1 Droite à gauche");
  EXPECT_EQ(CellLabel(7), "7 Store vertical");
  EXPECT_EQ(CellLabel(12), "12 Rideau ouvrant horizontal");
  std::set<std::string> labels;
  for (const int type : SheetTypes()) {
    labels.insert(CellLabel(type));
    // The label fits over its cell: both frames and the gap between them.
    EXPECT_LT(TextWidth(CellLabel(type), 2), 2 * kScreenW) << type;
  }
  EXPECT_EQ(labels.size(), std::size_t(kTransitionTypeCount));
  EXPECT_THROW(CellLabel(0), std::out_of_range);
  EXPECT_THROW(CellLabel(kRandomTransition), std::out_of_range);
  EXPECT_THROW(CellLabel(kLastTransitionSetting + 1), std::out_of_range);
}

// Frames of one flat colour each, told apart by type and by exit or entry.
std::uint32_t FlatColour(int type, bool exit) {
  return 0xFF000000u | std::uint32_t(type * 16) << 16 | (exit ? 0x40u : 0xC0u);
}

std::vector<TransitionFrames> FlatFrames(int w, int h) {
  std::vector<TransitionFrames> types;
  for (const int type : SheetTypes())
    types.push_back({type, 5, 5, test::RgbImage(w, h, FlatColour(type, true)),
                     test::RgbImage(w, h, FlatColour(type, false))});
  return types;
}

TEST(TransitionSheet, EachCellHoldsItsTypesFramesWholeWithTheLabelAbove) {
  constexpr int w = 40, h = 30;
  const test::RgbImage sheet = LayOutSheet(FlatFrames(w, h));
  const SheetLayout layout(w, h);
  ASSERT_EQ(sheet.width, layout.Width());
  ASSERT_EQ(sheet.height, layout.Height());
  for (const int type : SheetTypes()) {
    for (const bool exit : {true, false}) {
      const Point at = exit ? layout.ExitFrame(type) : layout.EntryFrame(type);
      ASSERT_GE(at.x, 0);
      ASSERT_GE(at.y, 0);
      ASSERT_LE(at.x + w, sheet.width);
      ASSERT_LE(at.y + h, sheet.height);
      // Whole: nothing drawn later, a label or another cell, lies over it.
      int same = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          same += sheet.Pixel(at.x + x, at.y + y) == FlatColour(type, exit);
      EXPECT_EQ(same, w * h) << type << (exit ? " exit" : " entry");
    }
    // The exit on the left, the entry beside it on the same row.
    EXPECT_GT(layout.EntryFrame(type).x, layout.ExitFrame(type).x + w - 1);
    EXPECT_EQ(layout.EntryFrame(type).y, layout.ExitFrame(type).y);
    // The label between the cell's top and its frames, in ink.
    const Point label = layout.Label(type);
    EXPECT_LE(label.y + TextHeight(2), layout.ExitFrame(type).y);
    test::RgbImage drawn(sheet.width, sheet.height, 0);
    DrawText(drawn, label.x, label.y, CellLabel(type), 2, 0xFFFFFFFFu);
    for (int y = 0; y < sheet.height; ++y)
      for (int x = 0; x < sheet.width; ++x)
        if (drawn.Pixel(x, y) == 0xFFFFFFFFu) {
          ASSERT_EQ(sheet.Pixel(x, y), 0xFFF0F0F0u) << type << " at " << x << "," << y;
        }
  }
  // Types two by two on a row: 1 and 2 side by side, 3 below 1.
  EXPECT_EQ(layout.ExitFrame(1).y, layout.ExitFrame(2).y);
  EXPECT_GT(layout.ExitFrame(2).x, layout.EntryFrame(1).x + w - 1);
  EXPECT_GT(layout.ExitFrame(3).y, layout.ExitFrame(1).y + h - 1);
  EXPECT_EQ(layout.ExitFrame(3).x, layout.ExitFrame(1).x);
}

TEST(TransitionSheet, RefusesASheetWithoutEveryTypeInOrder) {
  std::vector<TransitionFrames> types = FlatFrames(8, 6);
  std::swap(types[3], types[4]);
  EXPECT_THROW(LayOutSheet(types), std::invalid_argument);
  types = FlatFrames(8, 6);
  types.pop_back();
  EXPECT_THROW(LayOutSheet(types), std::invalid_argument);
  types = FlatFrames(8, 6);
  types[5].entry_middle = test::RgbImage(8, 7);
  EXPECT_THROW(LayOutSheet(types), std::invalid_argument);
}

// The program as scripts/transition_sheet.sh runs it: it writes a JPEG that
// the show's own decoder reads, of the sheet's size for a 320 x 240 screen.
TEST(TransitionSheet, TheProgramWritesTheSheet) {
  test::PictureFolder folder;
  const std::string windows_path = folder.Put("sheet.jpg", "");
  const std::string host_path = folder.HostPath("sheet.jpg");
  const std::string command =
      std::string("'") + LUMIVEL_TRANSITION_SHEET + "' '" + host_path + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const PicturePtr sheet = folder.Load(windows_path);
  ASSERT_TRUE(sheet);
  const SheetLayout layout(kScreenW, kScreenH);
  EXPECT_EQ(sheet->WidthPixels(), layout.Width());
  EXPECT_EQ(sheet->HeightPixels(), layout.Height());
}

TEST(TransitionSheet, TheProgramWantsThePathOfThePicture) {
  const std::string command = std::string("'") + LUMIVEL_TRANSITION_SHEET + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace lumivel::tools
