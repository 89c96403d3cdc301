#include "transitions/diagonal_slides.h"

#include "transitions/loops.h"

namespace lumivel {

namespace {

// dx (StepWidth) is the horizontal move per frame; dy (StepHeight) is the
// height of a horizontal band and an offset of the blanks, not the vertical move.

// y is rounded in every frame, so the rounding errors add up along the path.
Int32 UpTheSlope(const Cycle& cycle, Int32 y, Int32 dx) {
  return ToInt32(double(y) - double(dx) / double(cycle.diagonal_ratio));
}
Int32 DownTheSlope(const Cycle& cycle, Int32 y, Int32 dx) {
  return ToInt32(double(dx) / double(cycle.diagonal_ratio) + double(y));
}

// A vertical band dx wide from dy above y down past the canvas, ending one
// pixel column left of x. The blank source is SH high, stretched to SH + dy.
void BandLeftOf(Stage& stage, const Cycle& cycle, Int32 x, Int32 y, Int32 dx, Int32 dy) {
  const Int32 g = StepPlusOnePixel(cycle, cycle.twips_per_pixel_x);
  stage.DrawPicture(stage.blank_beside, Float32(Sub32(x, g)), Float32(Sub32(y, dy)), Float32(dx),
                    Float32(double(stage.ScreenHeightTwips()) + dy), 0, 0, Float32(dx),
                    stage.ScreenHeightTwips());
}

// A horizontal band dy high from dx left of x out past the canvas, ending one
// pixel row above y. The blank source is SW wide, stretched to SW + dx.
void BandAbove(Stage& stage, const Cycle& cycle, Int32 x, Int32 y, Int32 dx, Int32 dy) {
  const Int32 g = StepPlusOnePixel(cycle, cycle.twips_per_pixel_y);
  stage.DrawPicture(stage.blank_above_below, Float32(Sub32(x, dx)), Float32(Sub32(y, g)),
                    Float32(double(stage.ScreenWidthTwips()) + dx), Float32(dy), 0, 0,
                    stage.ScreenWidthTwips(), Float32(dy));
}

}  // namespace

void ExitDiagonalLeft(Stage& stage, const Cycle& cycle) {
  Int32 y = cycle.picture_top;
  const Int32 dx = StepWidth(cycle);
  const Int32 dy = StepHeight(cycle);
  const Int32 end = ToInt32(-double(stage.on_screen.Width()));
  ForEachFrame(stage, cycle.picture_left, end, LeftwardStep(cycle), [&](Int32 x) {
    stage.DrawPicture(stage.on_screen, Float32(x), Float32(y));
    stage.DrawPicture(stage.blank_beside, Float32(double(x) + stage.on_screen.Width()),
                      Float32(Add32(y, dy)));
    stage.DrawPicture(stage.blank_above_below, Float32(Add32(x, dx)),
                      Float32(double(y) + stage.on_screen.Height()));
    y = UpTheSlope(cycle, y, dx);
  });
  stage.DrawPicture(stage.blank_beside, 0, 0);
}

void ExitDiagonalRight(Stage& stage, const Cycle& cycle) {
  Int32 y = cycle.picture_top;
  const Int32 dx = StepWidth(cycle);
  const Int32 dy = StepHeight(cycle);
  ForEachFrame(stage, cycle.picture_left, ToInt32(stage.ScreenWidthTwips()), dx, [&](Int32 x) {
    stage.DrawPicture(stage.on_screen, Float32(x), Float32(y));
    BandLeftOf(stage, cycle, x, y, dx, dy);
    BandAbove(stage, cycle, x, y, dx, dy);
    y = DownTheSlope(cycle, y, dx);
  });
  // Whatever the last frame left inside the canvas stays there.
}

void EntryDiagonalLeft(Stage& stage, const Cycle& cycle) {
  stage.incoming.SetLeft(stage.ScreenWidthTwips());
  stage.incoming.SetTop(stage.ScreenHeightTwips());
  Int32 y = ToInt32(stage.incoming.Top());
  const Int32 dx = StepWidth(cycle);
  ForEachFrame(stage, ToInt32(stage.ScreenWidthTwips()), cycle.picture_left, LeftwardStep(cycle),
               [&](Int32 x) {
                 stage.DrawPicture(stage.incoming, Float32(x), Float32(y));
                 stage.DrawPicture(stage.blank_beside, Float32(double(x) + stage.incoming.Width()),
                                   Float32(y));
                 stage.DrawPicture(stage.blank_above_below, Float32(x),
                                   Float32(double(y) + stage.incoming.Height()));
                 y = UpTheSlope(cycle, y, dx);
               });
  const Float32 left = Float32(cycle.picture_left);
  const Float32 top = Float32(cycle.picture_top);
  stage.DrawPicture(stage.incoming, left, top);
  stage.DrawPicture(stage.blank_beside,
                    Float32(double(cycle.picture_left) + stage.incoming.Width()), top);
  stage.DrawPicture(stage.blank_above_below, left,
                    Float32(double(cycle.picture_top) + stage.incoming.Height()));
}

void EntryDiagonalRight(Stage& stage, const Cycle& cycle) {
  stage.incoming.SetLeft(-stage.incoming.Width());
  stage.incoming.SetTop(-stage.incoming.Height());
  Int32 y = ToInt32(stage.incoming.Top());
  const Int32 dx = StepWidth(cycle);
  const Int32 dy = StepHeight(cycle);
  const Int32 start = ToInt32(-double(stage.incoming.Width()));
  ForEachFrame(stage, start, cycle.picture_left, dx, [&](Int32 x) {
    stage.DrawPicture(stage.incoming, Float32(x), Float32(y));
    BandLeftOf(stage, cycle, x, y, dx, dy);
    BandAbove(stage, cycle, x, y, dx, dy);
    y = DownTheSlope(cycle, y, dx);
  });
  // Unlike the bands of the frames, these are not widened: the corner above
  // and left of the settled picture keeps what the last frames drew there.
  stage.DrawPicture(stage.incoming, Float32(cycle.picture_left), Float32(cycle.picture_top));
  const Int32 gx = StepPlusOnePixel(cycle, cycle.twips_per_pixel_x);
  const Int32 gy = StepPlusOnePixel(cycle, cycle.twips_per_pixel_y);
  stage.DrawPicture(stage.blank_beside, Float32(Sub32(cycle.picture_left, gx)),
                    Float32(cycle.picture_top), Float32(dx), stage.ScreenHeightTwips(), 0, 0,
                    Float32(dx), stage.ScreenHeightTwips());
  stage.DrawPicture(stage.blank_above_below, Float32(cycle.picture_left),
                    Float32(Sub32(cycle.picture_top, gy)), stage.ScreenWidthTwips(), Float32(dy), 0,
                    0, stage.ScreenWidthTwips(), Float32(dy));
}

}  // namespace lumivel
