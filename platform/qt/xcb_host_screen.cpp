#include "platform/qt/xcb_host_screen.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace lumivel::qt {

namespace {

constexpr std::size_t kPutImageHeaderBytes = 24;
constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadDrawable = 9;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

std::string WindowName(const HostWindow& target, xcb_window_t window) {
  return target.root ? "la fenêtre racine (" + Hex(window) + ")" : "la fenêtre " + Hex(window);
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* c, xcb_window_t root) {
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
    if (it.data->root == root) return it.data;
  return nullptr;
}

const xcb_visualtype_t* FindVisual(const xcb_screen_t& screen, xcb_visualid_t id) {
  for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == id) return v.data;
  return nullptr;
}

bool ThirtyTwoBitPixels(xcb_connection_t* c, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) return f.data->bits_per_pixel == 32;
  return false;
}

}  // namespace

std::vector<PixelRect> PutImagePieces(const PixelRect& part, std::size_t max_request_bytes) {
  std::vector<PixelRect> pieces;
  if (part.Empty()) return pieces;
  const std::size_t room = max_request_bytes > kPutImageHeaderBytes + 4
                               ? (max_request_bytes - kPutImageHeaderBytes) / 4
                               : 1;  // pixels per request
  const std::size_t row = std::size_t(part.Width());
  if (row <= room) {
    const int rows = int(std::min<std::size_t>(room / row, std::size_t(part.Height())));
    for (int y = part.y0; y < part.y1; y += rows)
      pieces.push_back({part.x0, y, part.x1, std::min(y + rows, part.y1)});
    return pieces;
  }
  for (int y = part.y0; y < part.y1; ++y)
    for (int x = part.x0; x < part.x1; x += int(room))
      pieces.push_back({x, y, int(std::min<std::size_t>(std::size_t(x) + room, part.x1)), y + 1});
  return pieces;
}

XcbHostScreen::~XcbHostScreen() {
  if (!connection_) return;
  DropSharedImage();
  // The window as its own background shows it: the root is the desktop again,
  // and whoever draws on it hears of the exposure.
  if (window_ && !gone_) xcb_clear_area(connection_, 1, window_, 0, 0, 0, 0);
  // Done before the process ends: whoever sees it gone sees the window cleared.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  xcb_disconnect(connection_);
}

std::optional<RuntimeError> XcbHostScreen::Open() {
  int screen_number = 0;
  connection_ = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection_)) {
    const char* display = std::getenv("DISPLAY");
    return RuntimeError(std::string("impossible de joindre le serveur X « ") +
                        (display ? display : "") + " ».");
  }
  if (target_.root) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    window_ = it.data->root;
  } else {
    window_ = target_.id;
  }
  if (std::optional<RuntimeError> error = FindWindow()) return error;
  gc_ = xcb_generate_id(connection_);
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  max_request_bytes_ = std::size_t(xcb_get_maximum_request_length(connection_)) * 4;
  const Reply<xcb_shm_query_version_reply_t> shm =
      Own(xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
  // LUMIVEL_NO_SHM=1 takes the PutImage way, to compare the two.
  const char* no_shm = std::getenv("LUMIVEL_NO_SHM");
  shm_available_ = shm != nullptr && !(no_shm && *no_shm);
  return std::nullopt;
}

std::optional<RuntimeError> XcbHostScreen::FindWindow() {
  // Watched before its size is read, so that no change between the two is lost.
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  const xcb_void_cookie_t watch =
      xcb_change_window_attributes_checked(connection_, window_, XCB_CW_EVENT_MASK, &events);
  const Reply<xcb_generic_error_t> refused = Own(xcb_request_check(connection_, watch));
  const Reply<xcb_get_window_attributes_reply_t> attributes = Own(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window_), nullptr));
  const Reply<xcb_get_geometry_reply_t> geometry =
      Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
  if (refused || !attributes || !geometry)
    return RuntimeError(WindowName(target_, window_) + " n'existe pas sur l'écran X.");
  if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
    return RuntimeError(WindowName(target_, window_) + " ne peut pas être dessinée (InputOnly).");
  width_ = geometry->width;
  height_ = geometry->height;
  depth_ = geometry->depth;
  viewable_ = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  return CheckVisual(attributes->visual, geometry->depth);
}

std::optional<RuntimeError> XcbHostScreen::CheckVisual(xcb_visualid_t visual, int depth) {
  const xcb_screen_t* screen = nullptr;
  if (const Reply<xcb_query_tree_reply_t> tree =
          Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr)))
    screen = ScreenOfRoot(connection_, tree->root);
  const xcb_visualtype_t* type = screen ? FindVisual(*screen, visual) : nullptr;
  const bool fits = type && (depth == 24 || depth == 32) &&
                    type->_class == XCB_VISUAL_CLASS_TRUE_COLOR && type->red_mask == 0xFF0000 &&
                    type->green_mask == 0xFF00 && type->blue_mask == 0xFF &&
                    ThirtyTwoBitPixels(connection_, std::uint8_t(depth));
  if (fits) return std::nullopt;
  std::string what = "profondeur " + std::to_string(depth);
  if (type) {
    what += type->_class == XCB_VISUAL_CLASS_TRUE_COLOR ? ", TrueColor" : ", pas TrueColor";
    what += ", masques " + Hex(type->red_mask) + " " + Hex(type->green_mask) + " " +
            Hex(type->blue_mask);
  }
  return RuntimeError(WindowName(target_, window_) + " a des pixels que Lumivel ne sait pas " +
                      "remplir (" + what + ") : il lui faut 24 ou 32 bits TrueColor, masques " +
                      "0xff0000 0xff00 0xff.");
}

