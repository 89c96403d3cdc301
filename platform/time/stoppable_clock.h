#pragma once
// A clock whose sleeps end the program once a stop is requested. A transition
// runs inside one handler and sleeps between its frames: the stop ends it
// within a frame, through EndProgram like the show's own input.

#include <optional>

#include "platform/time/clock.h"
#include "platform/time/stop_request.h"

namespace lumivel {

class StoppableClock final : public Clock {
 public:
  // A request that costs something to ask (a look at a window system's
  // queue) is asked at most once every `ask_every` of the inner clock.
  StoppableClock(Clock& inner, const StopRequest& stop, Micros ask_every = 0)
      : inner_(inner), stop_(stop), ask_every_(ask_every) {}

  Micros Now() override { return inner_.Now(); }
  // Sleeps in slices of at most kSliceMicros and looks at the request before
  // each, and once more at the end, unless it was asked less than ask_every
  // ago; EndProgram(kExitNormal) once it is there.
  void SleepUntil(Micros t) override;

  static constexpr Micros kSliceMicros = 2000;

 private:
  bool StopRequested(Micros now);

  Clock& inner_;
  const StopRequest& stop_;
  Micros ask_every_;
  std::optional<Micros> asked_at_;
};

}  // namespace lumivel
