#pragma once
// The steady clock, with sleeps on a high-resolution waitable timer: a slide's
// frame and a wipe's pass wait fractions of a millisecond, which Sleep, at a
// millisecond at best, cannot.

#include "platform/time/clock.h"

namespace lumivel::win32 {

class PreciseClock final : public Clock {
 public:
  // A high-resolution timer where the system has one (Windows 10 1803 on),
  // else a plain waitable timer, else Sleep.
  PreciseClock();
  ~PreciseClock() override;
  PreciseClock(const PreciseClock&) = delete;
  PreciseClock& operator=(const PreciseClock&) = delete;

  Micros Now() override;
  void SleepUntil(Micros t) override;

 private:
  void* timer_ = nullptr;  // a waitable timer's handle
};

}  // namespace lumivel::win32
