#pragma once
// The system's steady clock, and sleeping on it.

#include "platform/time/clock.h"

namespace lumivel {

class SteadyClock final : public Clock {
 public:
  Micros Now() override;
  void SleepUntil(Micros t) override;
};

}  // namespace lumivel
