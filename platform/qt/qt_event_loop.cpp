#include "platform/qt/qt_event_loop.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <utility>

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
      // Presenting may fail as a handler does: the server refused a request.
      gate_(
          messages, [this](Canvas& canvas) { screen_.Present(canvas); },
          [this](int exit_code) { End(exit_code); }),
      completions_([this](Completion done) { gate_.Deliver(std::move(done)); }),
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
  gate_.Open(window);
  gate_.HoldFirings();
  timer_.OnFiring([this] { gate_.Fire(); });
  const auto on_screen = [this] { gate_.ReleaseFirings(timer_.Active()); };
  screen_.OpenWindow(
      window.ShowCanvas(), [this](const WindowEvent& event) { gate_.Run(event); }, on_screen);
  QTimer::singleShot(kWindowWaitMs, app_.get(), on_screen);
  // Showing the window runs its first resize, which may end the program.
  if (gate_.ExitCode()) return gate_.ExitCode();
  gate_.RunWaiting();
  if (gate_.ExitCode()) return gate_.ExitCode();
  const int result = QApplication::exec();
  return gate_.ExitCode().value_or(result);
}

void QtEventLoop::End(int exit_code) {
  timer_.Stop();
  screen_.HideWindow();
  QCoreApplication::exit(exit_code);
}

}  // namespace lumivel::qt
