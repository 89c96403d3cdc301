#pragma once
// The show timer show_timer: an interval in milliseconds and an enabled flag.

namespace lumivel {

// What a backend provides: a repeating timer that fires the show's handler.
class TimerBackend {
 public:
  virtual ~TimerBackend() = default;
  // Starts a full interval from now, then repeats at that interval.
  virtual void Start(int interval_ms) = 0;
  // No firing after this, also not one that has come due but not yet run.
  virtual void Stop() = 0;
};

class ShowTimer {
 public:
  explicit ShowTimer(TimerBackend& backend) : backend_(backend) {}

  // Changing the interval of an enabled timer starts a full new interval.
  void SetInterval(int interval_ms);
  void Enable();
  void Disable();
  int Interval() const { return interval_ms_; }
  bool Enabled() const { return enabled_; }

 private:
  static int Effective(int interval_ms) { return interval_ms < 1 ? 1 : interval_ms; }
  TimerBackend& backend_;
  int interval_ms_ = 1000;
  bool enabled_ = false;
};

inline void ShowTimer::SetInterval(int interval_ms) {
  const bool changed = interval_ms != interval_ms_;
  interval_ms_ = interval_ms;
  if (enabled_ && changed) backend_.Start(Effective(interval_ms_));
}

inline void ShowTimer::Enable() {
  if (enabled_) return;
  enabled_ = true;
  backend_.Start(Effective(interval_ms_));
}

inline void ShowTimer::Disable() {
  if (!enabled_) return;
  enabled_ = false;
  backend_.Stop();
}

}  // namespace lumivel
