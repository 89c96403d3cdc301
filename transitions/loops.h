#pragma once
// The counted loop of the slides: start, end and step fixed when the loop
// starts, both ends inclusive, one pass per displayed frame.

#include <cstdint>

#include "platform/base/errors.h"
#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

// Runs pass(v) for v = from, from + step, ... while v has not passed to, and
// ends the frame after every pass. The counter is wider than Int32 so that the
// step beyond the end cannot overflow; every value handed to pass is in range.
template <class Pass>
void ForEachFrame(Stage& stage, Int32 from, Int32 to, Int32 step, Pass pass) {
  // A zero step would never reach the end: the stage would hang.
  if (step == 0) throw RuntimeError("Pas d'animation nul");
  for (std::int64_t v = from; step > 0 ? v <= to : v >= to; v += step) {
    pass(static_cast<Int32>(v));
    stage.EndFrame();
  }
}

// step_pixels x one pixel across or down: the move per frame of a rightward or
// downward loop, and the width or height of a blank band.
inline Int32 StepWidth(const Cycle& cycle) {
  return Mul32(cycle.step_pixels, cycle.twips_per_pixel_x);
}
inline Int32 StepHeight(const Cycle& cycle) {
  return Mul32(cycle.step_pixels, cycle.twips_per_pixel_y);
}
// The step of a leftward or upward loop: the sign goes on step_pixels, in 16
// bits, before the product.
inline Int32 LeftwardStep(const Cycle& cycle) {
  return Mul32(Neg16(cycle.step_pixels), cycle.twips_per_pixel_x);
}
inline Int32 UpwardStep(const Cycle& cycle) {
  return Mul32(Neg16(cycle.step_pixels), cycle.twips_per_pixel_y);
}

// (step_pixels + 1) x `pixel`, one step and one pixel more: the offset of a
// blank band that ends one pixel short of the picture.
inline Int32 StepPlusOnePixel(const Cycle& cycle, Int32 pixel) {
  return Mul32(Add16(cycle.step_pixels, 1), pixel);
}

}  // namespace lumivel
