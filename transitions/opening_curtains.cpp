#include "transitions/opening_curtains.h"

#include "transitions/wipe_loops.h"

namespace lumivel {

namespace {

// From the middle outwards, one pixel per pass, from nearest(size / 2) down
// to 0 or just above it.
void OpeningPasses(Stage& stage, const Cycle& cycle, const PictureHolder& from, WipeAxis axis,
                   RasterOp op) {
  ForPasses(
      [&] {
        const Int32 start = ToInt32(double(AlongSize(from, axis)) / 2);
        return PassRange{start, 0, -std::int64_t{AlongPixel(cycle, axis)}};
      },
      [&](Int32 d) { CurtainPass(stage, cycle, from, axis, d, op); });
}

// The whole blank picture squeezed into a band one pixel thick along the
// screen's middle line, from edge to edge of the screen.
void Band(Stage& stage, const Cycle& cycle, WipeAxis axis) {
  WipeDraw(stage, [&] {
    const PictureHolder& blank = stage.blank_beside;
    if (axis == WipeAxis::X) {
      stage.DrawPicture(blank, Float32(double(stage.ScreenWidthTwips()) / 2), 0,
                        Float32(cycle.twips_per_pixel_x), stage.ScreenHeightTwips(), 0, 0,
                        blank.Width(), blank.Height());
    } else {
      stage.DrawPicture(blank, 0, Float32(double(stage.ScreenHeightTwips()) / 2),
                        stage.ScreenWidthTwips(), Float32(cycle.twips_per_pixel_y), 0, 0,
                        blank.Width(), blank.Height());
    }
  });
}

}  // namespace

void ExitCurtainOpeningVertical(Stage& stage, const Cycle& cycle) {
  Band(stage, cycle, WipeAxis::Y);
  OpeningPasses(stage, cycle, stage.on_screen, WipeAxis::Y, RasterOp::SrcErase);
}

void EntryCurtainOpeningVertical(Stage& stage, const Cycle& cycle) {
  OpeningPasses(stage, cycle, stage.incoming, WipeAxis::Y, RasterOp::SrcCopy);
}

void ExitCurtainOpeningHorizontal(Stage& stage, const Cycle& cycle) {
  Band(stage, cycle, WipeAxis::X);
  OpeningPasses(stage, cycle, stage.on_screen, WipeAxis::X, RasterOp::SrcErase);
}

void EntryCurtainOpeningHorizontal(Stage& stage, const Cycle& cycle) {
  OpeningPasses(stage, cycle, stage.incoming, WipeAxis::X, RasterOp::SrcCopy);
}

}  // namespace lumivel
