#include "platform/qt/qt_hack_event_loop.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <utility>

#include "platform/dispatch.h"
#include "platform/qt/qt_x11.h"

namespace lumivel::qt {

namespace {

// A host that never maps its window must not stop the show.
constexpr int kWindowWaitMs = 2000;

}  // namespace

QtHackEventLoop::QtHackEventLoop(int argc, char** argv, XcbHostScreen& screen, QtShowTimer& timer,
                                 MessageBoxes& messages, const StopRequest& stop,
                                 int wake_descriptor)
    : argc_(argc),
      argv_(argv),
      screen_(screen),
      timer_(timer),
      messages_(messages),
      stop_(stop),
      wake_descriptor_(wake_descriptor),
      completions_([this](Completion done) { Deliver(std::move(done)); }),
      work_([this](Completion done) { completions_.Post(std::move(done)); }) {}

QtHackEventLoop::~QtHackEventLoop() = default;

std::optional<RuntimeError> QtHackEventLoop::OpenDisplay() {
  if (app_) return std::nullopt;
  if (std::optional<RuntimeError> error = PrepareXDisplay()) return error;
  app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  completions_.Open(app_.get());
  return screen_.Open();
}

bool QtHackEventLoop::AwaitWork(int bound_ms) {
  return work_.AwaitEnd(std::chrono::milliseconds(bound_ms));
}

std::optional<int> QtHackEventLoop::RunWindow(WindowHandlers& window) {
  window_ = &window;
  timer_.OnFiring([this] { OnFiring(); });
  host_notifier_ = std::make_unique<QSocketNotifier>(screen_.Descriptor(), QSocketNotifier::Read);
  QObject::connect(host_notifier_.get(), &QSocketNotifier::activated, [this] { OnHostEvents(); });
  if (wake_descriptor_ >= 0) {
    wake_notifier_ = std::make_unique<QSocketNotifier>(wake_descriptor_, QSocketNotifier::Read);
    // Ends as the show's own input does: through EndProgram.
    QObject::connect(wake_notifier_.get(), &QSocketNotifier::activated,
                     [this] { Dispatch([](WindowHandlers&) { EndProgram(kExitNormal); }); });
  }
  waiting_for_screen_ = !screen_.Viewable();
  if (waiting_for_screen_)
    QTimer::singleShot(kWindowWaitMs, app_.get(), [this] { OnWindowOnScreen(); });
  const int w = screen_.WidthPixels(), h = screen_.HeightPixels();
  Dispatch([w, h](WindowHandlers& f) { f.OnResize(w, h); });
  if (ended_) return exit_code_;
  RunWaiting();
  if (ended_) return exit_code_;
  const int result = QCoreApplication::exec();
  return ended_ ? exit_code_ : result;
}

void QtHackEventLoop::OnFiring() {
  if (handling_ || ended_) return;
  if (waiting_for_screen_) {
    firing_held_ = true;
    return;
  }
  Dispatch([](WindowHandlers& w) { w.OnShowTimer(); });
}

void QtHackEventLoop::OnWindowOnScreen() {
  if (!waiting_for_screen_) return;
  waiting_for_screen_ = false;
  if (std::exchange(firing_held_, false) && timer_.Active()) OnFiring();
}

void QtHackEventLoop::OnHostEvents() {
  if (ended_ || reading_host_) return;
  reading_host_ = true;
  HostWindowNews news;
  const std::optional<int> code = RunHandler(messages_, [&] { news = screen_.TakeNews(); });
  reading_host_ = false;
  if (code) return End(*code);
  if (screen_.Gone() || stop_.Requested()) return End(kExitNormal);
  if (news.resized) {
    const int w = screen_.WidthPixels(), h = screen_.HeightPixels();
    Dispatch([w, h](WindowHandlers& f) { f.OnResize(w, h); });
  }
  if (ended_) return;
  if (!news.exposed.Empty()) screen_.Repaint(window_->ShowCanvas(), news.exposed);
  if (news.mapped) QTimer::singleShot(0, app_.get(), [this] { OnWindowOnScreen(); });
  // Waiting for the server may queue news that the socket no longer announces.
  if (screen_.HasNews() || screen_.Gone())
    QTimer::singleShot(0, app_.get(), [this] { OnHostEvents(); });
}

void QtHackEventLoop::Dispatch(const WindowEvent& event) {
  if (ended_ || !window_) return;
  const bool outer = std::exchange(handling_, true);
  const std::optional<int> code = RunHandler(messages_, [&] {
    event(*window_);
    screen_.Present(window_->ShowCanvas());
  });
  handling_ = outer;
  if (code) return End(*code);
  // What came while the handler ran: a stop, or news that reading replies queued.
  OnHostEvents();
  if (!outer) RunWaiting();
}

void QtHackEventLoop::Deliver(Completion done) {
  if (ended_) return;
  if (handling_ || !window_) {
    waiting_.push_back(std::move(done));
    return;
  }
  Dispatch([&done](WindowHandlers&) { done(); });
}

void QtHackEventLoop::RunWaiting() {
  for (Completion& done : std::exchange(waiting_, {})) Deliver(std::move(done));
}

void QtHackEventLoop::End(int exit_code) {
  if (ended_) return;
  ended_ = true;
  exit_code_ = exit_code;
  timer_.Stop();
  QCoreApplication::exit(exit_code);
}

}  // namespace lumivel::qt
