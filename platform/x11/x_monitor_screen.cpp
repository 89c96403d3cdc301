/*
 * Joins the canvas's changes with the exposures gathered under a mutex by another thread, then
 * presents both at once.
 */
#include "platform/x11/x_monitor_screen.h"

#include <utility>

namespace lumivel::x11 {

void XMonitorScreen::SetWindow(xcb_window_t window, std::uint8_t depth,
                               const WindowPixelFormat& format) {
  presenter_.SetWindow(window, depth, format);
  window_ = window;
}

void XMonitorScreen::Exposed(const PixelRect& part) {
  const std::lock_guard lock(exposed_mutex_);
  exposed_.Add(part);
}

void XMonitorScreen::Present(Canvas& canvas) {
  PixelRegion region = canvas.TakeChanged();
  {
    // The lock covers just the emptying of exposed_; it is released before Put, so a slow
    // presentation does not hold up Exposed().
    const std::lock_guard lock(exposed_mutex_);
    for (const PixelRect& part : std::exchange(exposed_, {})) region.Add(part);
  }
  if (window_) presenter_.Put(canvas, region, {0, 0, box_.Width(), box_.Height()});
}

}  // namespace lumivel::x11
