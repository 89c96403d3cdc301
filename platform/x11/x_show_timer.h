#pragma once
// The show timer as a deadline on the steady clock, which the X event loop
// sleeps towards in poll().

#include <optional>

#include "platform/time/clock.h"
#include "platform/time/timer.h"

namespace lumivel::x11 {

class XShowTimer final : public TimerBackend {
 public:
  explicit XShowTimer(Clock& clock) : clock_(clock) {}

  void Start(int interval_ms) override;
  void Stop() override { due_.reset(); }
  bool Active() const { return due_.has_value(); }
  // Whether a firing is due now; if so the next one is set, a whole interval
  // later, or from now where the loop came late by more than one.
  bool TakeFiring();
  // Milliseconds until the next firing, rounded up; -1 when stopped.
  int MillisUntilDue();

 private:
  Clock& clock_;
  Micros interval_ = 0;
  std::optional<Micros> due_;
};

}  // namespace lumivel::x11
