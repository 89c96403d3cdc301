/*
 * Reads the standard library's steady clock in whole microseconds and sleeps the calling thread
 * for whatever remains until the asked time.
 */
#include "platform/time/steady_clock.h"

#include <chrono>
#include <thread>

namespace lumivel {

Micros SteadyClock::Now() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepUntil(Micros t) {
  const Micros now = Now();
  if (t > now) std::this_thread::sleep_for(std::chrono::microseconds(t - now));
}

}  // namespace lumivel
