#pragma once
// The show timer on SetTimer, firing into the event loop's own window.

#include <cstdint>
#include <functional>

#include "platform/time/timer.h"

struct HWND__;

namespace lumivel::win32 {

class Win32ShowTimer final : public TimerBackend {
 public:
  // Each start arms the timer under a new identifier, so that a WM_TIMER of
  // an earlier start still in the queue is known and dropped.
  void Start(int interval_ms) override;
  void Stop() override;
  bool Active() const { return active_; }

  // The window whose WM_TIMER messages fire it; a start before it waits for it.
  void Attach(HWND__* window);
  // From the window's WM_TIMER: true when that message is a firing of the
  // timer as it is armed now.
  bool IsFiring(std::uintptr_t timer_id) const { return active_ && timer_id == id_; }

 private:
  void Arm();

  HWND__* window_ = nullptr;
  std::uintptr_t id_ = 0;
  int interval_ms_ = 0;
  bool active_ = false;
};

}  // namespace lumivel::win32
