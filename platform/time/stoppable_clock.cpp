#include "platform/time/stoppable_clock.h"

#include <algorithm>

#include "platform/base/errors.h"

namespace lumivel {

void StoppableClock::SleepUntil(Micros t) {
  while (true) {
    if (stop_.Requested()) EndProgram(kExitNormal);
    const Micros now = inner_.Now();
    if (now >= t) return;
    inner_.SleepUntil(std::min(t, now + kSliceMicros));
  }
}

}  // namespace lumivel
