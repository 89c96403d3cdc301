/*
 * Slides a picture sideways across the canvas, one step per frame, and blanks what it leaves
 * behind. Leftward slides blank everything right of the picture; rightward ones draw a strip one
 * step wide behind it. The loop may stop short of its end, so each routine finishes with draws of
 * its own after the last frame: exits blank what is left, entries put the picture at its exact
 * place.
 */
#include "transitions/horizontal_slides.h"

#include "transitions/loops.h"

namespace lumivel {

namespace {

// Blanks every canvas point at or right of x, from picture_top downwards.
void BlankRightOf(Stage& stage, const Cycle& cycle, double x) {
  stage.DrawPicture(stage.blank_beside, Float32(x), Float32(cycle.picture_top));
}

// A blank strip dx wide from picture_top down past the canvas, whose right edge
// lies one pixel column left of x.
void BlankStripLeftOf(Stage& stage, const Cycle& cycle, Int32 x, Int32 dx) {
  // With a step of 8 pixels of 15 twips, dx is 120 and g 135: at x = 600 the strip covers 465 to
  // 585. The column from 585 to 600 is left for the next frame, whose strip starts at 585.
  const Int32 g = StepPlusOnePixel(cycle, cycle.twips_per_pixel_x);
  stage.DrawPicture(stage.blank_beside, Float32(Sub32(x, g)), Float32(cycle.picture_top),
                    Float32(dx), stage.ScreenHeightTwips(), 0, 0, Float32(dx),
                    stage.ScreenHeightTwips());
}

}  // namespace

void ExitRightToLeft(Stage& stage, const Cycle& cycle) {
  const Int32 end = ToInt32(-double(stage.on_screen.Width()));
  ForEachFrame(stage, cycle.picture_left, end, LeftwardStep(cycle), [&](Int32 x) {
    stage.DrawPicture(stage.on_screen, Float32(x), Float32(cycle.picture_top));
    BlankRightOf(stage, cycle, double(x) + stage.on_screen.Width());
  });
  // A step that does not divide the distance leaves part of the picture in view: from 0 to -4800
  // by -450, the last frame is at -4500.
  stage.DrawPicture(stage.blank_beside, 0, 0);
}

void ExitLeftToRight(Stage& stage, const Cycle& cycle) {
  const Int32 dx = StepWidth(cycle);
  ForEachFrame(stage, cycle.picture_left, ToInt32(stage.ScreenWidthTwips()), dx, [&](Int32 x) {
    stage.DrawPicture(stage.on_screen, Float32(x), Float32(cycle.picture_top));
    BlankStripLeftOf(stage, cycle, x, dx);
  });
  // The last x is less than dx short of the screen width, so a blank starting g before that edge
  // also covers the column the last strip left out.
  const Int32 g = StepPlusOnePixel(cycle, cycle.twips_per_pixel_x);
  stage.DrawPicture(stage.blank_beside, Float32(double(stage.ScreenWidthTwips()) - g), 0);
}

void EntryRightToLeft(Stage& stage, const Cycle& cycle) {
  stage.incoming.SetLeft(stage.ScreenWidthTwips());
  stage.incoming.SetTop(Float32(cycle.picture_top));
  ForEachFrame(stage, ToInt32(stage.ScreenWidthTwips()), cycle.picture_left, LeftwardStep(cycle),
               [&](Int32 x) {
                 stage.DrawPicture(stage.incoming, Float32(x), Float32(cycle.picture_top));
                 BlankRightOf(stage, cycle, double(x) + stage.incoming.Width());
               });
  // The last frame can be up to almost a step away: from 4800 down to 1000 by -450 it stops at
  // 1200. This draw covers the rest, and the blank after it follows the picture's new right edge.
  stage.DrawPicture(stage.incoming, Float32(cycle.picture_left), Float32(cycle.picture_top));
  BlankRightOf(stage, cycle, double(cycle.picture_left) + stage.incoming.Width());
}

void EntryLeftToRight(Stage& stage, const Cycle& cycle) {
  stage.incoming.SetLeft(-stage.incoming.Width());
  stage.incoming.SetTop(Float32(cycle.picture_top));
  const Int32 dx = StepWidth(cycle);
  const Int32 start = ToInt32(-double(stage.incoming.Width()));
  ForEachFrame(stage, start, cycle.picture_left, dx, [&](Int32 x) {
    stage.DrawPicture(stage.incoming, Float32(x), Float32(cycle.picture_top));
    BlankStripLeftOf(stage, cycle, x, dx);
  });
  stage.DrawPicture(stage.incoming, Float32(cycle.picture_left), Float32(cycle.picture_top));
  // The last frame's x was less than dx away, so this strip reaches back beyond it.
  BlankStripLeftOf(stage, cycle, cycle.picture_left, dx);
}

}  // namespace lumivel
