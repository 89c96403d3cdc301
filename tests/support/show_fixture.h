#pragma once
// A show on the headless backend without start-up: a screen, a virtual clock,
// the canvas at the screen's size, the cycle a transition runs with, and
// pictures whose every pixel tells where it came from. Transitions are run on
// it directly.

#include <cstdint>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "stage/cycle.h"
#include "stage/stage.h"
#include "tests/support/show_watch_fixture.h"

namespace lumivel::test {

// A picture whose pixel (x, y) is PatternPixel(seed, x, y); never the
// background colour and never black.
PicturePtr PatternPicture(int width_px, int height_px, std::uint32_t seed);
std::uint32_t PatternPixel(std::uint32_t seed, int x, int y);

struct ShowFixture {
  explicit ShowFixture(int screen_w_px = 1024, int screen_h_px = 768, double hz = 60);
  // The show on another screen, at its size, and on `paced_by` where given
  // instead of the virtual clock.
  explicit ShowFixture(Screen& presents_on, Clock* paced_by = nullptr);

  // The cycle's pace as the slide cycle forms it for this animation_delay,
  // and the blank pictures.
  void SetCycleValues(Int16 animation_delay = 10000);
  // Puts the outgoing picture on screen at (left, top) as a previous entry
  // left it; the cycle is then its exit's.
  void PutOnScreen(PicturePtr picture, Int32 left_twips, Int32 top_twips);
  // Gives the incoming picture to incoming; the cycle is then its entry's,
  // placed as the slide cycle places it.
  void Incoming(PicturePtr picture);

  headless::VirtualClock clock;
  headless::HeadlessScreen screen;
  Stage show;
  Cycle cycle;
  RecordingShow recording{show.canvas_output};  // the show's output from the start
};

}  // namespace lumivel::test
