/*
 * Sends the changed rectangles of a canvas to an X window, choosing among three paths. SetWindow
 * fixes the window, the graphics context and whether pixels need converting; Put draws nothing
 * until it has run. Put then converts pixels, or points the server at the canvas's shared segment,
 * or copies pixels into requests. The shared path leaves one pending reply in in_flight_, and
 * WaitForServer collects it before the segment is written again or released.
 */
#include "platform/x11/xcb_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumivel::x11 {

namespace {

constexpr std::size_t kPutImageHeaderBytes = 24;

bool SharedMemoryWanted(xcb_connection_t* c) {
  const char* no_shm = std::getenv("LUMIVEL_NO_SHM");
  // Setting the variable to an empty string counts as not setting it; a non-empty value, even "0",
  // turns sharing off.
  if (no_shm && *no_shm) return false;
  // A request of an extension that the server lacks would close the connection.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  xcb_shm_query_version_reply_t* reply =
      xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
  std::free(reply);
  return reply != nullptr;
}

}  // namespace

// A segment the server attached: the canvas's pixels. It goes once the server
// has read it for the last time.
class XcbPresenter::SharedImage final : public CanvasMemory {
 public:
  SharedImage(XcbPresenter& owner, std::uint32_t* address, xcb_shm_seg_t segment)
      : CanvasMemory(address), owner_(owner), segment_(segment) {}
  // The order matters: the server may still be reading, so wait first, then have it detach, and
  // flush so that the request really leaves. MakeCanvasMemory has already marked the segment for
  // removal, so the system frees it once both sides have detached.
  ~SharedImage() override {
    owner_.WaitForServer();
    xcb_shm_detach(owner_.connection_, segment_);
    xcb_flush(owner_.connection_);
    shmdt(Pixels());
  }
  const XcbPresenter& Owner() const { return owner_; }
  xcb_shm_seg_t Segment() const { return segment_; }

 private:
  // The pending read is tracked for the presenter, not for each segment, so this waits for the
  // latest shared put, whichever segment it used.
  void WaitForReaders() override { owner_.WaitForServer(); }

  XcbPresenter& owner_;
  xcb_shm_seg_t segment_;
};

std::vector<PixelRect> PutImagePieces(const PixelRect& part, std::size_t max_request_bytes) {
  std::vector<PixelRect> pieces;
  if (part.Empty()) return pieces;
  // The test keeps the unsigned subtraction from wrapping on a tiny limit and leaves room for at
  // least one pixel. A limit of 262140 bytes gives (262140 - 24) / 4 = 65529 pixels.
  const std::size_t room = max_request_bytes > kPutImageHeaderBytes + 4
                               ? (max_request_bytes - kPutImageHeaderBytes) / 4
                               : 1;  // pixels per request
  const std::size_t row = std::size_t(part.Width());
  if (row <= room) {
    // At least 1, since a row fits. With room for 65529 pixels and rows of 1920, a band has 34
    // rows; the last band is cut at y1.
    const int rows = int(std::min<std::size_t>(room / row, std::size_t(part.Height())));
    for (int y = part.y0; y < part.y1; y += rows)
      pieces.push_back({part.x0, y, part.x1, std::min(y + rows, part.y1)});
    return pieces;
  }
  // Here one row is longer than a request. With room for 1000 pixels, a row of 2500 goes as 1000,
  // 1000 and 500.
  for (int y = part.y0; y < part.y1; ++y)
    for (int x = part.x0; x < part.x1; x += int(room))
      pieces.push_back({x, y, int(std::min<std::size_t>(std::size_t(x) + room, part.x1)), y + 1});
  return pieces;
}

// xcb gives the request limit in units of four bytes, hence the factor.
XcbPresenter::XcbPresenter(xcb_connection_t* connection)
    : connection_(connection),
      max_request_bytes_(std::size_t(xcb_get_maximum_request_length(connection)) * 4),
      shm_available_(SharedMemoryWanted(connection)) {}

XcbPresenter::~XcbPresenter() {
  WaitForServer();
  if (gc_) xcb_free_gc(connection_, gc_);
  xcb_flush(connection_);
}

