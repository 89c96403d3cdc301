/*
 * Cuts a sleep on the inner clock into slices and looks for a stop between them.
 */
#include "platform/time/stoppable_clock.h"

#include <algorithm>

#include "platform/base/errors.h"

namespace lumivel {

bool StoppableClock::StopRequested(Micros now) {
  if (asked_at_ && now - *asked_at_ < ask_every_) return false;
  asked_at_ = now;
  return stop_.Requested();
}

void StoppableClock::SleepUntil(Micros t) {
  while (true) {
    const Micros now = inner_.Now();
    // Asked before the time check, so that a wait already past due still looks.
    if (StopRequested(now)) EndProgram(kExitNormal);
    if (now >= t) return;
    inner_.SleepUntil(std::min(t, now + kSliceMicros));
  }
}

}  // namespace lumivel
