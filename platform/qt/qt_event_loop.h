#pragma once
// The application's lifetime and its event loop: the QApplication, made only
// when the display is opened, and the dispatch of the show window's events.

#include <memory>
#include <optional>

#include "platform/display/background_work.h"
#include "platform/display/event_loop.h"
#include "platform/display/handler_gate.h"
#include "platform/messages/messages.h"
#include "platform/qt/qt_completions.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_show_timer.h"
#include "platform/qt/qt_x11.h"

class QApplication;

namespace lumivel::qt {

class QtEventLoop final : public EventLoop {
 public:
  // Keeps the references only, so it can be made before them and destroyed
  // after them: its application outlives the windows and timers.
  QtEventLoop(int argc, char** argv, QtScreen& screen, QtShowTimer& timer, MessageBoxes& messages);
  ~QtEventLoop() override;
  QtEventLoop(const QtEventLoop&) = delete;
  QtEventLoop& operator=(const QtEventLoop&) = delete;

  std::optional<RuntimeError> OpenDisplay() override;
  // The primary monitor as the X display tells it before Qt starts, over the
  // connection that OpenDisplay then goes by; once open, the screen's.
  std::optional<PixelSize> ScreenSizeGuess() override;
  // The timer's first firing waits until the window is on screen, or a moment
  // has passed; a firing that comes while a handler runs is dropped.
  std::optional<int> RunWindow(WindowHandlers& window) override;
  void RunInBackground(std::function<Completion()> work) override { work_.Start(std::move(work)); }
  bool WorkRunning() const override { return work_.Running(); }
  bool AwaitWork(int bound_ms) override;

 private:
  void End(int exit_code);

  int argc_;  // QApplication keeps a reference to it
  char** argv_;
  QtScreen& screen_;
  QtShowTimer& timer_;
  HandlerGate gate_;
  QtCompletions completions_;           // before the application: its queued calls go first
  std::optional<XDisplayProbe> probe_;  // the guess's, until OpenDisplay takes it
  std::unique_ptr<QApplication> app_;
  BackgroundWork work_;  // after it: no completion is queued once it is gone
};

}  // namespace lumivel::qt
