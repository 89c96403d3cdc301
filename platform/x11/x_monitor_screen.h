#pragma once
// A monitor beside the primary one in the show's own windows: its window,
// made by the show screen, and the presentation of that monitor's canvas into
// it through a presenter of its own, from that monitor's thread. The input
// thread only tells it what was exposed, to paint again at its next
// presentation.

#include <xcb/xcb.h>

#include <memory>
#include <mutex>

#include "platform/canvas/pixel_region.h"
#include "platform/display/screen.h"
#include "platform/x11/xcb_presenter.h"

namespace lumivel::x11 {

class XMonitorScreen final : public Screen {
 public:
  XMonitorScreen(xcb_connection_t* connection, const PixelRect& box, double refresh_hz)
      : box_(box), refresh_hz_(refresh_hz), presenter_(connection) {}

  int WidthPixels() const override { return box_.Width(); }
  int HeightPixels() const override { return box_.Height(); }
  double RefreshHz() const override { return refresh_hz_; }
  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int width_px, int height_px) override {
    return presenter_.MakeCanvasMemory(width_px, height_px);
  }
  // Puts what changed and what was exposed since; nothing before the window is made.
  void Present(Canvas& canvas) override;

  const PixelRect& Box() const { return box_; }
  xcb_window_t Window() const { return window_; }
  void SetWindow(xcb_window_t window, std::uint8_t depth, const WindowPixelFormat& format);
  // From the input thread.
  void Exposed(const PixelRect& part);

 private:
  PixelRect box_;
  double refresh_hz_;
  XcbPresenter presenter_;
  xcb_window_t window_ = 0;
  std::mutex exposed_mutex_;
  PixelRegion exposed_;
};

}  // namespace lumivel::x11