void XcbPresenter::SetWindow(xcb_window_t window, std::uint8_t depth,
                             const WindowPixelFormat& format) {
  // A context fits only drawables of the root and depth it was made for, so a new window gets a
  // new one.
  if (gc_) xcb_free_gc(connection_, gc_);
  window_ = window;
  depth_ = depth;
  converting_.reset();
  if (!format.IsCanvasFormat()) converting_ = format;
  gc_ = xcb_generate_id(connection_);
  // Without this, copies made with the context could bring GraphicsExpose or NoExpose events into
  // the queue.
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
}

bool XcbPresenter::SetWindowIfFit(xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr);
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  // Either reply is null when its request fails, for instance for a window that is gone; the tests
  // come before the fields are read.
  const bool fits = attributes && geometry &&
                    !UnfitVisual(connection_, geometry->root, attributes->visual, geometry->depth);
  if (fits) SetWindow(window, geometry->depth);
  std::free(attributes);
  std::free(geometry);
  return fits;
}

std::unique_ptr<CanvasMemory> XcbPresenter::MakeCanvasMemory(int width_px, int height_px) {
  // The server copies a segment's pixels as they are, so shared memory is no use to a window that
  // needs conversion.
  if (!shm_available_ || converting_) return nullptr;
  const std::size_t bytes = std::size_t(width_px) * std::size_t(height_px) * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  // A failed shmget is given the value that shmat returns on failure, so one test below covers
  // both.
  void* address = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    // One failure ends sharing for this presenter; later calls return at the top without trying
    // again.
    shm_available_ = false;
    return nullptr;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  // The check waits for the server's answer, so the segment is not marked for removal before the
  // server has attached it. The final 1 lets the server only read.
  xcb_generic_error_t* refused = xcb_request_check(
      connection_, xcb_shm_attach_checked(connection_, segment, std::uint32_t(id), 1));
  // Both sides have it now (or never will): it goes when both let it go.
  shmctl(id, IPC_RMID, nullptr);
  if (refused) {
    // A server on another machine: PutImage from now on.
    std::free(refused);
    shmdt(address);
    shm_available_ = false;
    return nullptr;
  }
  return std::make_unique<SharedImage>(*this, static_cast<std::uint32_t*>(address), segment);
}

void XcbPresenter::Put(const Canvas& canvas, const PixelRegion& region, const PixelRect& clip) {
  if (!window_) return;
  // Clipping to the canvas keeps the row accesses and the narrow casts of the put methods within
  // its bounds.
  const PixelRegion parts =
      region.Clipped(clip.Intersect({0, 0, canvas.WidthPixels(), canvas.HeightPixels()}));
  if (parts.Empty()) return;
  // Null for ordinary memory. A segment made by another presenter also goes by requests, since its
  // pending read would be tracked there and not here.
  auto* shared = dynamic_cast<SharedImage*>(canvas.Memory());
  // Tested first, because a canvas may still have a shared segment from before the window's format
  // changed.
  if (converting_) {
    for (const PixelRect& part : parts) PutConverted(canvas, part);
  } else if (shared && &shared->Owner() == this) {
    PutShared(*shared, canvas, parts);
  } else {
    for (const PixelRect& part : parts) PutByRequests(canvas, part);
  }
  xcb_flush(connection_);
}

void XcbPresenter::PutShared(SharedImage& image, const Canvas& canvas, const PixelRegion& region) {
  for (const PixelRect& part : region) {
    // The full canvas size tells the server how long a row in the segment is; the part is then
    // read from and drawn at the same coordinates.
    xcb_shm_put_image(connection_, window_, gc_, std::uint16_t(canvas.WidthPixels()),
                      std::uint16_t(canvas.HeightPixels()), std::uint16_t(part.x0),
                      std::uint16_t(part.y0), std::uint16_t(part.Width()),
                      std::uint16_t(part.Height()), std::int16_t(part.x0), std::int16_t(part.y0),
                      depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, image.Segment(), 0);
  }
  // Its reply comes once the server has read the image: the canvas's next
  // write waits for it. An earlier one is answered before it.
  if (in_flight_) xcb_discard_reply(connection_, in_flight_->sequence);
  // The focus itself is of no interest: any request with a reply would mark the point that the
  // server has reached. Only the newest cookie is kept.
  in_flight_ = xcb_get_input_focus(connection_);
  image.MarkRead();
}

