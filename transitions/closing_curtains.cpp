#include "transitions/closing_curtains.h"

#include "transitions/wipe_loops.h"

namespace lumivel {

namespace {

constexpr Int32 kClosingMarginPixels = 10;

// From both edges towards the middle, one pixel per pass, as long as the
// offset stays at or below nearest(size / 2).
void ClosingPasses(ShowState& show, const PictureHolder& from, WipeAxis axis, RasterOp op) {
  ForPasses(
      [&] {
        return PassRange{0, ToInt32(double(AlongSize(from, axis)) / 2), AlongPixel(show, axis)};
      },
      [&](Int32 d) { CurtainPass(show, from, axis, d, op); });
}

// The blank picture from 10 pixels before the screen's middle line onwards
// covers the line where the curtains met, drawn twice or not.
void ClosingDraw(ShowState& show, WipeAxis axis) {
  WipeDraw(show, [&] {
    const double screen = axis == WipeAxis::X ? show.SW() : show.SH();
    const Single line = Single(screen / 2 - Mul32(kClosingMarginPixels, AlongPixel(show, axis)));
    if (axis == WipeAxis::X) {
      show.DrawPicture(show.ImVide, line, 0);
    } else {
      show.DrawPicture(show.ImVide, 0, line);
    }
  });
}

}  // namespace

void ExitCurtainClosingVertical(ShowState& show) {
  ClosingPasses(show, show.ImFond2, WipeAxis::Y, RasterOp::SrcErase);
  ClosingDraw(show, WipeAxis::Y);
}

void EntryCurtainClosingVertical(ShowState& show) {
  ClosingPasses(show, show.ImFond, WipeAxis::Y, RasterOp::SrcCopy);
}

void ExitCurtainClosingHorizontal(ShowState& show) {
  ClosingPasses(show, show.ImFond2, WipeAxis::X, RasterOp::SrcErase);
  ClosingDraw(show, WipeAxis::X);
}

void EntryCurtainClosingHorizontal(ShowState& show) {
  ClosingPasses(show, show.ImFond, WipeAxis::X, RasterOp::SrcCopy);
}

}  // namespace lumivel
