#include "show/show_state.h"

#include "platform/errors.h"

namespace lumivel {

namespace {

const Picture& Held(const PictureHolder& holder) {
  if (!holder.Picture()) throw RuntimeError("Image incorrecte");
  return *holder.Picture();
}

}  // namespace

void ShowState::DrawPicture(const PictureHolder& from, Single x, Single y) {
  PbImg.DrawPicture(Held(from), x, y);
}

void ShowState::DrawPicture(const PictureHolder& from, Single x, Single y, Single w, Single h,
                            Single sx, Single sy, Single sw, Single sh, RasterOp op) {
  PbImg.DrawPicture(Held(from), x, y, w, h, sx, sy, sw, sh, op);
}

}  // namespace lumivel
