#pragma once
// The monitors, and the show's windows on them: the show window, a topmost
// popup over the primary monitor that presents the canvas, and a popup over
// each other monitor that presents that monitor's show (Win32MonitorScreen).
// All in device pixels: the program is per-monitor DPI aware.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/errors.h"
#include "platform/canvas/pixel_region.h"
#include "platform/display/monitors.h"
#include "platform/display/screen.h"
#include "platform/display/window.h"

struct HWND__;
struct HDC__;

namespace lumivel::win32 {

// A monitor beside the primary one: its window, and the presentation of its
// show's canvas into it from that show's own thread. The input thread paints
// its exposures with the background and tells it, to paint them again from
// the canvas at its next presentation.
class Win32MonitorScreen final : public Screen {
 public:
  Win32MonitorScreen(const PixelRect& box, double refresh_hz)
      : box_(box), refresh_hz_(refresh_hz) {}
  int WidthPixels() const override { return box_.Width(); }
  int HeightPixels() const override { return box_.Height(); }
  double RefreshHz() const override { return refresh_hz_; }
  void Present(Canvas& canvas) override;

  const PixelRect& Box() const { return box_; }
  HWND__* Window() const { return window_; }
  // Its own device context (CS_OWNDC); nullptr: none.
  void SetWindow(HWND__* window);
  void Exposed(const PixelRect& part);

 private:
  PixelRect box_;
  double refresh_hz_;
  HWND__* window_ = nullptr;
  HDC__* dc_ = nullptr;
  std::mutex exposed_mutex_;
  PixelRegion exposed_;
};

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

  // The other monitors, once read: by their place, left to right, then top to bottom.
  const std::vector<std::unique_ptr<Win32MonitorScreen>>& OtherMonitors() const { return others_; }
  // Called once Read has read the monitors.
  std::function<void()> on_monitors_read;

  // Makes the show window with `canvas` and the others', hidden; input on any
  // of them goes to `input`, and so does the show window's size.
  void OpenWindows(Canvas& canvas, std::function<void(const WindowEvent&)> input);
  // The show window's size as a handler, once before the window shows.
  void SendSize();
  // Shows the others' windows, then the show window in front, with the keyboard.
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
  Win32MonitorScreen* OtherAt(HWND__* window) const;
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
  std::vector<std::unique_ptr<Win32MonitorScreen>> others_;
  PixelSize sent_size_;
};

}  // namespace lumivel::win32
