#include "platform/win32/win32_event_loop.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <chrono>
#include <string>
#include <utility>

#include "platform/dispatch.h"

namespace lumivel::win32 {

namespace {

constexpr wchar_t kLoopClass[] = L"Lumivel.Loop";

LRESULT CALLBACK LoopProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
  }
  auto* loop = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!loop) return DefWindowProcW(window, message, wparam, lparam);
  return loop->Handle(window, message, wparam, lparam);
}

RuntimeError SystemError(const std::string& what) {
  return RuntimeError(what + " (erreur " + std::to_string(GetLastError()) + ").");
}

}  // namespace

Win32EventLoop::Win32EventLoop(Win32Screen& screen, Win32ShowTimer& timer, MessageBoxes& messages)
    : screen_(screen),
      timer_(timer),
      messages_(messages),
      work_([this](Completion done) { Post(std::move(done)); }) {}

Win32EventLoop::~Win32EventLoop() {
  HWND window;
  {
    std::lock_guard lock(mutex_);
    window = std::exchange(loop_window_, nullptr);
  }
  if (window) DestroyWindow(window);
  if (period_set_) timeEndPeriod(1);
}

std::optional<RuntimeError> Win32EventLoop::OpenDisplay() {
  if (loop_window_) return std::nullopt;
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.lpfnWndProc = LoopProcedure;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = kLoopClass;
  if (!RegisterClassExW(&kind) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return SystemError("la fenêtre du programme n'a pas pu être déclarée");
  HWND window = CreateWindowExW(0, kLoopClass, L"Lumivel", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (!window) return SystemError("la fenêtre du programme n'a pas pu être créée");
  if (std::optional<RuntimeError> error = screen_.Read()) {
    DestroyWindow(window);
    return error;
  }
  completion_message_ = RegisterWindowMessageW(L"Lumivel.Completion");
  if (!completion_message_) completion_message_ = WM_APP + 1;
  period_set_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  timer_.Attach(window);
  std::lock_guard lock(mutex_);
  loop_window_ = window;
  // What the workers handed back before the window: told now.
  if (!posted_.empty()) PostMessageW(loop_window_, completion_message_, 0, 0);
  return std::nullopt;
}

std::optional<PixelSize> Win32EventLoop::ScreenSizeGuess() {
  if (loop_window_) return PixelSize{screen_.WidthPixels(), screen_.HeightPixels()};
  const PixelSize size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

bool Win32EventLoop::AwaitWork(int bound_ms) {
  return work_.AwaitEnd(std::chrono::milliseconds(bound_ms));
}

std::optional<int> Win32EventLoop::RunWindow(WindowHandlers& window) {
  window_ = &window;
  const std::optional<int> failed = RunHandler(messages_, [&] {
    screen_.OpenWindows(window.ShowCanvas(), [this](const WindowEvent& event) { Input(event); });
  });
  if (failed) {
    End(*failed);
    return exit_code_;
  }
  // The canvas takes the window's size before the window shows; that may end
  // the program.
  screen_.SendSize();
  if (ended_) return exit_code_;
  screen_.ShowWindows();
  RunWaiting();
  if (ended_) return exit_code_;
  MSG message;
  int got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) DispatchMessageW(&message);
  if (ended_) return exit_code_;
  return got == 0 ? int(message.wParam) : kExitRuntimeError;
}

std::intptr_t Win32EventLoop::Handle(HWND window, unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
  if (message == WM_TIMER) {
    if (timer_.IsFiring(wparam)) OnFiring();
    return 0;
  }
  if (message == completion_message_ && completion_message_ != 0) {
    TakePosted();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void Win32EventLoop::Post(Completion done) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(done));
  if (loop_window_ && posted_.size() == 1) PostMessageW(loop_window_, completion_message_, 0, 0);
}

void Win32EventLoop::TakePosted() {
  std::vector<Completion> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(posted_);
  }
  for (Completion& done : taken) Deliver(std::move(done));
}

void Win32EventLoop::OnFiring() {
  // A firing inside a handler (a message box's own loop) is dropped.
  if (handling_ || !window_) return;
  Dispatch([](WindowHandlers& w) { w.OnShowTimer(); });
}

void Win32EventLoop::Input(const WindowEvent& event) {
  if (handling_) return;
  Dispatch(event);
}

void Win32EventLoop::Dispatch(const WindowEvent& event) {
  if (ended_ || !window_) return;
  const bool outer = std::exchange(handling_, true);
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

void Win32EventLoop::Deliver(Completion done) {
  if (ended_) return;
  if (handling_ || !window_) {
    waiting_.push_back(std::move(done));
    return;
  }
  Dispatch([&done](WindowHandlers&) { done(); });
}

void Win32EventLoop::RunWaiting() {
  for (Completion& done : std::exchange(waiting_, {})) Deliver(std::move(done));
}

void Win32EventLoop::End(int exit_code) {
  ended_ = true;
  exit_code_ = exit_code;
  timer_.Stop();
  screen_.HideWindows();
  PostQuitMessage(exit_code);
}

}  // namespace lumivel::win32
