#pragma once
// Hack mode's screen: the host's window (or the root window), drawn into over
// the program's one connection. The canvas draws into memory shared with the
// server where it shares memory with us, and goes in from there (see
// XcbPresenter).

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

#include "platform/display/host_window.h"
#include "platform/display/monitor_output.h"
#include "platform/x11/x_surface.h"

namespace lumivel::x11 {

class XHostScreen final : public XSurface {
 public:
  XHostScreen(XDisplay& display, HostWindow target) : XSurface(display), target_(target) {}
  ~XHostScreen() override { Close(); }
  XHostScreen(const XHostScreen&) = delete;
  XHostScreen& operator=(const XHostScreen&) = delete;

  // Finds the window, checks that it takes the canvas's pixels as they are
  // (24 or 32 bits TrueColor, 0xFF0000 / 0xFF00 / 0xFF) and watches its
  // size, its exposures and its end.
  std::optional<RuntimeError> Open() override;
  // Leaves the window as its own background shows it, and waits until the
  // server has done so.
  void Close();

  int WidthPixels() const override { return width_; }
  int HeightPixels() const override { return height_; }
  // The host does not say; the show paces itself at 60 Hz.
  double RefreshHz() const override { return 60; }

  void Show(Canvas& canvas) override { canvas_ = &canvas; }
  bool OnScreen() const override { return viewable_; }
  bool SharesMemory() const { return presenter_ && presenter_->SharesMemory(); }
  // Once open: which monitor the window covers, of how many (a daemon starts
  // one copy per monitor, each on a window over its monitor).
  const MonitorShare& Share() const { return share_; }

 private:
  std::optional<RuntimeError> FindWindow();
  std::optional<RuntimeError> CheckVisual(xcb_visualid_t visual, int depth);
  void FindShare();
  void OnEvent(const xcb_generic_event_t& event) override;
  bool MeansGone(const xcb_generic_error_t& error) const override;

  HostWindow target_;
  std::uint8_t depth_ = 0;
  bool viewable_ = false;
  bool closed_ = false;
  MonitorShare share_;
};

}  // namespace lumivel::x11
