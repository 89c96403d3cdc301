/*
 * Draws the one-pixel lines the wipes are made of, choosing columns or rows by the axis passed in.
 * CurtainPass sets two mirrored lines, one from each end of the picture, and then delays. Each
 * draw and the delay has its own skip-on-error step, so a failed near line does not stop the far
 * line or the delay.
 */
#include "transitions/wipe_loops.h"

namespace lumivel {

void WipeDelay(Stage& stage) {
  SkipOnError([&] { stage.DelayLoop(); });
}

// Clearing the canvas counts as a draw: it changes every pixel of it.
void WipeClearCanvas(Stage& stage) {
  WipeDraw(stage, [&] { stage.ClearCanvas(); });
}

Single AlongSize(const PictureHolder& from, WipeAxis axis) {
  return axis == WipeAxis::X ? from.Width() : from.Height();
}

Int32 AlongOrigin(const Stage& stage, WipeAxis axis) {
  return axis == WipeAxis::X ? stage.picture_left : stage.picture_top;
}

Int32 AlongPixel(const Stage& stage, WipeAxis axis) {
  return axis == WipeAxis::X ? stage.twips_per_pixel_x : stage.twips_per_pixel_y;
}

void DrawLine(Stage& stage, const PictureHolder& from, WipeAxis axis, Single target, Single source,
              RasterOp op) {
  if (axis == WipeAxis::X) {
    const Single thick = Single(stage.twips_per_pixel_x);
    const Single h = from.Height();
    stage.DrawPicture(from, target, Single(stage.picture_top), thick, h, source, 0, thick, h, op);
  } else {
    const Single thick = Single(stage.twips_per_pixel_y);
    const Single w = from.Width();
    stage.DrawPicture(from, Single(stage.picture_left), target, w, thick, 0, source, w, thick, op);
  }
}

void CurtainPass(Stage& stage, const PictureHolder& from, WipeAxis axis, Int32 d, RasterOp op) {
  WipeDraw(stage, [&] {
    DrawLine(stage, from, axis, Single(Add32(AlongOrigin(stage, axis), d)), Single(d), op);
  });
  WipeDraw(stage, [&] {
    const double size = AlongSize(from, axis);
    // With size 3000, origin 600 and d = 15, the near line goes to 615 from source 15 and the far
    // line to 3585 from source 2985. The sum is formed in double, as size may have a fraction.
    const double target = (size + AlongOrigin(stage, axis)) - d;
    DrawLine(stage, from, axis, Single(target), Single(size - d), op);
  });
  WipeDelay(stage);
}

}  // namespace lumivel
