#include "platform/pacer.h"

#include <algorithm>
#include <cmath>

namespace lumivel {

Micros Pacer::NextRefreshAfter(Micros t) const {
  const double hz = screen_.RefreshHz() > 0 ? screen_.RefreshHz() : 60.0;
  const double period = 1e6 / hz;
  double k = std::floor(double(t) / period) + 1;
  // The division may land a hair short of a boundary: the next one is strictly later.
  while (Micros(std::ceil(k * period)) <= t) k += 1;
  return Micros(std::ceil(k * period));
}

void Pacer::EndFrame(Canvas& canvas) {
  screen_.Present(canvas);
  clock_.SleepUntil(NextRefreshAfter(clock_.Now()));
}

void Pacer::NominalDraw() { due_ = std::max(due_, clock_.Now()) + kNominalDrawMicros; }

void Pacer::DelayLoop(Canvas& canvas, Int16 iterations) {
  const double wait = std::max<double>(iterations, 0) * kDelayIterationMicros;
  due_ = std::max(due_, clock_.Now()) + Micros(std::llround(wait));
  screen_.Present(canvas);
  clock_.SleepUntil(due_);
}

}  // namespace lumivel
