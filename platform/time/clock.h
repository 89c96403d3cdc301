#pragma once
// Time as the show sees it. The real backends read the steady clock and sleep;
// the headless backend keeps a virtual clock that sleeping merely advances.

#include <cstdint>

namespace lumivel {

using Micros = std::int64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Micros Now() = 0;
  // Returns at once when t has passed.
  virtual void SleepUntil(Micros t) = 0;
};

}  // namespace lumivel
