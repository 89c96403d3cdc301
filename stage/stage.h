#pragma once
// The state of one show that the show window and the transitions share: the
// canvas and its picture holders, the show window's module state and the
// values of the current slide cycle. Everything lives here, so two shows can
// run side by side.

#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/time/pacer.h"
#include "platform/pictures/picture.h"
#include "platform/display/screen.h"
#include "stage/stage_output.h"

namespace lumivel {

enum class TransitionType : Int16 {
  None = 0,
  RightToLeft = 1,
  LeftToRight = 2,
  BottomToTop = 3,
  TopToBottom = 4,
  DiagonalLeft = 5,
  DiagonalRight = 6,
  BlindsVertical = 7,
  BlindsHorizontal = 8,
  CurtainClosingVertical = 9,
  CurtainClosingHorizontal = 10,
  CurtainOpeningVertical = 11,
  CurtainOpeningHorizontal = 12,
  Random = 13,
};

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

  std::string program_folder;
  std::vector<std::string> picture_names;  // picture_names[0] is the first name, index 1
  Int16 picture_count = 0;
  Int16 picture_index = 0;
  Int16 current_transition = 0;  // TransitionType::None
  Int32 picture_left = 0;
  Int32 picture_top = 0;

  // Values of one cycle.
  Int32 twips_per_pixel_x = 0;
  Int32 twips_per_pixel_y = 0;
  Int16 step_pixels = 0;
  Int16 step_pixels_plus_one = 0;
  Float32 diagonal_ratio = 0;
  Int16 animation_delay = 0;  // the iterations of a DelayWait, from the settings

  // The screen's size in twips, read afresh at each use.
  Float32 ScreenWidthTwips() const { return screen.WidthTwips(); }
  Float32 ScreenHeightTwips() const { return screen.HeightTwips(); }

  // The slope from (picture_left, picture_top) to the screen's lower-right corner.
  Float32 DiagonalRatioForPlace() const;

  // DrawPicture from a holder; a holder without a picture is a run-time error.
  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y);
  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                   Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp op = RasterOp::SrcCopy);
  void ClearCanvas();

  // Pace: the start of an exit or an entry, the end of a slide's frame, a
  // wipe's draw, a wipe's DelayWait.
  void BeginTransition() { output->BeginTransition(); }
  void EndFrame();
  void NominalDraw() { output->NominalDraw(); }
  void DelayWait();

  // The draws and pacing steps go through output: to the canvas and the
  // pacer, unless another output stands in front of them.
  CanvasOutput canvas_output{canvas, pacer};
  StageOutput* output = &canvas_output;
};

}  // namespace lumivel
