#include "platform/win32/win32_show_timer.h"

#include <windows.h>

#include <string>

#include "platform/base/errors.h"

namespace lumivel::win32 {

void Win32ShowTimer::Start(int interval_ms) {
  interval_ms_ = interval_ms;
  active_ = true;
  Arm();
}

void Win32ShowTimer::Stop() {
  if (window_ && active_) KillTimer(window_, id_);
  active_ = false;
}

void Win32ShowTimer::Attach(HWND__* window) {
  window_ = window;
  if (active_) Arm();
}

void Win32ShowTimer::Arm() {
  if (!window_) return;
  KillTimer(window_, id_);
  // Restarting moves the identifier from, say, 4 to 5, so IsFiring refuses a WM_TIMER still queued
  // with 4.
  ++id_;
  // Below USER_TIMER_MINIMUM (10 ms) the system takes 10 ms.
  if (!SetTimer(window_, id_, UINT(interval_ms_), nullptr)) {
    active_ = false;
    throw RuntimeError("le minuteur du diaporama n'a pas pu être armé (erreur " +
                       std::to_string(GetLastError()) + ").");
  }
}

}  // namespace lumivel::win32
