/*
 * Uncovers or erases a picture in 32 strips at once, one thin line per strip in each pass. The
 * four routines differ only in the picture holder, axis and raster op they hand to one shared
 * loop. Exits erase the picture on screen and then clear the canvas; entries copy the incoming
 * one.
 */
#include "transitions/blinds.h"

#include "transitions/wipe_loops.h"

namespace lumivel {

namespace {

constexpr double kStrips = 32.0;
constexpr Int32 kLastStrip = 31;

// The 32 strips of width S = floor(size / 32) change together, one pixel per
// pass, as long as the offset stays at or below nearest(size / 32).
void Blinds(Stage& stage, const Cycle& cycle, const PictureHolder& from, WipeAxis axis,
            RasterOp op) {
  // Set by the range callback and read by the passes, so the range must be worked out first.
  double pitch = 0;
  ForPasses(
      [&] {
        const double size = AlongSize(from, axis);
        pitch = Floor(size / kStrips);
        // The pitch is rounded down but the end to nearest: a size of 10230 gives 319.69, so pitch
        // 319 and end 320.
        return PassRange{0, ToInt32(size / kStrips), AlongPixel(cycle, axis)};
      },
      [&](Int32 d) {
        WipeDraw(stage, [&] {
          DrawLine(stage, cycle, from, axis, Float32(Add32(AlongOrigin(cycle, axis), d)),
                   Float32(d), op);
        });
        for (Int32 k = 1; k <= kLastStrip; ++k) {
          WipeDraw(stage, [&] {
            // The target counts from the picture's place on the screen, the source from the
            // picture's own edge.
            const double target = pitch * k + Add32(AlongOrigin(cycle, axis), d);
            DrawLine(stage, cycle, from, axis, Float32(target), Float32(pitch * k + d), op);
          });
        }
        WipeDelay(stage, cycle);
      });
}

}  // namespace

void ExitBlindsVertical(Stage& stage, const Cycle& cycle) {
  Blinds(stage, cycle, stage.on_screen, WipeAxis::X, RasterOp::SrcErase);
  WipeClearCanvas(stage);
}

void EntryBlindsVertical(Stage& stage, const Cycle& cycle) {
  Blinds(stage, cycle, stage.incoming, WipeAxis::X, RasterOp::SrcCopy);
}

void ExitBlindsHorizontal(Stage& stage, const Cycle& cycle) {
  Blinds(stage, cycle, stage.on_screen, WipeAxis::Y, RasterOp::SrcErase);
  WipeClearCanvas(stage);
}

void EntryBlindsHorizontal(Stage& stage, const Cycle& cycle) {
  Blinds(stage, cycle, stage.incoming, WipeAxis::Y, RasterOp::SrcCopy);
}

}  // namespace lumivel
