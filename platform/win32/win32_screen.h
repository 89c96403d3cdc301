#pragma once
// The monitors, and the show's windows on them: the show window, a topmost
// popup over the primary monitor that presents the canvas, and a window of
// the background colour over each other monitor. All in device pixels: the
// program is per-monitor DPI aware.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/base/errors.h"
#include "platform/display/monitors.h"
#include "platform/display/screen.h"
#include "platform/display/window.h"

struct HWND__;
struct HDC__;

namespace lumivel::win32 {

class Win32Screen final : public Screen {
 public:
  Win32Screen() = default;
  ~Win32Screen() override;
  Win32Screen(const Win32Screen&) = delete;
  Win32Screen& operator=(const Win32Screen&) = delete;

  // Registers the windows' classes, reads the monitors and the primary one's
  // refresh rate; until then the screen has no pixels.
  std::optional<RuntimeError> Read();

  int WidthPixels() const override { return layout_.primary.Width(); }
  int HeightPixels() const override { return layout_.primary.Height(); }
  // The compositor's rate while it runs, else the display mode's; 60 where
  // neither tells.
  double RefreshHz() const override { return refresh_hz_; }
  // The changed rectangles straight from the canvas's memory, a top-down DIB.
  void Present(Canvas& canvas) override;
  // While the compositor runs: DwmFlush until the composition of about `due`.
  bool AwaitRefresh(Clock& clock, Micros due) override;

  // Makes the show window with `canvas` and the covers, hidden; input on any
  // of them goes to `input`, and so does the show window's size.
  void OpenWindows(Canvas& canvas, std::function<void(const WindowEvent&)> input);
  // The show window's size as a handler, once before the window shows.
  void SendSize();
  // Shows the covers, then the show window in front, with the keyboard.
  void ShowWindows();
  void HideWindows();
  void CloseWindows();
  // The show window, or nullptr while there is none.
  HWND__* Window() const { return window_; }
  // True when input that ends the show waits in the thread's queue for one of
  // the show's windows: a key's or a button's release, a close. Takes nothing
  // from the queue and runs no window's procedure; the loop still gets it all.
  bool EndingInputWaiting() const;

  // The windows' procedure, by way of the window's own screen.
  std::intptr_t Handle(HWND__* window, unsigned message, std::uintptr_t wparam,
                       std::intptr_t lparam);

 private:
  void Paint(HWND__* window);
  void PutFromCanvas(const PixelRect& part);
  void Input(const WindowEvent& event) {
    if (input_) input_(event);
  }

  MonitorLayout layout_;
  double refresh_hz_ = 60;
  Canvas* canvas_ = nullptr;
  std::function<void(const WindowEvent&)> input_;
  HWND__* window_ = nullptr;
  HDC__* dc_ = nullptr;  // the show window's own (CS_OWNDC)
  std::vector<HWND__*> covers_;
  PixelSize sent_size_;
};

}  // namespace lumivel::win32
