#include "platform/qt/qt_event_loop.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <utility>

#include "platform/dispatch.h"
#include "platform/qt/qt_x11.h"

namespace lumivel::qt {

namespace {

// A window manager that never maps the window must not stop the show.
constexpr int kWindowWaitMs = 2000;

}  // namespace

QtEventLoop::QtEventLoop(int argc, char** argv, QtScreen& screen, QtShowTimer& timer,
                         MessageBoxes& messages)
    : argc_(argc),
      argv_(argv),
      screen_(screen),
      timer_(timer),
      messages_(messages),
      completions_([this](Completion done) { Deliver(std::move(done)); }),
      work_([this](Completion done) { completions_.Post(std::move(done)); }) {}

QtEventLoop::~QtEventLoop() = default;

std::optional<RuntimeError> QtEventLoop::OpenDisplay() {
  if (app_) return std::nullopt;
  // The guess's probe, where it came first, is this one; a failed one is tried again next time.
  const XDisplayProbe probe = probe_ ? *std::exchange(probe_, std::nullopt) : ProbeXDisplay(false);
  if (probe.error) return probe.error;
  app_ = std::make_unique<QApplication>(argc_, argv_);
  QApplication::setQuitOnLastWindowClosed(false);
  completions_.Open(app_.get());
  screen_.Read();
  return std::nullopt;
}

std::optional<PixelSize> QtEventLoop::ScreenSizeGuess() {
  if (app_) return PixelSize{screen_.WidthPixels(), screen_.HeightPixels()};
  if (!probe_) probe_ = ProbeXDisplay(true);
  return probe_->primary;
}

bool QtEventLoop::AwaitWork(int bound_ms) {
  return work_.AwaitEnd(std::chrono::milliseconds(bound_ms));
}

std::optional<int> QtEventLoop::RunWindow(WindowHandlers& window) {
  window_ = &window;
  timer_.OnFiring([this] { OnFiring(); });
  screen_.OpenWindow(
      window.ShowCanvas(), [this](const WindowEvent& event) { Dispatch(event); },
      [this] { OnWindowOnScreen(); });
  QTimer::singleShot(kWindowWaitMs, app_.get(), [this] { OnWindowOnScreen(); });
  // Showing the window runs its first resize, which may end the program.
  if (phase_ == Phase::Ended) return exit_code_;
  RunWaiting();
  if (phase_ == Phase::Ended) return exit_code_;
  const int result = QApplication::exec();
  return phase_ == Phase::Ended ? exit_code_ : result;
}

void QtEventLoop::OnFiring() {
  // A firing inside a handler (a message box's own event loop) is dropped.
  if (handling_) return;
  switch (phase_) {
    case Phase::Showing:
      // Drawn before the window is on screen, a whole transition would be lost.
      phase_ = Phase::FiringHeld;
      break;
    case Phase::Running:
      Dispatch([](WindowHandlers& w) { w.OnShowTimer(); });
      break;
    case Phase::FiringHeld:
    case Phase::Ended:
      break;
  }
}

void QtEventLoop::OnWindowOnScreen() {
  if (phase_ != Phase::Showing && phase_ != Phase::FiringHeld) return;
  const bool held = phase_ == Phase::FiringHeld;
  phase_ = Phase::Running;
  // Called from the event loop: the firing that came meanwhile runs now, before
  // the timer's next one could.
  if (held && timer_.Active()) OnFiring();
}

void QtEventLoop::Dispatch(const WindowEvent& event) {
  if (phase_ == Phase::Ended || !window_) return;
  const bool outer = std::exchange(handling_, true);
  // Presenting may fail as a handler does: the server refused a request.
  const std::optional<int> code = RunHandler(messages_, [&] {
    event(*window_);
    screen_.Present(window_->ShowCanvas());
  });
  handling_ = outer;
  if (code) {
    End(*code);
    return;
  }
  if (!outer) RunWaiting();
}

void QtEventLoop::Deliver(Completion done) {
  if (phase_ == Phase::Ended) return;
  if (handling_ || !window_) {
    waiting_.push_back(std::move(done));
    return;
  }
  Dispatch([&done](WindowHandlers&) { done(); });
}

void QtEventLoop::RunWaiting() {
  for (Completion& done : std::exchange(waiting_, {})) Deliver(std::move(done));
}

void QtEventLoop::End(int exit_code) {
  phase_ = Phase::Ended;
  exit_code_ = exit_code;
  timer_.Stop();
  screen_.HideWindow();
  QCoreApplication::exit(exit_code);
}

}  // namespace lumivel::qt
