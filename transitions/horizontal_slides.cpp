#include "transitions/horizontal_slides.h"

#include "transitions/loops.h"

namespace lumivel {

namespace {

// The move per frame of a rightward loop, and the width of a blank strip.
Int32 RightwardStep(const ShowState& show) { return Mul32(show.StepPixels, show.PixelWidth); }
// The step of a leftward loop: the sign goes on StepPixels, in 16 bits, before the product.
Int32 LeftwardStep(const ShowState& show) {
  return Mul32(Neg16(show.StepPixels), show.PixelWidth);
}

// Blanks every canvas point at or right of x, from ImageTop downwards.
void BlankRightOf(ShowState& show, double x) {
  show.DrawPicture(show.ImVide, Single(x), Single(show.ImageTop));
}

// A blank strip dx wide from ImageTop down past the canvas, whose right edge
// lies one pixel column left of x.
void BlankStripLeftOf(ShowState& show, Int32 x, Int32 dx) {
  const Int32 g = StepPlusOne(show, show.PixelWidth);
  show.DrawPicture(show.ImVide, Single(Sub32(x, g)), Single(show.ImageTop), Single(dx), show.SH(),
                   0, 0, Single(dx), show.SH());
}

}  // namespace

void ExitRightToLeft(ShowState& show) {
  const Int32 end = ToInt32(-double(show.ImFond2.Width()));
  ForEachFrame(show, show.ImageLeft, end, LeftwardStep(show), [&](Int32 x) {
    show.DrawPicture(show.ImFond2, Single(x), Single(show.ImageTop));
    BlankRightOf(show, double(x) + show.ImFond2.Width());
  });
  show.DrawPicture(show.ImVide, 0, 0);
}

void ExitLeftToRight(ShowState& show) {
  const Int32 dx = RightwardStep(show);
  ForEachFrame(show, show.ImageLeft, ToInt32(show.SW()), dx, [&](Int32 x) {
    show.DrawPicture(show.ImFond2, Single(x), Single(show.ImageTop));
    BlankStripLeftOf(show, x, dx);
  });
  const Int32 g = StepPlusOne(show, show.PixelWidth);
  show.DrawPicture(show.ImVide, Single(double(show.SW()) - g), 0);
}

void EntryRightToLeft(ShowState& show) {
  show.ImFond.SetLeft(show.SW());
  show.ImFond.SetTop(Single(show.ImageTop));
  ForEachFrame(show, ToInt32(show.SW()), show.ImageLeft, LeftwardStep(show), [&](Int32 x) {
    show.DrawPicture(show.ImFond, Single(x), Single(show.ImageTop));
    BlankRightOf(show, double(x) + show.ImFond.Width());
  });
  show.DrawPicture(show.ImFond, Single(show.ImageLeft), Single(show.ImageTop));
  BlankRightOf(show, double(show.ImageLeft) + show.ImFond.Width());
}

void EntryLeftToRight(ShowState& show) {
  show.ImFond.SetLeft(-show.ImFond.Width());
  show.ImFond.SetTop(Single(show.ImageTop));
  const Int32 dx = RightwardStep(show);
  const Int32 start = ToInt32(-double(show.ImFond.Width()));
  ForEachFrame(show, start, show.ImageLeft, dx, [&](Int32 x) {
    show.DrawPicture(show.ImFond, Single(x), Single(show.ImageTop));
    BlankStripLeftOf(show, x, dx);
  });
  show.DrawPicture(show.ImFond, Single(show.ImageLeft), Single(show.ImageTop));
  BlankStripLeftOf(show, show.ImageLeft, dx);
}

}  // namespace lumivel
