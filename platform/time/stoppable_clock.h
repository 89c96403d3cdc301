#pragma once
// A clock whose sleeps end the program once a stop is requested. A transition
// runs inside one handler and sleeps between its frames: the stop ends it
// within a frame, through EndProgram like the show's own input.

#include "platform/time/clock.h"
#include "platform/time/stop_request.h"

namespace lumivel {

class StoppableClock final : public Clock {
 public:
  StoppableClock(Clock& inner, const StopRequest& stop) : inner_(inner), stop_(stop) {}

  Micros Now() override { return inner_.Now(); }
  // Sleeps in slices of at most kSliceMicros and looks at the request before
  // each; EndProgram(kExitNormal) once it is there.
  void SleepUntil(Micros t) override;

  static constexpr Micros kSliceMicros = 2000;

 private:
  Clock& inner_;
  const StopRequest& stop_;
};

}  // namespace lumivel
