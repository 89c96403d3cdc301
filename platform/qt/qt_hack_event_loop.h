#pragma once
// Hack mode's event loop: a QCoreApplication, the show timer, the host's window
// and a stop request. The host owns the input: nothing the user does reaches
// the show; a termination signal or the window's end stops it.

#include <memory>
#include <optional>

#include "platform/display/background_work.h"
#include "platform/display/event_loop.h"
#include "platform/display/handler_gate.h"
#include "platform/messages/messages.h"
#include "platform/qt/qt_completions.h"
#include "platform/qt/qt_show_timer.h"
#include "platform/qt/xcb_host_screen.h"
#include "platform/time/stop_request.h"

class QCoreApplication;
class QSocketNotifier;

namespace lumivel::qt {

class QtHackEventLoop final : public EventLoop {
 public:
  // Keeps the references only, like QtEventLoop; `wake_descriptor` becomes
  // readable when a stop is requested (-1: none to watch).
  QtHackEventLoop(int argc, char** argv, XcbHostScreen& screen, QtShowTimer& timer,
                  MessageBoxes& messages, const StopRequest& stop, int wake_descriptor);
  ~QtHackEventLoop() override;
  QtHackEventLoop(const QtHackEventLoop&) = delete;
  QtHackEventLoop& operator=(const QtHackEventLoop&) = delete;

  // The application and the host's window.
  std::optional<RuntimeError> OpenDisplay() override;
  // The host's window is measured only once it is open.
  std::optional<PixelSize> ScreenSizeGuess() override { return std::nullopt; }
  // The canvas takes the window's size; while the window is not yet on
  // screen, the timer's firings wait (a moment at most).
  std::optional<int> RunWindow(WindowHandlers& window) override;
  // The completions come as queued calls, like the show's event loop's: the
  // application's own wake-up, no descriptor of ours.
  void RunInBackground(std::function<Completion()> work) override { work_.Start(std::move(work)); }
  bool WorkRunning() const override { return work_.Running(); }
  bool AwaitWork(int bound_ms) override;

 private:
  void OnWindowOnScreen() { gate_.ReleaseFirings(timer_.Active()); }
  void OnHostEvents();
  void End(int exit_code);

  int argc_;
  char** argv_;
  XcbHostScreen& screen_;
  QtShowTimer& timer_;
  MessageBoxes& messages_;
  const StopRequest& stop_;
  int wake_descriptor_;
  HandlerGate gate_;
  QtCompletions completions_;  // before the application: its queued calls go first
  std::unique_ptr<QCoreApplication> app_;
  BackgroundWork work_;  // after it: no completion is queued once it is gone
  std::unique_ptr<QSocketNotifier> host_notifier_;
  std::unique_ptr<QSocketNotifier> wake_notifier_;
  WindowHandlers* window_ = nullptr;  // the exposed parts are repainted from its canvas
  bool reading_host_ = false;
};

}  // namespace lumivel::qt
