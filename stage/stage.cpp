#include "stage/stage.h"

#include "platform/errors.h"

namespace lumivel {

namespace {

const Picture& Held(const PictureHolder& holder) {
  if (!holder.Picture()) throw RuntimeError("Image incorrecte");
  return *holder.Picture();
}

}  // namespace

void Stage::DrawPicture(const PictureHolder& from, Single x, Single y) {
  DrawPicture(from, x, y, from.Width(), from.Height(), 0, 0, from.Width(), from.Height());
}

void Stage::DrawPicture(const PictureHolder& from, Single x, Single y, Single w, Single h,
                        Single sx, Single sy, Single sw, Single sh, RasterOp op) {
  const Picture& p = Held(from);
  if (recorder) recorder->Record({ShowEvent::Draw, &from, x, y, w, h, sx, sy, sw, sh, op});
  canvas.DrawPicture(p, x, y, w, h, sx, sy, sw, sh, op);
}

void Stage::ClearCanvas() {
  if (recorder) recorder->Record({ShowEvent::Clear});
  canvas.ClearCanvas();
}

void Stage::EndFrame() {
  if (recorder) recorder->Record({ShowEvent::EndFrame});
  pacer.EndFrame(canvas);
}

void Stage::DelayLoop() {
  if (recorder) recorder->Record({ShowEvent::DelayLoop});
  pacer.DelayLoop(canvas, settings.animation_delay);
}

}  // namespace lumivel
