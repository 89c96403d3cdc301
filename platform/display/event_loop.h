#pragma once
// The backend's event loop: the display the program needs, the events of the
// show window until the program ends, and the work that must not hold them up.

#include <functional>
#include <optional>

#include "platform/base/errors.h"
#include "platform/canvas/geometry.h"
#include "platform/display/window.h"

namespace lumivel {

// What a worker hands back to the input thread, to run there as a handler.
using Completion = std::function<void()>;

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Opens the display that the windows, the message boxes, the screen and the
  // timer need; the error when there is none. Runs that end first (preview
  // mode, another running copy) never call it.
  virtual std::optional<RuntimeError> OpenDisplay() = 0;
  // The screen's size as far as it can be told before OpenDisplay, cheaply:
  // what work begun before the display opens may go by. Once the screen is
  // read it may turn out otherwise; nothing where there is no telling.
  virtual std::optional<PixelSize> ScreenSizeGuess() = 0;
  // Shows the window over the whole screen and runs its handlers, each through
  // RunHandler, until one ends the program; returns that exit code. Nothing
  // when the backend stops first: the headless one does, at its test's time.
  virtual std::optional<int> RunWindow(WindowHandlers& window) = 0;

  // Runs `work` on a thread of its own (the disk may keep it for as long as it
  // wants), then the completion it returns on the input thread, as a handler
  // of its own once the running one has returned. Callable before the display
  // is open; completions wait for the window's loop, and those of work that
  // ends after the program has ended are dropped.
  virtual void RunInBackground(std::function<Completion()> work) = 0;
  // Some work has not ended: the program may end meanwhile, but must not take
  // away what the work uses.
  virtual bool WorkRunning() const = 0;
  // Waits until no work runs, at most about `bound_ms`; true when none runs.
  // The completions still run later, as handlers.
  virtual bool AwaitWork(int bound_ms) = 0;
};

}  // namespace lumivel
