#pragma once
// Runs the handlers of the user's actions in a dialog. An exception cannot
// cross a toolkit's event loop or the system's window procedures, so a
// failure is kept, the form is told to close, and ShowModal throws it.

#include <exception>
#include <functional>
#include <utility>

#include "platform/dialog/dialog.h"

namespace lumivel {

class EventGate {
 public:
  // Called once, at the first failure: the form closes.
  std::function<void()> on_failure;

  // Once a handler has failed, no other runs.
  void Dispatch(const EventHandler& handler) {
    if (failure_ || !handler) return;
    try {
      handler();
    } catch (...) {
      failure_ = std::current_exception();
      if (on_failure) on_failure();
    }
  }
  void RethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  std::exception_ptr failure_;
};

}  // namespace lumivel
