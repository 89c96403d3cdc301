#include "transitions/opening_curtains.h"

#include "transitions/wipe_loops.h"

namespace lumivel {

namespace {

// From the middle outwards, one pixel per pass, from nearest(size / 2) down
// to 0 or just above it.
void OpeningPasses(ShowState& show, const PictureHolder& from, WipeAxis axis, RasterOp op) {
  ForPasses(
      [&] {
        const Int32 start = ToInt32(double(AlongSize(from, axis)) / 2);
        return PassRange{start, 0, -std::int64_t{AlongPixel(show, axis)}};
      },
      [&](Int32 d) { CurtainPass(show, from, axis, d, op); });
}

// The whole blank picture squeezed into a band one pixel thick along the
// screen's middle line, from edge to edge of the screen.
void Band(ShowState& show, WipeAxis axis) {
  WipeDraw(show, [&] {
    const PictureHolder& blank = show.ImVide;
    if (axis == WipeAxis::X) {
      show.DrawPicture(blank, Single(double(show.SW()) / 2), 0, Single(show.PixelWidth), show.SH(),
                       0, 0, blank.Width(), blank.Height());
    } else {
      show.DrawPicture(blank, 0, Single(double(show.SH()) / 2), show.SW(), Single(show.PixelHeight),
                       0, 0, blank.Width(), blank.Height());
    }
  });
}

}  // namespace

void ExitCurtainOpeningVertical(ShowState& show) {
  Band(show, WipeAxis::Y);
  OpeningPasses(show, show.ImFond2, WipeAxis::Y, RasterOp::SrcErase);
}

void EntryCurtainOpeningVertical(ShowState& show) {
  OpeningPasses(show, show.ImFond, WipeAxis::Y, RasterOp::SrcCopy);
}

void ExitCurtainOpeningHorizontal(ShowState& show) {
  Band(show, WipeAxis::X);
  OpeningPasses(show, show.ImFond2, WipeAxis::X, RasterOp::SrcErase);
}

void EntryCurtainOpeningHorizontal(ShowState& show) {
  OpeningPasses(show, show.ImFond, WipeAxis::X, RasterOp::SrcCopy);
}

}  // namespace lumivel
