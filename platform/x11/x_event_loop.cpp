/*
 * Runs a show on one thread: server events, stop requests, finished background work and timer
 * firings take turns, and poll() sleeps in between. Handlers are run through the gate, whose exit
 * code, once set, ends the loop and becomes RunWindow's result. OpenDisplay() must have succeeded
 * before RunWindow(), since it makes the connection, the surface and the eventfd that wakes the
 * loop. Until the window is on screen the timer's firings are held, with a deadline as the way
 * out.
 */
#include "platform/x11/x_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/display/dispatch.h"

namespace lumivel::x11 {

namespace {

// A window manager (or a host) that never maps the window must not stop the show.
constexpr std::int64_t kWindowWaitMs = 2000;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

XEventLoop::XEventLoop(XDisplay& display, XSurface& surface, XShowTimer& timer,
                       MessageBoxes& messages, const StopRequest* stop, int stop_descriptor)
    : display_(display),
      surface_(surface),
      timer_(timer),
      messages_(messages),
      stop_(stop),
      stop_descriptor_(stop_descriptor),
      // Presenting may fail as a handler does: the server refused a request.
      gate_(
          messages, [this](Canvas& canvas) { surface_.Present(canvas); },
          [this](int exit_code) { End(exit_code); }) {}

// The waker given to work_ holds the bare descriptor number, and wake_ closes that descriptor
// after this body; the work is closed while the number is still good.
XEventLoop::~XEventLoop() { work_.Close(); }

std::optional<RuntimeError> XEventLoop::OpenDisplay() {
  if (opened_) return std::nullopt;
  if (std::optional<RuntimeError> error = display_.Open()) return error;
  if (std::optional<RuntimeError> error = surface_.Open()) return error;
  wake_ = posix::FileDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  const int wake = wake_.Get();
  if (wake < 0) return RuntimeError("le réveil de la boucle d'événements manque (eventfd).");
  work_.WakeWith([wake] {
    const std::uint64_t one = 1;
    // A full counter wakes the loop as well as one more would.
    [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
  });
  // Set last, so that a call after a failure tries again and a call after success does nothing.
  opened_ = true;
  return std::nullopt;
}

std::optional<PixelSize> XEventLoop::ScreenSizeGuess() {
  if (OpenDisplay()) return std::nullopt;
  if (surface_.WidthPixels() <= 0 || surface_.HeightPixels() <= 0) return std::nullopt;
  return PixelSize{surface_.WidthPixels(), surface_.HeightPixels()};
}

std::optional<int> XEventLoop::RunWindow(WindowHandlers& window) {
  gate_.Open(window);
  if (const std::optional<int> failed =
          RunHandler(messages_, [&] { surface_.Show(window.ShowCanvas()); }))
    gate_.End(*failed);
  if (gate_.ExitCode()) return gate_.ExitCode();
  if (!surface_.OnScreen()) {
    gate_.HoldFirings();
    // The deadline is kept on the steady clock, so a change of the system's time neither shortens
    // nor stretches the wait.
    held_until_ms_ = NowMs() + kWindowWaitMs;
  }
  const int w = surface_.WidthPixels(), h = surface_.HeightPixels();
  gate_.Run([w, h](WindowHandlers& f) { f.OnResize(w, h); });
  if (gate_.ExitCode()) return gate_.ExitCode();
  gate_.RunWaiting();
  Loop();
  return gate_.ExitCode();
}

void XEventLoop::Loop() {
  // A step may set the exit code, so it is tested again before the later ones; above all before
  // the wait, which could otherwise sleep with the show already over.
  while (!gate_.ExitCode()) {
    OnServer();
    if (!gate_.ExitCode() && stop_ && stop_->Requested())
      gate_.Run([](WindowHandlers&) { EndProgram(kExitNormal); });
    RunCompletions();
    if (!gate_.ExitCode() && timer_.TakeFiring()) gate_.Fire();
    if (held_until_ms_ && NowMs() >= *held_until_ms_) {
      held_until_ms_.reset();
      gate_.ReleaseFirings(timer_.Active());
    }
    if (!gate_.ExitCode()) WaitForSomething();
  }
}

void XEventLoop::WaitForSomething() {
  // Requests still in xcb's buffer would not reach the server while the loop sleeps, and the
  // answers it waits for might never come.
  xcb_flush(display_.Connection());
  // What a handler read meanwhile waits in the queue, not on the socket.
  int timeout = display_.HasReadAhead() ? 0 : timer_.MillisUntilDue();
  // A negative timeout means no timer deadline, and poll() would wait without end. With 1200 ms
  // left of the hold, -1 becomes 1200 and 500 stays 500.
  if (held_until_ms_) {
    const int held = int(std::max<std::int64_t>(0, *held_until_ms_ - NowMs()));
    timeout = timeout < 0 ? held : std::min(timeout, held);
  }
  pollfd watched[3] = {{display_.Descriptor(), POLLIN, 0}, {wake_.Get(), POLLIN, 0},
                       {stop_descriptor_, POLLIN, 0}};
  // The stop descriptor stands last so that it can be left out by the count alone.
  const nfds_t count = stop_descriptor_ >= 0 ? 3 : 2;
  if (poll(watched, count, timeout) <= 0) return;
  // One read takes the whole counter, three completions' worth as well as one, and sets it to 0;
  // left unread, it would make each later poll() return at once.
  if (watched[1].revents & POLLIN) {
    std::uint64_t count_read = 0;
    [[maybe_unused]] const ssize_t read_bytes = read(wake_.Get(), &count_read, sizeof count_read);
  }
}

void XEventLoop::OnServer() {
  SurfaceNews news;
  if (const std::optional<int> code = RunHandler(messages_, [&] { news = surface_.TakeNews(); }))
    return gate_.End(*code);
  if (surface_.Gone()) return gate_.End(kExitNormal);
  OnSurfaceNews(std::move(news));
}

void XEventLoop::OnSurfaceNews(SurfaceNews news) {
  // The new size goes to the handler before anything is repainted, and input comes last, so
  // handlers see it with the size and the hold up to date.
  if (news.resized) {
    const int w = surface_.WidthPixels(), h = surface_.HeightPixels();
    gate_.Run([w, h](WindowHandlers& f) { f.OnResize(w, h); });
  }
  if (gate_.ExitCode()) return;
  if (!news.exposed.Empty()) surface_.Repaint(news.exposed);
  if (news.on_screen) {
    held_until_ms_.reset();
    gate_.ReleaseFirings(timer_.Active());
  }
  for (const WindowEvent& input : news.input) {
    if (gate_.ExitCode()) return;
    gate_.RunUnlessBusy(input);
  }
}

void XEventLoop::RunCompletions() {
  for (Completion& done : work_.Take()) {
    // Completions left over once the show has ended are dropped undelivered.
    if (gate_.ExitCode()) return;
    gate_.Deliver(std::move(done));
  }
}

void XEventLoop::End(int) {
  timer_.Stop();
  surface_.Hide();
}

}  // namespace lumivel::x11
