#pragma once
// What the X event loop draws into: the show's own windows, or a host's
// window in hack mode. The surface reads its events from the one connection
// and keeps what they tell until the loop takes it; presenting reads them as
// well, so that what comes during a transition (the user's input, the host's
// window destroyed) is known within a frame and nothing is lost.

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/base/errors.h"
#include "platform/canvas/pixel_region.h"
#include "platform/display/screen.h"
#include "platform/display/window.h"
#include "platform/x11/x_display.h"
#include "platform/x11/xcb_presenter.h"

namespace lumivel::x11 {

// What the surface's window went through since the loop last took it.
struct SurfaceNews {
  bool resized = false;
  bool on_screen = false;  // first shown, or mapped again
  PixelRegion exposed;     // to paint again from the canvas
  std::vector<WindowEvent> input;
};

class XSurface : public Screen {
 public:
  explicit XSurface(XDisplay& display) : display_(display) {}

  // Once the display is open: the window to draw into and its size; the
  // error where it cannot be drawn into.
  virtual std::optional<RuntimeError> Open() = 0;
  // The window shows `canvas` from now on (the show's windows are mapped).
  virtual void Show(Canvas& canvas) = 0;
  // The window goes off the screen at the end (the show's are unmapped).
  virtual void Hide() {}
  // Whether the window is on screen already, so firings need not wait.
  virtual bool OnScreen() const = 0;
  // The window went away (the host destroyed it).
  bool Gone() const { return gone_; }
  // Called once Open has read the monitors.
  std::function<void()> on_monitors_read;

  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int width_px, int height_px) override {
    return presenter_ ? presenter_->MakeCanvasMemory(width_px, height_px) : nullptr;
  }
  // Puts what changed, then reads what the server sent without waiting. A
  // request that the server refused is a run-time error.
  void Present(Canvas& canvas) override;
  // Reads what the server sent without waiting; a run-time error as Present.
  void ReadEvents();
  // Reads, then hands over what was read.
  SurfaceNews TakeNews();
  // The user's input waits to be handled.
  bool InputWaiting() const { return !news_.input.empty(); }
  // Paints that part of the window again from the canvas.
  void Repaint(const PixelRegion& lost);

 protected:
  // One event of the connection; false for those the surface does not know.
  virtual void OnEvent(const xcb_generic_event_t& event) = 0;
  // A refused request on the window itself: it is gone.
  virtual bool MeansGone(const xcb_generic_error_t& /*error*/) const { return false; }
  // The part of the canvas the window shows: as much as its size.
  PixelRect Clip() const { return {0, 0, width_, height_}; }
  // The window's new size, news of a resize where it changed.
  void TakeSize(const xcb_configure_notify_event_t& configure);

  XDisplay& display_;
  xcb_connection_t* connection() const { return display_.Connection(); }
  std::unique_ptr<XcbPresenter> presenter_;
  Canvas* canvas_ = nullptr;
  xcb_window_t window_ = 0;
  int width_ = 0, height_ = 0;  // the window's, as the server last told
  SurfaceNews news_;
  bool gone_ = false;

 private:
  void OnAnyEvent(const xcb_generic_event_t& event);
  std::optional<RuntimeError> failure_;
};

}  // namespace lumivel::x11
