// What the transitions read of a picture larger than the screen, placed at the
// top-left corner: the entry what ends up on screen (a slide from the left or
// from above brings the far side in first), the exit more only where it moves
// the picture on: a leftward slide the columns to the right in the screen's
// rows, an upward one the rows below in its columns, a wipe nothing.

#include "transitions/reads.h"

#include <gtest/gtest.h>

#include "transitions/transition_table.h"

namespace lumivel {
namespace {

// A picture of w x h pixels at (left, top) twips on a screen_w x screen_h
// screen, with a cycle's step as the show forms it.
Placement At(int w, int h, Int32 left, Int32 top, int screen_w, int screen_h, Int16 step) {
  Cycle pace;
  pace.step_pixels = step;
  return {w, h, screen_w, screen_h,
          PlacedAt(pace, left, top, Float32(screen_w) * 15, Float32(screen_h) * 15)};
}

TEST(TransitionReads, OfAPictureLargerThanTheScreen) {
  const Placement at = At(6000, 4000, 0, 0, 1920, 1080, 24);
  const PixelRect visible{0, 0, 1920, 1080};
  const PixelRect rows{0, 0, 6000, 1080};
  const PixelRect columns{0, 0, 1920, 4000};
  const PixelRect whole{0, 0, 6000, 4000};
  const struct {
    Int16 type;
    PixelRect entry, exit;
  } cases[] = {
      {1, visible, rows},
      {2, rows, visible},
      {3, visible, columns},
      {4, columns, visible},
      {5, visible, whole},
      {6, whole, visible},
      {7, visible, visible},
      {8, visible, visible},
      {9, visible, visible},
      {10, visible, visible},
      {11, visible, visible},
      {12, visible, visible},
      {kRandomTransition, whole, whole},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryReads(c.type, at), c.entry) << "type " << c.type;
    EXPECT_EQ(ExitReads(c.type, at), c.exit) << "type " << c.type;
  }
}

// Centred on an axis where it fits, the picture is read whole along it; a
// type without routines reads it all.
TEST(TransitionReads, CentredWhereItFitsAndWholeWithoutRoutines) {
  const Placement wide = At(4000, 800, 0, 2100, 1920, 1080, 24);  // 800 rows centred: 140 px down
  EXPECT_EQ(EntryReads(7, wide), (PixelRect{0, 0, 1920, 800}));
  EXPECT_EQ(ExitReads(1, wide), (PixelRect{0, 0, 4000, 800}));
  for (const Int16 none : {kNoTransition, Int16(kLastTransitionSetting + 1), Int16(-1)}) {
    EXPECT_EQ(EntryReads(none, wide), (PixelRect{0, 0, 4000, 800}));
    EXPECT_EQ(ExitReads(none, wide), (PixelRect{0, 0, 4000, 800}));
  }
}

// The cached answers are those of the placement asked, in whatever order the
// placements come, and Random's are those of every type together.
TEST(TransitionReads, CachedAnswersFollowThePlacement) {
  const Placement top_left = At(6000, 4000, 0, 0, 1920, 1080, 24);
  const Placement centred = At(4000, 800, 0, 2100, 1920, 1080, 24);
  const Placement smaller_screen = At(6000, 4000, 0, 0, 1280, 720, 24);
  ReadsCache cache;
  for (int round = 0; round < 2; ++round) {
    for (const Placement& at : {top_left, centred, smaller_screen}) {
      for (const Int16 type : {Int16(1), Int16(3), Int16(7), kRandomTransition, Int16(20)}) {
        EXPECT_EQ(cache.Entry(type, at), EntryReads(type, at)) << "type " << type;
        EXPECT_EQ(cache.Exit(type, at), ExitReads(type, at)) << "type " << type;
      }
    }
  }
  EXPECT_EQ(cache.Entry(kRandomTransition, top_left), (PixelRect{0, 0, 6000, 4000}));
  EXPECT_EQ(cache.Exit(kRandomTransition, smaller_screen), (PixelRect{0, 0, 6000, 4000}));
}

}  // namespace
}  // namespace lumivel
