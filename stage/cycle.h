#pragma once
// What a transition's routines read of the slide cycle that runs them: where
// the picture they move stands, how far a slide moves per frame and how long a
// wipe's pass waits. The show makes one per cycle for the picture that leaves
// and one for the picture that comes, and hands it to the routines: the stage
// keeps none.

#include "platform/base/numbers.h"
#include "platform/canvas/geometry.h"

namespace lumivel {

struct Cycle {
  // The picture's place, in twips: where it stands before its exit, or where
  // its entry brings it.
  Int32 picture_left = 0;
  Int32 picture_top = 0;
  Int32 twips_per_pixel_x = kTwipsPerPixel;
  Int32 twips_per_pixel_y = kTwipsPerPixel;
  Int16 step_pixels = 1;       // a slide's move per frame
  Float32 diagonal_ratio = 0;  // the slope from the place to the screen's lower-right corner
  Int16 animation_delay = 0;   // the iterations of a wipe pass's DelayWait
  bool operator==(const Cycle&) const = default;
};

// `pace` put at (left, top) on a screen of screen_w x screen_h twips, its
// diagonal ratio that of the place.
Cycle PlacedAt(Cycle pace, Int32 left, Int32 top, Float32 screen_w_twips, Float32 screen_h_twips);

}  // namespace lumivel