int XcbHostScreen::Descriptor() const {
  return connection_ ? xcb_get_file_descriptor(connection_) : -1;
}

void XcbHostScreen::Present(Canvas& canvas) {
  const PixelRect changed = canvas.TakeChanged();
  if (!gone_ && connection_) Put(canvas, changed);
  ReadEvents();
  ThrowIfFailed();
}

void XcbHostScreen::Repaint(const Canvas& canvas, const PixelRect& part) {
  if (!gone_ && connection_) Put(canvas, part);
  ReadEvents();
}

HostWindowNews XcbHostScreen::TakeNews() {
  ReadEvents();
  ThrowIfFailed();
  return std::exchange(news_, {});
}

void XcbHostScreen::ThrowIfFailed() const {
  if (failure_) throw *failure_;
}

void XcbHostScreen::ReadEvents() {
  if (!connection_) return;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    OnEvent(*event);
    std::free(event);
  }
  if (xcb_connection_has_error(connection_) && !failure_)
    failure_ = RuntimeError("la connexion au serveur X est perdue.");
}

void XcbHostScreen::OnEvent(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7F) {
    case 0: {
      const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
      const bool window_gone =
          (error.error_code == kBadWindow || error.error_code == kBadDrawable) &&
          error.resource_id == window_;
      if (window_gone) {
        gone_ = true;
      } else if (!failure_) {
        failure_ = RuntimeError("le serveur X a refusé une requête (erreur " +
                                std::to_string(error.error_code) + ", requête " +
                                std::to_string(error.major_code) + ").");
      }
      break;
    }
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_)
        gone_ = true;
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configure.window != window_) break;
      if (configure.width != width_ || configure.height != height_) news_.resized = true;
      width_ = configure.width;
      height_ = configure.height;
      break;
    }
    case XCB_MAP_NOTIFY:
      viewable_ = true;
      news_.mapped = true;
      break;
    case XCB_UNMAP_NOTIFY:
      viewable_ = false;
      break;
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      news_.exposed = news_.exposed.Union(
          {expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      break;
    }
    default:
      break;
  }
}

void XcbHostScreen::Put(const Canvas& canvas, PixelRect part) {
  part = part.Intersect(
      {0, 0, std::min(canvas.WidthPixels(), width_), std::min(canvas.HeightPixels(), height_)});
  if (part.Empty()) return;
  if (shm_available_ &&
      (shm_.width != canvas.WidthPixels() || shm_.height != canvas.HeightPixels()))
    shm_available_ = MakeSharedImage(canvas.WidthPixels(), canvas.HeightPixels());
  if (shm_available_) {
    PutShared(canvas, part);
  } else {
    PutByRequests(canvas, part);
  }
  xcb_flush(connection_);
}

void XcbHostScreen::PutShared(const Canvas& canvas, const PixelRect& part) {
  WaitForServer();
  const std::size_t bytes = std::size_t(part.Width()) * 4;
  for (int y = part.y0; y < part.y1; ++y)
    std::memcpy(shm_.address + std::size_t(y) * shm_.width + part.x0, canvas.Row(y) + part.x0,
                bytes);
  xcb_shm_put_image(connection_, window_, gc_, std::uint16_t(shm_.width),
                    std::uint16_t(shm_.height), std::uint16_t(part.x0), std::uint16_t(part.y0),
                    std::uint16_t(part.Width()), std::uint16_t(part.Height()),
                    std::int16_t(part.x0), std::int16_t(part.y0), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP,
                    0, shm_.segment, 0);
  // Its reply comes once the server has read the image: the next frame waits
  // for it before writing into the shared memory again.
  in_flight_ = xcb_get_input_focus(connection_);
}

void XcbHostScreen::PutByRequests(const Canvas& canvas, const PixelRect& part) {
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
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(row),
                  std::uint16_t(piece.Height()), std::int16_t(piece.x0), std::int16_t(piece.y0), 0,
                  depth_, std::uint32_t(row * std::size_t(piece.Height()) * 4),
                  reinterpret_cast<const std::uint8_t*>(data));
  }
}

void XcbHostScreen::WaitForServer() {
  if (!in_flight_) return;
  std::free(xcb_get_input_focus_reply(connection_, *in_flight_, nullptr));
  in_flight_.reset();
}

bool XcbHostScreen::MakeSharedImage(int width, int height) {
  DropSharedImage();
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  const Reply<xcb_generic_error_t> refused = Own(xcb_request_check(
      connection_, xcb_shm_attach_checked(connection_, segment, std::uint32_t(id), 1)));
  // Both sides have it now (or never will): it goes when both let it go.
  shmctl(id, IPC_RMID, nullptr);
  if (refused) {
    shmdt(address);
    return false;
  }
  shm_ = {static_cast<std::uint32_t*>(address), segment, width, height};
  return true;
}

void XcbHostScreen::DropSharedImage() {
  if (!shm_.address) return;
  WaitForServer();
  xcb_shm_detach(connection_, shm_.segment);
  xcb_flush(connection_);
  shmdt(shm_.address);
  shm_ = {};
}

}  // namespace lumivel::qt
