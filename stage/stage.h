#pragma once
// What one show draws with, shared by the show window and the transitions: the
// screen, the canvas and its picture holders, and the pacer. Nothing of a show
// lives outside its stage, so that two shows can run side by side.

#include "platform/canvas/canvas.h"
#include "platform/display/screen.h"
#include "platform/pictures/picture.h"
#include "platform/time/pacer.h"
#include "stage/stage_output.h"

namespace lumivel {

struct Stage {
  Stage(Screen& screen, Clock& clock) : screen(screen), pacer(clock, screen), canvas(&screen) {}
  Stage(const Stage&) = delete;  // output points into the stage
  Stage& operator=(const Stage&) = delete;

  Screen& screen;
  Pacer pacer;

  Canvas canvas;
  PictureHolder incoming;           // the incoming picture
  PictureHolder on_screen;          // the picture on screen
  PictureHolder blank_beside;       // the blank picture
  PictureHolder blank_above_below;  // the blank picture, for the blanks above and below

  // The screen's size in twips, read afresh at each use.
  Float32 ScreenWidthTwips() const { return screen.WidthTwips(); }
  Float32 ScreenHeightTwips() const { return screen.HeightTwips(); }

  // DrawPicture from a holder; a holder without a picture is a run-time error.
  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y);
  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                   Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp op = RasterOp::SrcCopy);
  void ClearCanvas();

  // Pace: the start of an exit or an entry, the end of a slide's frame, a
  // wipe's draw, a wipe's DelayWait of `iterations`.
  void BeginTransition() { output->BeginTransition(); }
  void EndFrame() { output->EndFrame(); }
  void NominalDraw() { output->NominalDraw(); }
  void DelayWait(Int16 iterations) { output->DelayWait(iterations); }

  // The draws and pacing steps go through output: to the canvas and the
  // pacer, unless another output stands in front of them.
  CanvasOutput canvas_output{canvas, pacer};
  StageOutput* output = &canvas_output;
};

}  // namespace lumivel
