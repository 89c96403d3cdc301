#pragma once
// Where the stage's draws and pacing steps go. The show's own output draws on
// the canvas and paces with the pacer; another output may stand in front of
// it and pass every step on.

#include "platform/canvas/canvas.h"
#include "platform/base/numbers.h"
#include "platform/time/pacer.h"
#include "platform/pictures/picture.h"

namespace lumivel {

class StageOutput {
 public:
  virtual ~StageOutput() = default;

  // `from` holds a picture.
  virtual void DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                           Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp op) = 0;
  virtual void ClearCanvas() = 0;
  virtual void BeginTransition() = 0;
  virtual void EndFrame() = 0;
  virtual void NominalDraw() = 0;
  virtual void DelayWait(Int16 iterations) = 0;
};

class CanvasOutput final : public StageOutput {
 public:
  CanvasOutput(Canvas& canvas, Pacer& pacer) : canvas_(canvas), pacer_(pacer) {}

  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                   Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp op) override {
    canvas_.DrawPicture(*from.Picture(), x, y, w, h, sx, sy, sw, sh, op);
  }
  void ClearCanvas() override { canvas_.ClearCanvas(); }
  void BeginTransition() override { pacer_.BeginTransition(); }
  void EndFrame() override { pacer_.EndFrame(canvas_); }
  void NominalDraw() override { pacer_.NominalDraw(); }
  void DelayWait(Int16 iterations) override { pacer_.DelayWait(canvas_, iterations); }

 private:
  Canvas& canvas_;
  Pacer& pacer_;
};

}  // namespace lumivel
