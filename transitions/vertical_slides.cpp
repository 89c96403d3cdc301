#include "transitions/vertical_slides.h"

#include "transitions/loops.h"

namespace lumivel {

namespace {

// Blanks every canvas point at or right of picture_left, from y downwards.
void BlankBelow(Stage& stage, double y) {
  stage.DrawPicture(stage.blank_above_below, Float32(stage.picture_left), Float32(y));
}

// A blank band dy high from picture_left out past the canvas, whose lower edge
// lies one pixel row above y.
void BlankBandAbove(Stage& stage, Int32 y, Int32 dy) {
  const Int32 g = StepPlusOne(stage, stage.twips_per_pixel_y);
  stage.DrawPicture(stage.blank_above_below, Float32(stage.picture_left), Float32(Sub32(y, g)),
                    stage.ScreenWidthTwips(), Float32(dy), 0, 0, stage.ScreenWidthTwips(),
                    Float32(dy));
}

}  // namespace

void ExitBottomToTop(Stage& stage) {
  const Int32 end = ToInt32(-double(stage.on_screen.Height()));
  ForEachFrame(stage, stage.picture_top, end, UpwardStep(stage), [&](Int32 y) {
    stage.DrawPicture(stage.on_screen, Float32(stage.picture_left), Float32(y));
    // One pixel row below the picture stays as the previous frame drew it.
    BlankBelow(stage, double(y) + stage.on_screen.Height() + stage.twips_per_pixel_y);
  });
  stage.DrawPicture(stage.blank_above_below, 0, 0);
}

void ExitTopToBottom(Stage& stage) {
  const Int32 dy = StepHeight(stage);
  ForEachFrame(stage, stage.picture_top, ToInt32(stage.ScreenHeightTwips()), dy, [&](Int32 y) {
    stage.DrawPicture(stage.on_screen, Float32(stage.picture_left), Float32(y));
    BlankBandAbove(stage, y, dy);
  });
  const Int32 g = StepPlusOne(stage, stage.twips_per_pixel_y);
  stage.DrawPicture(stage.blank_above_below, 0, Float32(double(stage.ScreenHeightTwips()) - g));
}

void EntryBottomToTop(Stage& stage) {
  stage.incoming.SetTop(stage.ScreenHeightTwips());
  stage.incoming.SetLeft(Float32(stage.picture_left));
  ForEachFrame(stage, ToInt32(stage.ScreenHeightTwips()), stage.picture_top, UpwardStep(stage),
               [&](Int32 y) {
                 stage.DrawPicture(stage.incoming, Float32(stage.picture_left), Float32(y));
                 BlankBelow(stage, double(y) + stage.incoming.Height());
               });
  stage.DrawPicture(stage.incoming, Float32(stage.picture_left), Float32(stage.picture_top));
  BlankBelow(stage, double(stage.picture_top) + stage.incoming.Height());
}

void EntryTopToBottom(Stage& stage) {
  stage.incoming.SetLeft(Float32(stage.picture_left));
  stage.incoming.SetTop(-stage.incoming.Height());
  const Int32 dy = StepHeight(stage);
  const Int32 start = ToInt32(-double(stage.incoming.Height()));
  ForEachFrame(stage, start, stage.picture_top, dy, [&](Int32 y) {
    stage.DrawPicture(stage.incoming, Float32(stage.picture_left), Float32(y));
    BlankBandAbove(stage, y, dy);
  });
  stage.DrawPicture(stage.incoming, Float32(stage.picture_left), Float32(stage.picture_top));
  BlankBandAbove(stage, stage.picture_top, dy);
}

}  // namespace lumivel
