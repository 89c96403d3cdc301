/*
 * Passes the show's draws and pacing steps on to the canvas and the pacer; where a recorder is
 * set, it gets the step first, so a recording keeps the order of the calls.
 */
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
  DrawPicture(from, x, y, from.Width(), from.Height(), 0, 0, from.Width(), from.Height());
}

void ShowState::DrawPicture(const PictureHolder& from, Single x, Single y, Single w, Single h,
                            Single sx, Single sy, Single sw, Single sh, RasterOp op) {
  // Held runs before the recorder, so a draw from a holder without a picture throws and leaves no
  // event behind.
  const Picture& p = Held(from);
  if (recorder) recorder->Record({ShowEvent::Draw, &from, x, y, w, h, sx, sy, sw, sh, op});
  PbImg.DrawPicture(p, x, y, w, h, sx, sy, sw, sh, op);
}

void ShowState::ClearCanvas() {
  if (recorder) recorder->Record({ShowEvent::Clear});
  PbImg.ClearCanvas();
}

void ShowState::EndFrame() {
  if (recorder) recorder->Record({ShowEvent::EndFrame});
  pacer.EndFrame(PbImg);
}

void ShowState::DelayLoop() {
  if (recorder) recorder->Record({ShowEvent::DelayLoop});
  pacer.DelayLoop(PbImg, settings.AnimationDelay);
}

}  // namespace lumivel
