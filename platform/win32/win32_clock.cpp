/*
 * Reads steady time in microseconds and sleeps to a deadline on one waitable timer kept for the
 * object's life, with Sleep as the way out when that timer is missing or fails.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

#include <chrono>

namespace lumivel::win32 {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

}  // namespace

PreciseClock::PreciseClock() {
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                  TIMER_ALL_ACCESS);
  if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

PreciseClock::~PreciseClock() {
  if (timer_) CloseHandle(timer_);
}

Micros PreciseClock::Now() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void PreciseClock::SleepUntil(Micros t) {
  // A timer may wake a hair early: the rest is slept again.
  for (Micros left = t - Now(); left > 0; left = t - Now()) {
    LARGE_INTEGER due;
    // A negative due time counts from now: 1500 µs left gives -15000.
    due.QuadPart = -left * 10;  // relative, in 100 ns
    if (!timer_ || !SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) ||
        WaitForSingleObject(timer_, INFINITE) != WAIT_OBJECT_0) {
      // Rounded up, so 1 µs left sleeps 1 ms; Sleep(0) would make the loop spin.
      Sleep(DWORD((left + 999) / 1000));
    }
  }
}

}  // namespace lumivel::win32
