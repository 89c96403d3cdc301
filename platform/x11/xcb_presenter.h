#pragma once
// Puts a canvas into an X window over an xcb connection: by MIT-SHM straight
// from the canvas's own memory where the server shares memory with us (the
// canvas then draws into a segment that the server reads), else by PutImage
// requests no longer than the server takes. Only the changed rectangles go.
// The hack's screen and the show window both present through it.

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/canvas_memory.h"
#include "platform/canvas/geometry.h"
#include "platform/canvas/pixel_region.h"
#include "platform/x11/x_pixel_format.h"

namespace lumivel::x11 {

class XcbPresenter final : public CanvasMemorySource {
 public:
  // Over `connection`, which outlives the presenter; the presenter outlives
  // the memory it makes. LUMIVEL_NO_SHM=1 takes the PutImage way, to compare.
  explicit XcbPresenter(xcb_connection_t* connection);
  ~XcbPresenter() override;
  XcbPresenter(const XcbPresenter&) = delete;
  XcbPresenter& operator=(const XcbPresenter&) = delete;

  // The window that Put draws into, of that depth and pixel format. A format
  // other than the canvas's goes by converted PutImage requests.
  void SetWindow(xcb_window_t window, std::uint8_t depth, const WindowPixelFormat& format = {});
  // SetWindow for a window whose pixels are the canvas's as they are; false,
  // and no window, for any other.
  bool SetWindowIfFit(xcb_window_t window);
  // A segment shared with the server; nullptr when the server shares none.
  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int width_px, int height_px) override;
  // Puts the region of the canvas within `clip` at the same place in the
  // window and flushes; it waits for nothing. The canvas's next write waits
  // until the server has read its memory.
  void Put(const Canvas& canvas, const PixelRegion& region, const PixelRect& clip);
  // Returns once the server has read what was put so far.
  void WaitForServer();
  // Whether the memory it makes is shared (until a segment is refused).
  bool SharesMemory() const { return shm_available_; }

 private:
  class SharedImage;
  void PutShared(SharedImage& image, const Canvas& canvas, const PixelRegion& region);
  void PutByRequests(const Canvas& canvas, const PixelRect& part);
  void PutConverted(const Canvas& canvas, const PixelRect& part);

  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::uint8_t depth_ = 24;
  std::size_t max_request_bytes_ = 0;
  bool shm_available_ = false;
  std::optional<xcb_get_input_focus_cookie_t> in_flight_;  // the server still reads
  std::vector<std::uint32_t> staging_;
  std::optional<WindowPixelFormat> converting_;  // the window's format, where not the canvas's
  std::vector<std::uint8_t> converted_;
};

// The pieces of `part` that each fit in one PutImage request of at most
// max_request_bytes: bands of whole rows, or parts of one row when a row alone
// is too long. They cover `part` exactly, top to bottom.
std::vector<PixelRect> PutImagePieces(const PixelRect& part, std::size_t max_request_bytes);

}  // namespace lumivel::x11
