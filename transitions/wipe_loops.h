#pragma once
// What the wipes (blinds and curtains) share: the counted pass loop, the
// one-pixel line they draw, and their steps in skip-on-error mode.

#include <cstdint>

#include "platform/base/errors.h"
#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

// The direction in which the passes advance: along X they draw columns, along Y rows.
enum class WipeAxis { X, Y };

// Bounds and step of a pass loop, fixed when the loop starts; both ends inclusive.
// The default runs no pass.
struct PassRange {
  std::int64_t from = 0;
  std::int64_t to = -1;
  std::int64_t step = 1;
};

// The pass loop. The bounds are formed in skip-on-error mode: if that fails,
// no pass runs. A step of 0 would never end, so it runs no pass either.
template <class Bounds, class Pass>
void ForPasses(Bounds&& bounds, Pass&& pass) {
  PassRange range;
  SkipOnError([&] { range = bounds(); });
  if (range.step == 0) return;
  for (std::int64_t v = range.from; range.step > 0 ? v <= range.to : v >= range.to;
       v += range.step) {
    pass(static_cast<Int32>(v));  // between two Int32 bounds
  }
}

// One draw of a wipe, in skip-on-error mode. Only a draw that took place
// takes the nominal draw time.
template <class Draw>
void WipeDraw(Stage& stage, Draw&& draw) {
  SkipOnError([&] {
    draw();
    stage.NominalDraw();
  });
}

// The pass's DelayWait of the cycle's animation delay.
void WipeDelay(Stage& stage, const Cycle& cycle);
void WipeClearCanvas(Stage& stage);

// The picture's size along the axis (W or H of its holder, read afresh).
Float32 AlongSize(const PictureHolder& from, WipeAxis axis);
// picture_left or picture_top.
Int32 AlongOrigin(const Cycle& cycle, WipeAxis axis);
// twips_per_pixel_x or twips_per_pixel_y.
Int32 AlongPixel(const Cycle& cycle, WipeAxis axis);

// The line of the picture one pixel thick that starts at `source` along the
// axis, drawn at `target`, across the whole picture, unstretched.
void DrawLine(Stage& stage, const Cycle& cycle, const PictureHolder& from, WipeAxis axis,
              Float32 target, Float32 source, RasterOp op);

// One curtain pass at offset d: the near line (picture_left/Top + d, source d),
// the far line ((size + picture_left/Top) - d, source size - d), then the DelayWait.
void CurtainPass(Stage& stage, const Cycle& cycle, const PictureHolder& from, WipeAxis axis,
                 Int32 d, RasterOp op);

}  // namespace lumivel
