/*
 * Keeps the next firing as an absolute time in microseconds, which the loop polls with TakeFiring
 * and sleeps towards with MillisUntilDue.
 */
#include "platform/x11/x_show_timer.h"

#include <algorithm>

namespace lumivel::x11 {

void XShowTimer::Start(int interval_ms) {
  interval_ = Micros(interval_ms) * 1000;
  due_ = clock_.Now() + interval_;
}

bool XShowTimer::TakeFiring() {
  if (!due_) return false;
  const Micros now = clock_.Now();
  if (now < *due_) return false;
  *due_ += interval_;
  // With a 40 ms interval, a firing taken 100 ms late is followed by one 40 ms from now, not by a
  // burst.
  if (*due_ <= now) *due_ = now + interval_;
  return true;
}

int XShowTimer::MillisUntilDue() {
  if (!due_) return -1;
  const Micros left = std::max<Micros>(0, *due_ - clock_.Now());
  // Rounding up keeps poll() from waking early: 1 microsecond left gives 1 ms.
  return int(std::min<Micros>((left + 999) / 1000, 1 << 30));
}

}  // namespace lumivel::x11
