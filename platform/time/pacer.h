#pragma once
// The pace of the animations, independent of the machine: a sliding picture
// moves once per display refresh, and a wipe takes a nominal time per draw and
// per DelayWait. The nominal times add up from the start of a transition, so
// time the machine spent beyond them (a slow draw, a slow presentation, a sleep
// that woke late) comes off the waits that follow: nothing waits once past due.

#include "platform/time/clock.h"
#include "platform/base/numbers.h"
#include "platform/display/screen.h"

namespace lumivel {

inline constexpr Micros kNominalDrawMicros = 500;
inline constexpr double kDelayIterationMicros = 0.1;

class Pacer {
 public:
  Pacer(Clock& clock, Screen& screen) : clock_(clock), screen_(screen) {}

  // The budget starts now, unless the last transition still has nominal time
  // to wait (a draw after its last wait): a budget left behind by a picture
  // that stood still must not let this transition run free.
  void BeginTransition();
  // Presents what changed, then waits for the next display refresh of the
  // transition's budget.
  void EndFrame(Canvas& canvas);
  // A wipe's draw: it takes the nominal draw time.
  void NominalDraw();
  // The busy wait of a wipe pass: presents when a display refresh has come
  // since the last presentation (a screen shows no more), then waits out the
  // nominal time of the draws so far and of the given number of empty iterations.
  void DelayWait(Canvas& canvas, Int16 iterations);
  // Shows what changed, at once.
  void Present(Canvas& canvas);

  Micros NextRefreshAfter(Micros t) const;

 private:
  Clock& clock_;
  Screen& screen_;
  Micros due_ = 0;           // when the nominal time of the transition so far has passed
  Micros next_present_ = 0;  // the display refresh after the last presentation
};

}  // namespace lumivel
