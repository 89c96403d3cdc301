#pragma once
// The show's event loop on the thread's message queue: the show window's
// input and paint, the show timer's WM_TIMER and the completions of
// background work, each posted to a message-only window of the loop's own.

#include <cstdint>
#include <optional>

#include "platform/display/event_loop.h"
#include "platform/display/forwarded_work.h"
#include "platform/display/handler_gate.h"
#include "platform/messages/messages.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_show_timer.h"

struct HWND__;

namespace lumivel::win32 {

class Win32EventLoop final : public WorkingEventLoop {
 public:
  Win32EventLoop(Win32Screen& screen, Win32ShowTimer& timer, MessageBoxes& messages);
  ~Win32EventLoop() override;
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  // The loop's window, the screen's windows' classes and monitors, and a
  // timer granularity of 1 ms for the run (15.6 ms by default).
  std::optional<RuntimeError> OpenDisplay() override;
  // The primary monitor's size in device pixels, from the system's metrics.
  std::optional<PixelSize> ScreenSizeGuess() override;
  // Input that comes while a handler runs (in a message box's own loop) is
  // dropped, and so is a firing of the timer; a completion waits for the end
  // of the handler.
  std::optional<int> RunWindow(WindowHandlers& window) override;

  // The loop window's messages.
  std::intptr_t Handle(HWND__* window, unsigned message, std::uintptr_t wparam,
                       std::intptr_t lparam);

 private:
  void TakePosted();
  void End(int exit_code);

  Win32Screen& screen_;
  Win32ShowTimer& timer_;
  MessageBoxes& messages_;
  unsigned completion_message_ = 0;
  bool period_set_ = false;
  HWND__* loop_window_ = nullptr;
  HandlerGate gate_;
};

}  // namespace lumivel::win32
