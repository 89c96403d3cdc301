/*
 * Runs the show in a window owned by a host, with OpenDisplay to be called before RunWindow. The
 * show timer, the host window's socket and an optional wake descriptor all feed the gate, which
 * runs the handlers and keeps the exit code. OnHostEvents turns news from the window into resizes,
 * repaints and the release of held firings, and ends the loop on a stop or a lost window.
 */
#include "platform/qt/qt_hack_event_loop.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <utility>

#include "platform/display/dispatch.h"
#include "platform/qt/qt_x11.h"

namespace lumivel::qt {

namespace {

// A host that never maps its window must not stop the show.
constexpr int kWindowWaitMs = 2000;

}  // namespace

// A finished background job travels from work_ through completions_, which is opened on the
// application, to gate_.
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
      gate_(
          messages, [this](Canvas& canvas) { screen_.Present(canvas); },
          [this](int exit_code) { End(exit_code); }),
      completions_([this](Completion done) { gate_.Deliver(std::move(done)); }),
      work_([this](Completion done) { completions_.Post(std::move(done)); }) {}

// Defined here because the header only forward-declares the Qt classes, and unique_ptr needs their
// full types to delete them.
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
  gate_.Open(window);
  // What came while a handler ran: a stop, or news that reading replies queued.
  gate_.AfterEachHandler([this] { OnHostEvents(); });
  timer_.OnFiring([this] { gate_.Fire(); });
  host_notifier_ = std::make_unique<QSocketNotifier>(screen_.Descriptor(), QSocketNotifier::Read);
  QObject::connect(host_notifier_.get(), &QSocketNotifier::activated, [this] { OnHostEvents(); });
  if (wake_descriptor_ >= 0) {
    wake_notifier_ = std::make_unique<QSocketNotifier>(wake_descriptor_, QSocketNotifier::Read);
    // Ends as the show's own input does: through EndProgram.
    QObject::connect(wake_notifier_.get(), &QSocketNotifier::activated,
                     [this] { gate_.Run([](WindowHandlers&) { EndProgram(kExitNormal); }); });
  }
  // A window already viewable needs no wait. Otherwise the mapped news or the timeout, whichever
  // comes first, releases the firings.
  if (!screen_.Viewable()) {
    gate_.HoldFirings();
    QTimer::singleShot(kWindowWaitMs, app_.get(), [this] { OnWindowOnScreen(); });
  }
  const int w = screen_.WidthPixels(), h = screen_.HeightPixels();
  // The first resize is made by hand, so the show learns the window's current size without waiting
  // for news of a change.
  gate_.Run([w, h](WindowHandlers& f) { f.OnResize(w, h); });
  // QCoreApplication::exit has no effect before exec() has started, so an end reached this early
  // must be returned here or the loop would run on.
  if (gate_.ExitCode()) return gate_.ExitCode();
  gate_.RunWaiting();
  if (gate_.ExitCode()) return gate_.ExitCode();
  const int result = QCoreApplication::exec();
  return gate_.ExitCode().value_or(result);
}

void QtHackEventLoop::OnHostEvents() {
  // The gate calls this after handlers as well, so it can be entered again; the flag keeps a
  // second reading from starting inside TakeNews.
  if (gate_.ExitCode() || reading_host_) return;
  reading_host_ = true;
  HostWindowNews news;
  const std::optional<int> code = RunHandler(messages_, [&] { news = screen_.TakeNews(); });
  // Cleared before any handler runs below, so that the gate's call after the resize can read newer
  // news.
  reading_host_ = false;
  if (code) return gate_.End(*code);
  // Checked before the news is used, so a window that is gone gets neither a resize nor a repaint.
  if (screen_.Gone() || stop_.Requested()) return gate_.End(kExitNormal);
  if (news.resized) {
    const int w = screen_.WidthPixels(), h = screen_.HeightPixels();
    gate_.Run([w, h](WindowHandlers& f) { f.OnResize(w, h); });
  }
  if (gate_.ExitCode()) return;
  // Comes after the resize, so that the exposed parts are copied from a canvas the show has
  // already adapted to the new size.
  if (!news.exposed.Empty()) screen_.Repaint(window_->ShowCanvas(), news.exposed);
  // Queued rather than called here, as this may itself be running on the gate's call after a
  // handler.
  if (news.mapped) QTimer::singleShot(0, app_.get(), [this] { OnWindowOnScreen(); });
  // Waiting for the server may queue news that the socket no longer announces.
  if (screen_.HasNews() || screen_.Gone())
    QTimer::singleShot(0, app_.get(), [this] { OnHostEvents(); });
}

// Stops the timer and makes exec() return; the window is left as it is, since it belongs to the
// host.
void QtHackEventLoop::End(int exit_code) {
  timer_.Stop();
  QCoreApplication::exit(exit_code);
}

}  // namespace lumivel::qt
