#pragma once
// The backend's event loop: the display the program needs, and the events of
// the show window until the program ends.

#include <optional>

#include "platform/errors.h"
#include "platform/window.h"

namespace lumivel {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Opens the display that the windows, the message boxes, the screen and the
  // timer need; the error when there is none. Runs that end first (preview
  // mode, another running copy) never call it.
  virtual std::optional<RuntimeError> OpenDisplay() = 0;
  // Shows the window over the whole screen and runs its handlers, each through
  // RunHandler, until one ends the program; returns that exit code. Nothing
  // when the backend stops first: the headless one does, at its test's time.
  virtual std::optional<int> RunWindow(WindowHandlers& window) = 0;
};

}  // namespace lumivel
