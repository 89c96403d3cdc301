#include "transitions/closing_curtains.h"

#include "transitions/wipe_loops.h"

namespace lumivel {

namespace {

constexpr Int32 kClosingMarginPixels = 10;

// From both edges towards the middle, one pixel per pass, as long as the
// offset stays at or below nearest(size / 2).
void ClosingPasses(Stage& stage, const Cycle& cycle, const PictureHolder& from, WipeAxis axis,
                   RasterOp op) {
  ForPasses(
      [&] {
        return PassRange{0, ToInt32(double(AlongSize(from, axis)) / 2), AlongPixel(cycle, axis)};
      },
      [&](Int32 d) { CurtainPass(stage, cycle, from, axis, d, op); });
}

// The blank picture from 10 pixels before the screen's middle line onwards
// covers the line where the curtains met, drawn twice or not.
void ClosingDraw(Stage& stage, const Cycle& cycle, WipeAxis axis) {
  WipeDraw(stage, [&] {
    const double screen =
        axis == WipeAxis::X ? stage.ScreenWidthTwips() : stage.ScreenHeightTwips();
    const Float32 line = Float32(screen / 2 - Mul32(kClosingMarginPixels, AlongPixel(cycle, axis)));
    if (axis == WipeAxis::X) {
      stage.DrawPicture(stage.blank_beside, line, 0);
    } else {
      stage.DrawPicture(stage.blank_beside, 0, line);
    }
  });
}

}  // namespace

void ExitCurtainClosingVertical(Stage& stage, const Cycle& cycle) {
  ClosingPasses(stage, cycle, stage.on_screen, WipeAxis::Y, RasterOp::SrcErase);
  ClosingDraw(stage, cycle, WipeAxis::Y);
}

void EntryCurtainClosingVertical(Stage& stage, const Cycle& cycle) {
  ClosingPasses(stage, cycle, stage.incoming, WipeAxis::Y, RasterOp::SrcCopy);
}

void ExitCurtainClosingHorizontal(Stage& stage, const Cycle& cycle) {
  ClosingPasses(stage, cycle, stage.on_screen, WipeAxis::X, RasterOp::SrcErase);
  ClosingDraw(stage, cycle, WipeAxis::X);
}

void EntryCurtainClosingHorizontal(Stage& stage, const Cycle& cycle) {
  ClosingPasses(stage, cycle, stage.incoming, WipeAxis::X, RasterOp::SrcCopy);
}

}  // namespace lumivel
