#include "transitions/wipe_loops.h"

namespace lumivel {

void WipeDelay(ShowState& show) {
  SkipOnError([&] { show.DelayLoop(); });
}

// Clearing the canvas counts as a draw: it changes every pixel of it.
void WipeClearCanvas(ShowState& show) {
  WipeDraw(show, [&] { show.ClearCanvas(); });
}

Single AlongSize(const PictureHolder& from, WipeAxis axis) {
  return axis == WipeAxis::X ? from.Width() : from.Height();
}

Int32 AlongOrigin(const ShowState& show, WipeAxis axis) {
  return axis == WipeAxis::X ? show.ImageLeft : show.ImageTop;
}

Int32 AlongPixel(const ShowState& show, WipeAxis axis) {
  return axis == WipeAxis::X ? show.PixelWidth : show.PixelHeight;
}

void DrawLine(ShowState& show, const PictureHolder& from, WipeAxis axis, Single target,
              Single source, RasterOp op) {
  if (axis == WipeAxis::X) {
    const Single thick = Single(show.PixelWidth);
    const Single h = from.Height();
    show.DrawPicture(from, target, Single(show.ImageTop), thick, h, source, 0, thick, h, op);
  } else {
    const Single thick = Single(show.PixelHeight);
    const Single w = from.Width();
    show.DrawPicture(from, Single(show.ImageLeft), target, w, thick, 0, source, w, thick, op);
  }
}

void CurtainPass(ShowState& show, const PictureHolder& from, WipeAxis axis, Int32 d, RasterOp op) {
  WipeDraw(show, [&] {
    DrawLine(show, from, axis, Single(Add32(AlongOrigin(show, axis), d)), Single(d), op);
  });
  WipeDraw(show, [&] {
    const double size = AlongSize(from, axis);
    const double target = (size + AlongOrigin(show, axis)) - d;
    DrawLine(show, from, axis, Single(target), Single(size - d), op);
  });
  WipeDelay(show);
}

}  // namespace lumivel
