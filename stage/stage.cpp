#include "stage/stage.h"

#include "platform/base/errors.h"

namespace lumivel {

Single Stage::DiagonalRatioForPlace() const {
  return Single((double(ScreenWidthTwips()) - picture_left) /
                (double(ScreenHeightTwips()) - picture_top));
}

void Stage::DrawPicture(const PictureHolder& from, Single x, Single y) {
  DrawPicture(from, x, y, from.Width(), from.Height(), 0, 0, from.Width(), from.Height());
}

void Stage::DrawPicture(const PictureHolder& from, Single x, Single y, Single w, Single h,
                        Single sx, Single sy, Single sw, Single sh, RasterOp op) {
  if (!from.Picture()) throw RuntimeError("Image incorrecte");
  output->DrawPicture(from, x, y, w, h, sx, sy, sw, sh, op);
}

void Stage::ClearCanvas() { output->ClearCanvas(); }

void Stage::EndFrame() { output->EndFrame(); }

void Stage::DelayLoop() { output->DelayLoop(animation_delay); }

}  // namespace lumivel
