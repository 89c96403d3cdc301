#include "transitions/blinds.h"

#include "transitions/wipe_loops.h"

namespace lumivel {

namespace {

constexpr double kStrips = 32.0;
constexpr Int32 kLastStrip = 31;

// The 32 strips of width S = floor(size / 32) change together, one pixel per
// pass, as long as the offset stays at or below nearest(size / 32).
void Blinds(ShowState& show, const PictureHolder& from, WipeAxis axis, RasterOp op) {
  double pitch = 0;
  ForPasses(
      [&] {
        const double size = AlongSize(from, axis);
        pitch = Floor(size / kStrips);
        return PassRange{0, ToInt32(size / kStrips), AlongPixel(show, axis)};
      },
      [&](Int32 d) {
        WipeDraw(show, [&] {
          DrawLine(show, from, axis, Single(Add32(AlongOrigin(show, axis), d)), Single(d), op);
        });
        for (Int32 k = 1; k <= kLastStrip; ++k) {
          WipeDraw(show, [&] {
            const double target = pitch * k + Add32(AlongOrigin(show, axis), d);
            DrawLine(show, from, axis, Single(target), Single(pitch * k + d), op);
          });
        }
        WipeDelay(show);
      });
}

}  // namespace

void ExitBlindsVertical(ShowState& show) {
  Blinds(show, show.ImFond2, WipeAxis::X, RasterOp::SrcErase);
  WipeClearCanvas(show);
}

void EntryBlindsVertical(ShowState& show) {
  Blinds(show, show.ImFond, WipeAxis::X, RasterOp::SrcCopy);
}

void ExitBlindsHorizontal(ShowState& show) {
  Blinds(show, show.ImFond2, WipeAxis::Y, RasterOp::SrcErase);
  WipeClearCanvas(show);
}

void EntryBlindsHorizontal(ShowState& show) {
  Blinds(show, show.ImFond, WipeAxis::Y, RasterOp::SrcCopy);
}

}  // namespace lumivel
