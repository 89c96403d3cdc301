#include "transitions/vertical_slides.h"

#include "transitions/loops.h"

namespace lumivel {

namespace {

// The move per frame of a downward loop, and the height of a blank band.
Int32 DownwardStep(const ShowState& show) { return Mul32(show.StepPixels, show.PixelHeight); }
// The step of an upward loop: the sign goes on StepPixels, in 16 bits, before the product.
Int32 UpwardStep(const ShowState& show) { return Mul32(Neg16(show.StepPixels), show.PixelHeight); }

// Blanks every canvas point at or right of ImageLeft, from y downwards.
void BlankBelow(ShowState& show, double y) {
  show.DrawPicture(show.ImVide2, Single(show.ImageLeft), Single(y));
}

// A blank band dy high from ImageLeft out past the canvas, whose lower edge
// lies one pixel row above y.
void BlankBandAbove(ShowState& show, Int32 y, Int32 dy) {
  const Int32 g = StepPlusOne(show, show.PixelHeight);
  show.DrawPicture(show.ImVide2, Single(show.ImageLeft), Single(Sub32(y, g)), show.SW(), Single(dy),
                   0, 0, show.SW(), Single(dy));
}

}  // namespace

void ExitBottomToTop(ShowState& show) {
  const Int32 end = ToInt32(-double(show.ImFond2.Height()));
  ForEachFrame(show, show.ImageTop, end, UpwardStep(show), [&](Int32 y) {
    show.DrawPicture(show.ImFond2, Single(show.ImageLeft), Single(y));
    // One pixel row below the picture stays as the previous frame drew it.
    BlankBelow(show, double(y) + show.ImFond2.Height() + show.PixelHeight);
  });
  show.DrawPicture(show.ImVide2, 0, 0);
}

void ExitTopToBottom(ShowState& show) {
  const Int32 dy = DownwardStep(show);
  ForEachFrame(show, show.ImageTop, ToInt32(show.SH()), dy, [&](Int32 y) {
    show.DrawPicture(show.ImFond2, Single(show.ImageLeft), Single(y));
    BlankBandAbove(show, y, dy);
  });
  const Int32 g = StepPlusOne(show, show.PixelHeight);
  show.DrawPicture(show.ImVide2, 0, Single(double(show.SH()) - g));
}

void EntryBottomToTop(ShowState& show) {
  show.ImFond.SetTop(show.SH());
  show.ImFond.SetLeft(Single(show.ImageLeft));
  ForEachFrame(show, ToInt32(show.SH()), show.ImageTop, UpwardStep(show), [&](Int32 y) {
    show.DrawPicture(show.ImFond, Single(show.ImageLeft), Single(y));
    BlankBelow(show, double(y) + show.ImFond.Height());
  });
  show.DrawPicture(show.ImFond, Single(show.ImageLeft), Single(show.ImageTop));
  BlankBelow(show, double(show.ImageTop) + show.ImFond.Height());
}

void EntryTopToBottom(ShowState& show) {
  show.ImFond.SetLeft(Single(show.ImageLeft));
  show.ImFond.SetTop(-show.ImFond.Height());
  const Int32 dy = DownwardStep(show);
  const Int32 start = ToInt32(-double(show.ImFond.Height()));
  ForEachFrame(show, start, show.ImageTop, dy, [&](Int32 y) {
    show.DrawPicture(show.ImFond, Single(show.ImageLeft), Single(y));
    BlankBandAbove(show, y, dy);
  });
  show.DrawPicture(show.ImFond, Single(show.ImageLeft), Single(show.ImageTop));
  BlankBandAbove(show, show.ImageTop, dy);
}

}  // namespace lumivel
