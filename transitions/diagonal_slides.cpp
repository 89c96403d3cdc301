#include "transitions/diagonal_slides.h"

#include "transitions/loops.h"

namespace lumivel {

namespace {

// The horizontal move per frame, and the width of a vertical band.
Int32 Dx(const ShowState& show) { return Mul32(show.StepPixels, show.PixelWidth); }
// The step of a leftward loop: the sign goes on StepPixels, in 16 bits, before the product.
Int32 LeftwardStep(const ShowState& show) {
  return Mul32(Neg16(show.StepPixels), show.PixelWidth);
}
// The height of a horizontal band and an offset of the blanks; not the vertical move.
Int32 Dy(const ShowState& show) { return Mul32(show.StepPixels, show.PixelHeight); }

// The slope from (ImageLeft, ImageTop) to the canvas's lower-right corner.
void SetRatioForPlace(ShowState& show) {
  show.DiagonalRatio = Single((double(show.SW()) - show.ImageLeft) /
                              (double(show.SH()) - show.ImageTop));
}

// y is rounded in every frame, so the rounding errors add up along the path.
Int32 UpTheSlope(const ShowState& show, Int32 y, Int32 dx) {
  return ToInt32(double(y) - double(dx) / double(show.DiagonalRatio));
}
Int32 DownTheSlope(const ShowState& show, Int32 y, Int32 dx) {
  return ToInt32(double(dx) / double(show.DiagonalRatio) + double(y));
}

// A vertical band dx wide from dy above y down past the canvas, ending one
// pixel column left of x. The blank source is SH high, stretched to SH + dy.
void BandLeftOf(ShowState& show, Int32 x, Int32 y, Int32 dx, Int32 dy) {
  const Int32 g = StepPlusOne(show, show.PixelWidth);
  show.DrawPicture(show.ImVide, Single(Sub32(x, g)), Single(Sub32(y, dy)), Single(dx),
                   Single(double(show.SH()) + dy), 0, 0, Single(dx), show.SH());
}

// A horizontal band dy high from dx left of x out past the canvas, ending one
// pixel row above y. The blank source is SW wide, stretched to SW + dx.
void BandAbove(ShowState& show, Int32 x, Int32 y, Int32 dx, Int32 dy) {
  const Int32 g = StepPlusOne(show, show.PixelHeight);
  show.DrawPicture(show.ImVide2, Single(Sub32(x, dx)), Single(Sub32(y, g)),
                   Single(double(show.SW()) + dx), Single(dy), 0, 0, show.SW(), Single(dy));
}

}  // namespace

void ExitDiagonalLeft(ShowState& show) {
  SetRatioForPlace(show);
  Int32 y = show.ImageTop;
  const Int32 dx = Dx(show);
  const Int32 dy = Dy(show);
  const Int32 end = ToInt32(-double(show.ImFond2.Width()));
  ForEachFrame(show, show.ImageLeft, end, LeftwardStep(show), [&](Int32 x) {
    show.DrawPicture(show.ImFond2, Single(x), Single(y));
    show.DrawPicture(show.ImVide, Single(double(x) + show.ImFond2.Width()), Single(Add32(y, dy)));
    show.DrawPicture(show.ImVide2, Single(Add32(x, dx)), Single(double(y) + show.ImFond2.Height()));
    y = UpTheSlope(show, y, dx);
  });
  show.DrawPicture(show.ImVide, 0, 0);
}

void ExitDiagonalRight(ShowState& show) {
  SetRatioForPlace(show);
  Int32 y = show.ImageTop;
  const Int32 dx = Dx(show);
  const Int32 dy = Dy(show);
  ForEachFrame(show, show.ImageLeft, ToInt32(show.SW()), dx, [&](Int32 x) {
    show.DrawPicture(show.ImFond2, Single(x), Single(y));
    BandLeftOf(show, x, y, dx, dy);
    BandAbove(show, x, y, dx, dy);
    y = DownTheSlope(show, y, dx);
  });
  // Whatever the last frame left inside the canvas stays there.
}

void EntryDiagonalLeft(ShowState& show) {
  show.ImFond.SetLeft(show.SW());
  show.ImFond.SetTop(show.SH());
  Int32 y = ToInt32(show.ImFond.Top());
  const Int32 dx = Dx(show);
  ForEachFrame(show, ToInt32(show.SW()), show.ImageLeft, LeftwardStep(show), [&](Int32 x) {
    show.DrawPicture(show.ImFond, Single(x), Single(y));
    show.DrawPicture(show.ImVide, Single(double(x) + show.ImFond.Width()), Single(y));
    show.DrawPicture(show.ImVide2, Single(x), Single(double(y) + show.ImFond.Height()));
    y = UpTheSlope(show, y, dx);
  });
  const Single left = Single(show.ImageLeft);
  const Single top = Single(show.ImageTop);
  show.DrawPicture(show.ImFond, left, top);
  show.DrawPicture(show.ImVide, Single(double(show.ImageLeft) + show.ImFond.Width()), top);
  show.DrawPicture(show.ImVide2, left, Single(double(show.ImageTop) + show.ImFond.Height()));
}

void EntryDiagonalRight(ShowState& show) {
  show.ImFond.SetLeft(-show.ImFond.Width());
  show.ImFond.SetTop(-show.ImFond.Height());
  Int32 y = ToInt32(show.ImFond.Top());
  const Int32 dx = Dx(show);
  const Int32 dy = Dy(show);
  const Int32 start = ToInt32(-double(show.ImFond.Width()));
  ForEachFrame(show, start, show.ImageLeft, dx, [&](Int32 x) {
    show.DrawPicture(show.ImFond, Single(x), Single(y));
    BandLeftOf(show, x, y, dx, dy);
    BandAbove(show, x, y, dx, dy);
    y = DownTheSlope(show, y, dx);
  });
  // Unlike the bands of the frames, these are not widened: the corner above
  // and left of the settled picture keeps what the last frames drew there.
  show.DrawPicture(show.ImFond, Single(show.ImageLeft), Single(show.ImageTop));
  const Int32 gx = StepPlusOne(show, show.PixelWidth);
  const Int32 gy = StepPlusOne(show, show.PixelHeight);
  show.DrawPicture(show.ImVide, Single(Sub32(show.ImageLeft, gx)), Single(show.ImageTop),
                   Single(dx), show.SH(), 0, 0, Single(dx), show.SH());
  show.DrawPicture(show.ImVide2, Single(show.ImageLeft), Single(Sub32(show.ImageTop, gy)),
                   show.SW(), Single(dy), 0, 0, show.SW(), Single(dy));
}

}  // namespace lumivel
