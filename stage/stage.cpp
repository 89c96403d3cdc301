/*
 * Forwards the stage's draws to whatever output is set, after refusing a holder without a picture.
 */
#include "stage/stage.h"

#include "platform/base/errors.h"

namespace lumivel {

void Stage::DrawPicture(const PictureHolder& from, Float32 x, Float32 y) {
  DrawPicture(from, x, y, from.Width(), from.Height(), 0, 0, from.Width(), from.Height());
}

void Stage::DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                        Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp op) {
  // CanvasOutput dereferences the holder's picture, so an empty holder has to stop here.
  if (!from.Picture()) throw RuntimeError("Image incorrecte");
  output->DrawPicture(from, x, y, w, h, sx, sy, sw, sh, op);
}

void Stage::ClearCanvas() { output->ClearCanvas(); }

}  // namespace lumivel
