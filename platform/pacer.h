#pragma once
// The pace of the animations, independent of the machine: a sliding picture
// moves once per display refresh, and a wipe takes a nominal time per draw and
// per DelayLoop. Where the machine is slower, nothing waits.

#include "platform/clock.h"
#include "platform/numbers.h"
#include "platform/screen.h"

namespace lumivel {

inline constexpr Micros kNominalDrawMicros = 500;
inline constexpr double kDelayIterationMicros = 0.1;

class Pacer {
 public:
  Pacer(Clock& clock, Screen& screen) : clock_(clock), screen_(screen) {}

  // Presents what changed, then waits for the next display refresh.
  void EndFrame(Canvas& canvas);
  // A wipe's draw: it takes at least the nominal draw time.
  void NominalDraw();
  // The busy wait of a wipe pass: presents when a display refresh has come
  // since the last presentation (a screen shows no more), then waits out the
  // nominal time of the pass's draws and of the given number of empty iterations.
  void DelayLoop(Canvas& canvas, Int16 iterations);
  // Shows what changed, at once.
  void Present(Canvas& canvas);

  Micros NextRefreshAfter(Micros t) const;

 private:
  Clock& clock_;
  Screen& screen_;
  Micros due_ = 0;           // when the nominal time of the draws so far has passed
  Micros next_present_ = 0;  // the display refresh after the last presentation
};

}  // namespace lumivel
