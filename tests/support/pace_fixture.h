#pragma once
// A machine slower than the nominal pace, on virtual time: draws and
// presentations that take time, and a clock whose sleeps wake late, as a
// real one's do. Nothing waits in real time.

#include <algorithm>

#include "platform/time/clock.h"
#include "tests/support/show_watch_fixture.h"

namespace lumivel::test {

// A virtual clock: sleeping to a time still to come wakes `late_us` after it.
// It counts the calls, those for a time already past too.
class LateWakingClock final : public Clock {
 public:
  explicit LateWakingClock(Micros late_us = 0) : late_us_(late_us) {}
  Micros Now() override { return now_; }
  void SleepUntil(Micros t) override {
    ++sleeps;
    if (t > now_) now_ = t + late_us_;
  }
  void Advance(Micros d) { now_ += d; }

  int sleeps = 0;

 private:
  Micros late_us_;
  Micros now_ = 0;
};

// Stands in front of a show's output: every draw (a picture or the whole
// canvas cleared) takes `draw_us` of the clock. It keeps count of what the
// machine spent, in all and in the costliest frame (a slide's frame or a
// wipe's pass, its presentation included). The screen's presentations add
// theirs through Spend.
template <class AdvancingClock>
class SlowMachine final : public ShowWatch {
 public:
  SlowMachine(StageOutput& next, AdvancingClock& clock, Micros draw_us)
      : ShowWatch(next), clock_(clock), draw_us_(draw_us) {}

  void Spend(Micros us) {
    clock_.Advance(us);
    spent_us += us;
    frame_us_ += us;
    costliest_frame_us = std::max(costliest_frame_us, frame_us_);
  }

  void EndFrame() override {
    ShowWatch::EndFrame();
    frame_us_ = 0;
  }
  void DelayWait(Int16 iterations) override {
    ShowWatch::DelayWait(iterations);
    frame_us_ = 0;
  }

  Micros spent_us = 0;
  Micros costliest_frame_us = 0;

 protected:
  void Seen(const ShowEvent& e) override {
    if (e.kind == ShowEvent::Draw || e.kind == ShowEvent::Clear) Spend(draw_us_);
  }

 private:
  AdvancingClock& clock_;
  Micros draw_us_;
  Micros frame_us_ = 0;
};

}  // namespace lumivel::test
