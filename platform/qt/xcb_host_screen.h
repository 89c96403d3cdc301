#pragma once
// Hack mode's screen: the host's window (or the root window), drawn into over
// a connection of its own to the X server. The canvas draws into memory
// shared with the server where it shares memory with us, and goes in from
// there (see XcbPresenter).

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/errors.h"
#include "platform/canvas/geometry.h"
#include "platform/display/host_window.h"
#include "platform/qt/xcb_presenter.h"
#include "platform/display/screen.h"

namespace lumivel::qt {

// What the window went through since it was last asked.
struct HostWindowNews {
  bool resized = false;
  bool mapped = false;
  PixelRect exposed;  // to paint again from the canvas
};

class XcbHostScreen final : public Screen {
 public:
  explicit XcbHostScreen(HostWindow target) : target_(target) {}
  ~XcbHostScreen() override;
  XcbHostScreen(const XcbHostScreen&) = delete;
  XcbHostScreen& operator=(const XcbHostScreen&) = delete;

  // Connects, finds the window, checks that it takes the canvas's pixels as
  // they are (24 or 32 bits TrueColor, 0xFF0000 / 0xFF00 / 0xFF) and watches
  // its size, its exposures and its end. The error when it cannot.
  std::optional<RuntimeError> Open();
  // Leaves the window as its own background shows it and disconnects; the
  // destructor does it where it was not done before.
  void Close();

  int WidthPixels() const override { return width_; }
  int HeightPixels() const override { return height_; }
  // The host does not say; the show paces itself at 60 Hz.
  double RefreshHz() const override { return 60; }
  // Memory shared with the server, where it shares memory with us.
  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int width_px, int height_px) override;
  // Puts what changed into the window, then reads what the server sent
  // without waiting: a window destroyed meanwhile is Gone() within a frame. A
  // request that the server refused is a run-time error.
  void Present(Canvas& canvas) override;

  // Paints that part of the window again from the canvas.
  void Repaint(const Canvas& canvas, const PixelRect& part);
  // News read but not yet taken.
  bool HasNews() const { return news_.resized || news_.mapped || !news_.exposed.Empty(); }
  // Reads what the server sent, without waiting; a run-time error when the
  // server refused a request or the connection is lost.
  HostWindowNews TakeNews();
  // The window was destroyed.
  bool Gone() const { return gone_; }
  bool Viewable() const { return viewable_; }
  // Readable when the server has sent something.
  int Descriptor() const;
  bool SharesMemory() const { return presenter_ && presenter_->SharesMemory(); }

 private:
  std::optional<RuntimeError> FindWindow();
  std::optional<RuntimeError> CheckVisual(xcb_visualid_t visual, int depth);
  void ReadEvents();
  void OnEvent(const xcb_generic_event_t& event);
  void Put(const Canvas& canvas, const PixelRegion& region);
  void ThrowIfFailed() const;

  HostWindow target_;
  xcb_connection_t* connection_ = nullptr;
  std::unique_ptr<XcbPresenter> presenter_;
  xcb_window_t window_ = 0;
  int width_ = 0, height_ = 0;
  std::uint8_t depth_ = 0;
  HostWindowNews news_;
  bool gone_ = false;
  bool viewable_ = false;
  std::optional<RuntimeError> failure_;
};

}  // namespace lumivel::qt
