#pragma once
// The X event loop, for the show's own windows and for hack mode alike: one
// poll() on the connection's socket, the show timer's deadline, the
// descriptor that background work wakes it by, and where there is one, the
// descriptor of a stop request (hack mode's termination signals).

#include <optional>

#include "platform/display/forwarded_work.h"
#include "platform/display/handler_gate.h"
#include "platform/messages/messages.h"
#include "platform/posix/file_descriptor.h"
#include "platform/time/stop_request.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_show_timer.h"
#include "platform/x11/x_surface.h"

namespace lumivel::x11 {

class XEventLoop final : public WorkingEventLoop {
 public:
  // Keeps the references only. `stop` and `stop_descriptor` (readable once a
  // stop is requested; -1: none) end the show as its own input does.
  XEventLoop(XDisplay& display, XSurface& surface, XShowTimer& timer, MessageBoxes& messages,
             const StopRequest* stop = nullptr, int stop_descriptor = -1);
  ~XEventLoop() override;
  XEventLoop(const XEventLoop&) = delete;
  XEventLoop& operator=(const XEventLoop&) = delete;

  // The display, then the surface's window.
  std::optional<RuntimeError> OpenDisplay() override;
  // Opens the display and reads the screen, which the start then goes by;
  // nothing where it cannot.
  std::optional<PixelSize> ScreenSizeGuess() override;
  // The canvas takes the surface's size; the timer's first firing waits
  // until the window is on screen, or a moment has passed.
  std::optional<int> RunWindow(WindowHandlers& window) override;

 private:
  void Loop();
  void WaitForSomething();
  void OnServer();
  void OnSurfaceNews(SurfaceNews news);
  void RunCompletions();
  void End(int exit_code);

  XDisplay& display_;
  XSurface& surface_;
  XShowTimer& timer_;
  MessageBoxes& messages_;
  const StopRequest* stop_;
  int stop_descriptor_;
  HandlerGate gate_;
  posix::FileDescriptor wake_;  // an eventfd that a worker's completion writes to
  std::optional<std::int64_t> held_until_ms_;  // firings wait until then at most
  bool opened_ = false;
};

}  // namespace lumivel::x11
