#pragma once
// The show timer on a precise Qt timer.

#include <functional>
#include <memory>

#include "platform/time/timer.h"

class QTimer;

namespace lumivel::qt {

class QtShowTimer final : public TimerBackend {
 public:
  QtShowTimer();
  ~QtShowTimer() override;

  // The Qt timer is made at the first start: the display is open by then.
  void Start(int interval_ms) override;
  void Stop() override;
  bool Active() const;
  // What each firing runs; without it, firings are dropped.
  void OnFiring(std::function<void()> on_firing) { on_firing_ = std::move(on_firing); }

 private:
  std::unique_ptr<QTimer> timer_;
  std::function<void()> on_firing_;
};

}  // namespace lumivel::qt
