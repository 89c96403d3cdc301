#include "platform/time/pacer.h"

#include <algorithm>
#include <cmath>

namespace lumivel {

Micros Pacer::NextRefreshAfter(Micros t) const {
  const double hz = screen_.RefreshHz() > 0 ? screen_.RefreshHz() : 60.0;
  // Refresh k falls at k / hz seconds; k x 1e6 / hz is exact for whole rates.
  auto boundary = [hz](double k) { return Micros(std::ceil(k * 1e6 / hz - 1e-6)); };
  double k = std::floor(double(t) * hz / 1e6) + 1;
  // The division may land a hair short of a boundary: the next one is strictly later.
  while (boundary(k) <= t) k += 1;
  return boundary(k);
}

void Pacer::BeginTransition() { due_ = std::max(due_, clock_.Now()); }

void Pacer::Present(Canvas& canvas) {
  screen_.Present(canvas);
  next_present_ = NextRefreshAfter(clock_.Now());
}

// The frame's refresh follows the last frame's, not the end of this one's
// presentation: a frame that ran past its refresh does not delay the next.
// Where the screen waits for the display's refresh itself, the next frame is
// drawn at that refresh rather than at the grid's time, which the display's
// refreshes need not share.
void Pacer::EndFrame(Canvas& canvas) {
  Present(canvas);
  due_ = NextRefreshAfter(due_);
  // The clock is asked all the same, at once where the screen waited: a
  // stoppable clock looks for a stop there.
  const bool waited = screen_.AwaitRefresh(clock_, due_);
  clock_.SleepUntil(waited ? clock_.Now() : due_);
}

void Pacer::NominalDraw() { due_ += kNominalDrawMicros; }

// The clock is asked even when past due: a stoppable clock looks for a stop there.
void Pacer::DelayWait(Canvas& canvas, Int16 iterations) {
  const double wait = std::max<double>(iterations, 0) * kDelayIterationMicros;
  due_ += Micros(std::llround(wait));
  if (clock_.Now() >= next_present_) Present(canvas);
  clock_.SleepUntil(due_);
}

}  // namespace lumivel
