#pragma once
// The show's own windows: the show window over the primary monitor, which
// the canvas goes into, and a window over each other monitor, which that
// monitor's show goes into (XMonitorScreen). All are
// borderless, full screen and above the others, out of the task bar, with an
// invisible pointer; the show window holds the keyboard and the pointer. Key
// releases and button releases on any of them are the user's input.

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/x_monitor_screen.h"
#include "platform/x11/x_monitors.h"
#include "platform/x11/x_surface.h"

namespace lumivel::x11 {

class XShowScreen final : public XSurface {
 public:
  explicit XShowScreen(XDisplay& display) : XSurface(display) {}
  ~XShowScreen() override;
  XShowScreen(const XShowScreen&) = delete;
  XShowScreen& operator=(const XShowScreen&) = delete;

  // Reads the monitors and the refresh rate of the primary one; until then the
  // screen has no pixels. The error where the screen's pixels are not the
  // canvas's.
  std::optional<RuntimeError> Open() override;

  int WidthPixels() const override { return monitors_.layout.primary.Width(); }
  int HeightPixels() const override { return monitors_.layout.primary.Height(); }
  double RefreshHz() const override { return monitors_.refresh_hz; }

  // The other monitors, once open: the primary first, then by their place,
  // left to right, then top to bottom.
  const std::vector<std::unique_ptr<XMonitorScreen>>& OtherMonitors() const { return others_; }

  // Makes and maps the windows: the other monitors' first, the show window last.
  void Show(Canvas& canvas) override;
  void Hide() override;
  bool OnScreen() const override { return exposed_; }

  // The show window, or 0 before it is made, and where it stands.
  xcb_window_t Window() const { return window_; }
  const PixelRect& WindowBox() const { return monitors_.layout.primary; }
  // Gives the keyboard and the pointer up, for a message box above the show.
  void ReleaseInput();

 private:
  xcb_window_t MakeWindow(const PixelRect& box, const std::string& title);
  void Grab();
  void OnEvent(const xcb_generic_event_t& event) override;
  bool Ours(xcb_window_t window) const;
  XMonitorScreen* OtherAt(xcb_window_t window) const;
  bool AutoRepeated(const xcb_key_release_event_t& release);

  XMonitors monitors_;
  WindowPixelFormat format_;  // of the screen's default visual, which every window of the show has
  xcb_cursor_t invisible_ = 0;
  xcb_atom_t wm_protocols_ = 0, wm_delete_ = 0;
  std::vector<std::unique_ptr<XMonitorScreen>> others_;
  bool exposed_ = false;
  bool grabbed_ = false;
};

}  // namespace lumivel::x11
