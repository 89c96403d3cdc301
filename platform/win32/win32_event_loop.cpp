/*
 * Runs the show on one thread's message queue. OpenDisplay makes a message-only window, to which
 * the timer is attached and background work posts its wake-ups, and it must succeed before
 * RunWindow. Handle passes those messages to the gate, while the screen's windows send their input
 * there directly. An end reported by the gate reaches End, whose quit message stops the loop in
 * RunWindow.
 */
#include "platform/win32/win32_event_loop.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <string>
#include <utility>

#include "platform/display/dispatch.h"
#include "platform/win32/win32_window_procedure.h"

namespace lumivel::win32 {

namespace {

constexpr wchar_t kLoopClass[] = L"Lumivel.Loop";

// Call it straight after the failed call, since another system call may overwrite the thread's
// last error.
RuntimeError SystemError(const std::string& what) {
  return RuntimeError(what + " (erreur " + std::to_string(GetLastError()) + ").");
}

}  // namespace

Win32EventLoop::Win32EventLoop(Win32Screen& screen, Win32ShowTimer& timer, MessageBoxes& messages)
    : screen_(screen),
      timer_(timer),
      messages_(messages),
      gate_(
          messages, [this](Canvas& canvas) { screen_.Present(canvas); },
          [this](int exit_code) { End(exit_code); }) {}

Win32EventLoop::~Win32EventLoop() {
  // Closed before the window goes, because the wake-up given to work_ posts to that window.
  work_.Close();
  if (HWND window = std::exchange(loop_window_, nullptr)) DestroyWindow(window);
  if (period_set_) timeEndPeriod(1);
}

std::optional<RuntimeError> Win32EventLoop::OpenDisplay() {
  if (loop_window_) return std::nullopt;
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.lpfnWndProc = OwnerProcedure<Win32EventLoop>;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = kLoopClass;
  // The class outlasts a failed opening, so a second try finds it registered already and may go
  // on.
  if (!RegisterClassExW(&kind) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return SystemError("la fenêtre du programme n'a pas pu être déclarée");
  HWND window = CreateWindowExW(0, kLoopClass, L"Lumivel", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (!window) return SystemError("la fenêtre du programme n'a pas pu être créée");
  if (std::optional<RuntimeError> error = screen_.Read()) {
    // loop_window_ is still null here, so the destructor would not destroy this window.
    DestroyWindow(window);
    return error;
  }
  completion_message_ = RegisterWindowMessageW(L"Lumivel.Completion");
  if (!completion_message_) completion_message_ = WM_APP + 1;
  period_set_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  timer_.Attach(window);
  loop_window_ = window;
  const unsigned completion_message = completion_message_;
  // Holds copies of the handle and number, not the loop itself; PostMessageW may be called from
  // any thread.
  work_.WakeWith(
      [window, completion_message] { PostMessageW(window, completion_message, 0, 0); });
  return std::nullopt;
}

std::optional<PixelSize> Win32EventLoop::ScreenSizeGuess() {
  if (loop_window_) return PixelSize{screen_.WidthPixels(), screen_.HeightPixels()};
  const PixelSize size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

std::optional<int> Win32EventLoop::RunWindow(WindowHandlers& window) {
  gate_.Open(window);
  const std::optional<int> failed = RunHandler(messages_, [&] {
    screen_.OpenWindows(window.ShowCanvas(),
                        [this](const WindowEvent& event) { gate_.RunUnlessBusy(event); });
  });
  if (failed) gate_.End(*failed);
  if (gate_.ExitCode()) return gate_.ExitCode();
  // The canvas takes the window's size before the window shows; that may end
  // the program.
  screen_.SendSize();
  if (gate_.ExitCode()) return gate_.ExitCode();
  screen_.ShowWindows();
  gate_.RunWaiting();
  if (gate_.ExitCode()) return gate_.ExitCode();
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, so only a positive result is dispatched.
  int got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) DispatchMessageW(&message);
  if (gate_.ExitCode()) return gate_.ExitCode();
  return got == 0 ? int(message.wParam) : kExitRuntimeError;
}

std::intptr_t Win32EventLoop::Handle(HWND window, unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
  if (message == WM_TIMER) {
    if (timer_.IsFiring(wparam)) gate_.Fire();
    return 0;
  }
  // The number is 0 until OpenDisplay sets it, and WM_NULL is 0 too; the second test keeps that
  // from passing for a completion.
  if (message == completion_message_ && completion_message_ != 0) {
    TakePosted();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void Win32EventLoop::TakePosted() {
  for (Completion& done : work_.Take()) gate_.Deliver(std::move(done));
}

void Win32EventLoop::End(int exit_code) {
  timer_.Stop();
  screen_.HideWindows();
  // Only marks the queue: GetMessageW returns 0 once the messages already posted are handled.
  PostQuitMessage(exit_code);
}

}  // namespace lumivel::win32
