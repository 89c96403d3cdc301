/*
 * Draws the one-pixel lines from which wipes build up or cover a picture. The axis helpers pick
 * the horizontal or vertical value, so CurtainPass serves both directions with the same
 * arithmetic.
 */
#include "transitions/wipe_loops.h"

namespace lumivel {

void WipeDelay(Stage& stage, const Cycle& cycle) {
  // Guarded apart from the draws, so a pass still waits when its lines failed.
  SkipOnError([&] { stage.DelayWait(cycle.animation_delay); });
}

// Clearing the canvas counts as a draw: it changes every pixel of it.
void WipeClearCanvas(Stage& stage) {
  WipeDraw(stage, [&] { stage.ClearCanvas(); });
}

Float32 AlongSize(const PictureHolder& from, WipeAxis axis) {
  return axis == WipeAxis::X ? from.Width() : from.Height();
}

Int32 AlongOrigin(const Cycle& cycle, WipeAxis axis) {
  return axis == WipeAxis::X ? cycle.picture_left : cycle.picture_top;
}

Int32 AlongPixel(const Cycle& cycle, WipeAxis axis) {
  return axis == WipeAxis::X ? cycle.twips_per_pixel_x : cycle.twips_per_pixel_y;
}

void DrawLine(Stage& stage, const Cycle& cycle, const PictureHolder& from, WipeAxis axis,
              Float32 target, Float32 source, RasterOp op) {
  // Source and target share one size, and the line spans the picture's full extent across the
  // axis.
  if (axis == WipeAxis::X) {
    const Float32 thick = Float32(cycle.twips_per_pixel_x);
    const Float32 h = from.Height();
    stage.DrawPicture(from, target, Float32(cycle.picture_top), thick, h, source, 0, thick, h, op);
  } else {
    const Float32 thick = Float32(cycle.twips_per_pixel_y);
    const Float32 w = from.Width();
    stage.DrawPicture(from, Float32(cycle.picture_left), target, w, thick, 0, source, w, thick, op);
  }
}

void CurtainPass(Stage& stage, const Cycle& cycle, const PictureHolder& from, WipeAxis axis,
                 Int32 d, RasterOp op) {
  WipeDraw(stage, [&] {
    DrawLine(stage, cycle, from, axis, Float32(Add32(AlongOrigin(cycle, axis), d)), Float32(d), op);
  });
  // Mirrors the near line in its own guard, so either can fail alone. With size 3000, origin 600
  // and d 15, the near line goes to 615 from source 15, the far one to 3585 from 2985.
  WipeDraw(stage, [&] {
    const double size = AlongSize(from, axis);
    const double target = (size + AlongOrigin(cycle, axis)) - d;
    DrawLine(stage, cycle, from, axis, Float32(target), Float32(size - d), op);
  });
  WipeDelay(stage, cycle);
}

}  // namespace lumivel
