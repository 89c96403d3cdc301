/*
 * Slides a picture vertically, off the canvas or into its place, one frame at a time. Each routine
 * gives ForEachFrame a start, an end and a step in twips; the callback draws the picture at y,
 * then blanks canvas on the side it is moving away from. Upward slides blank from below the
 * picture on down, downward ones a band one step high above it. Closing draws after the loop set
 * the final state.
 */
#include "transitions/vertical_slides.h"

#include "transitions/loops.h"

namespace lumivel {

namespace {

// Blanks every canvas point at or right of picture_left, from y downwards.
void BlankBelow(Stage& stage, const Cycle& cycle, double y) {
  stage.DrawPicture(stage.blank_above_below, Float32(cycle.picture_left), Float32(y));
}

// A blank band dy high from picture_left out past the canvas, whose lower edge
// lies one pixel row above y.
void BlankBandAbove(Stage& stage, const Cycle& cycle, Int32 y, Int32 dy) {
  // g is the step plus one pixel: with dy 150, a pixel of 15 and y 1000, the band covers 835 to
  // 985.
  const Int32 g = StepPlusOnePixel(cycle, cycle.twips_per_pixel_y);
  stage.DrawPicture(stage.blank_above_below, Float32(cycle.picture_left), Float32(Sub32(y, g)),
                    stage.ScreenWidthTwips(), Float32(dy), 0, 0, stage.ScreenWidthTwips(),
                    Float32(dy));
}

}  // namespace

void ExitBottomToTop(Stage& stage, const Cycle& cycle) {
  // At minus its own height the picture lies wholly above the canvas.
  const Int32 end = ToInt32(-double(stage.on_screen.Height()));
  ForEachFrame(stage, cycle.picture_top, end, UpwardStep(cycle), [&](Int32 y) {
    stage.DrawPicture(stage.on_screen, Float32(cycle.picture_left), Float32(y));
    // One pixel row below the picture stays as the previous frame drew it.
    BlankBelow(stage, cycle, double(y) + stage.on_screen.Height() + cycle.twips_per_pixel_y);
  });
  // Starts at the canvas origin, so the pixel row the loop leaves under the picture goes too.
  stage.DrawPicture(stage.blank_above_below, 0, 0);
}

void ExitTopToBottom(Stage& stage, const Cycle& cycle) {
  const Int32 dy = StepHeight(cycle);
  ForEachFrame(stage, cycle.picture_top, ToInt32(stage.ScreenHeightTwips()), dy, [&](Int32 y) {
    stage.DrawPicture(stage.on_screen, Float32(cycle.picture_left), Float32(y));
    BlankBandAbove(stage, cycle, y, dy);
  });
  // The bands stop short of y, so the strip at the bottom edge is blanked separately, from the
  // canvas's left edge.
  const Int32 g = StepPlusOnePixel(cycle, cycle.twips_per_pixel_y);
  stage.DrawPicture(stage.blank_above_below, 0, Float32(double(stage.ScreenHeightTwips()) - g));
}

void EntryBottomToTop(Stage& stage, const Cycle& cycle) {
  stage.incoming.SetTop(stage.ScreenHeightTwips());
  stage.incoming.SetLeft(Float32(cycle.picture_left));
  ForEachFrame(stage, ToInt32(stage.ScreenHeightTwips()), cycle.picture_top, UpwardStep(cycle),
               [&](Int32 y) {
                 stage.DrawPicture(stage.incoming, Float32(cycle.picture_left), Float32(y));
                 BlankBelow(stage, cycle, double(y) + stage.incoming.Height());
               });
  // Settles the picture exactly at picture_top, even if the distance is not a whole number of
  // steps.
  stage.DrawPicture(stage.incoming, Float32(cycle.picture_left), Float32(cycle.picture_top));
  BlankBelow(stage, cycle, double(cycle.picture_top) + stage.incoming.Height());
}

void EntryTopToBottom(Stage& stage, const Cycle& cycle) {
  stage.incoming.SetLeft(Float32(cycle.picture_left));
  stage.incoming.SetTop(-stage.incoming.Height());
  const Int32 dy = StepHeight(cycle);
  const Int32 start = ToInt32(-double(stage.incoming.Height()));
  ForEachFrame(stage, start, cycle.picture_top, dy, [&](Int32 y) {
    stage.DrawPicture(stage.incoming, Float32(cycle.picture_left), Float32(y));
    BlankBandAbove(stage, cycle, y, dy);
  });
  stage.DrawPicture(stage.incoming, Float32(cycle.picture_left), Float32(cycle.picture_top));
  BlankBandAbove(stage, cycle, cycle.picture_top, dy);
}

}  // namespace lumivel