void XcbPresenter::PutByRequests(const Canvas& canvas, const PixelRect& part) {
  // Full-width bands go straight from the canvas, which relies on its rows lying one after another
  // without gaps. Narrower parts have their rows packed together first.
  const bool whole_rows = part.x0 == 0 && part.x1 == canvas.WidthPixels();
  for (const PixelRect& piece : PutImagePieces(part, max_request_bytes_)) {
    const std::size_t row = std::size_t(piece.Width());
    const std::uint32_t* data = canvas.Row(piece.y0) + piece.x0;
    if (!whole_rows) {
      staging_.resize(row * std::size_t(piece.Height()));
      for (int y = piece.y0; y < piece.y1; ++y)
        std::memcpy(staging_.data() + std::size_t(y - piece.y0) * row, canvas.Row(y) + piece.x0,
                    row * 4);
      data = staging_.data();
    }
    // xcb has copied or sent the data when this returns, so staging_ can be refilled for the next
    // piece.
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(row),
                  std::uint16_t(piece.Height()), std::int16_t(piece.x0), std::int16_t(piece.y0), 0,
                  depth_, std::uint32_t(row * std::size_t(piece.Height()) * 4),
                  reinterpret_cast<const std::uint8_t*>(data));
  }
}

// The window's pixels are not the canvas's: each piece is converted first,
// its rows padded as the server's format wants.
void XcbPresenter::PutConverted(const Canvas& canvas, const PixelRect& part) {
  const WindowPixelFormat& format = *converting_;
  const std::size_t bytes_per_pixel = std::size_t(format.bits_per_pixel) / 8;
  // At least one byte, so the rounding below never divides by zero.
  const std::size_t pad = std::size_t(std::max(format.scanline_pad, 8)) / 8;
  for (const PixelRect& piece : PutImagePieces(part, max_request_bytes_)) {
    // Rounds the row up to the pad: 5 pixels of 3 bytes with a pad of 4 make 15, then 16 bytes.
    // Pieces are cut for 4 bytes a pixel, so rows of up to 32 bits a pixel, padded to at most 32
    // bits, still fit a request.
    const std::size_t row_bytes =
        (std::size_t(piece.Width()) * bytes_per_pixel + pad - 1) / pad * pad;
    converted_.assign(row_bytes * std::size_t(piece.Height()), 0);
    for (int y = piece.y0; y < piece.y1; ++y) {
      std::uint8_t* out = converted_.data() + std::size_t(y - piece.y0) * row_bytes;
      const std::uint32_t* in = canvas.Row(y) + piece.x0;
      for (int x = 0; x < piece.Width(); ++x, out += bytes_per_pixel) {
        const std::uint32_t pixel = format.Convert(in[x]);
        for (std::size_t b = 0; b < bytes_per_pixel; ++b) {
          // For two bytes, the pixel 0xF81F is stored as F8 1F with the most significant byte
          // first, else as 1F F8.
          const std::size_t shift =
              8 * (format.most_significant_first ? bytes_per_pixel - 1 - b : b);
          out[b] = std::uint8_t(pixel >> shift);
        }
      }
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  std::uint16_t(piece.Width()), std::uint16_t(piece.Height()),
                  std::int16_t(piece.x0), std::int16_t(piece.y0), 0, depth_,
                  std::uint32_t(converted_.size()), converted_.data());
  }
}

void XcbPresenter::WaitForServer() {
  // Nothing is pending after puts by request, as their pixels were copied on the way out.
  if (!in_flight_) return;
  // Blocks until the reply is there. A reply can be fetched only once, so the cookie is dropped
  // afterwards.
  std::free(xcb_get_input_focus_reply(connection_, *in_flight_, nullptr));
  in_flight_.reset();
}

}  // namespace lumivel::x11
