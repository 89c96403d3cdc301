#pragma once
// How an event loop runs the show window's handlers, the same on every
// backend: one at a time and to its end; input and the timer's firings that
// come while one runs (in a message box's own loop) dropped; completions of
// background work that come then, or before the window, run after it.

#include <deque>
#include <functional>
#include <optional>

#include "platform/canvas/canvas.h"
#include "platform/display/event_loop.h"
#include "platform/messages/messages.h"
#include "platform/display/window.h"

namespace lumivel {

class HandlerGate {
 public:
  // `present` puts the canvas on screen at the end of each handler, as part
  // of it: a failure there ends the program as the handler's would. `end`
  // runs once, with the exit code, when the program ends.
  HandlerGate(MessageBoxes& messages, std::function<void(Canvas&)> present,
              std::function<void(int exit_code)> end);

  // After each handler that did not end the program, before the completions
  // that waited for it: what the loop reads of what came meanwhile.
  void AfterEachHandler(std::function<void()> after) { after_ = std::move(after); }

  // Handlers run from now on; the completions that waited, at the end of
  // the first one or at RunWaiting.
  void Open(WindowHandlers& window) { window_ = &window; }
  // Runs now, even inside another handler: a resize, a stop request.
  void Run(const WindowEvent& event);
  // The user's input: dropped while a handler runs.
  void RunUnlessBusy(const WindowEvent& event);
  // The timer's firing: dropped while a handler runs, kept while held.
  void Fire();
  // A completion: runs now, or once the running handler has returned, after
  // those that came before it.
  void Deliver(Completion done);
  // The completions that waited, in the order they came.
  void RunWaiting();
  // A firing that comes until ReleaseFirings is kept (one at the most): drawn
  // before the window is on screen, a whole transition would be lost.
  void HoldFirings() { holding_ = true; }
  // Runs the firing kept, if the timer still runs.
  void ReleaseFirings(bool timer_active);
  // The first end counts; nothing runs after it.
  void End(int exit_code);

  // The exit code, once the program has ended.
  std::optional<int> ExitCode() const { return exit_code_; }

 private:
  MessageBoxes& messages_;
  std::function<void(Canvas&)> present_;
  std::function<void(int)> end_;
  std::function<void()> after_;
  WindowHandlers* window_ = nullptr;
  std::deque<Completion> waiting_;
  bool handling_ = false;
  bool draining_ = false;
  bool holding_ = false;
  bool held_ = false;
  std::optional<int> exit_code_;
};

}  // namespace lumivel
