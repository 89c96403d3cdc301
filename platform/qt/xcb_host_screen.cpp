/*
 * Opens a connection of its own to the X server, finds the target window, and draws canvases into
 * it through an XcbPresenter. Open must succeed before anything can be drawn. After that, drawing
 * and TakeNews both drain the event queue into shared state: the size, the pending news, whether
 * the window is gone, and the first failure. A destroyed window is not a failure, as drawing then
 * quietly stops, while a refused request or a lost connection is kept and thrown.
 */
#include "platform/qt/xcb_host_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace lumivel::qt {

namespace {

// A request that reaches the server after the window's destruction comes back with one of these
// two codes; OnEvent reads them as the window's end when they name our window.
constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadDrawable = 9;

// xcb hands out replies and errors from malloc, so they must go back through free, not delete.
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

}  // namespace

XcbHostScreen::~XcbHostScreen() { Close(); }

void XcbHostScreen::Close() {
  if (!connection_) return;
  // The presenter's destructor still sends requests over this connection, so it must go before
  // xcb_disconnect.
  presenter_.reset();
  // The window as its own background shows it: the root is the desktop again,
  // and whoever draws on it hears of the exposure.
  if (window_ && !gone_) xcb_clear_area(connection_, 1, window_, 0, 0, 0, 0);
  // Done before the process ends: whoever sees it gone sees the window cleared.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  xcb_disconnect(connection_);
  connection_ = nullptr;
}

std::optional<RuntimeError> XcbHostScreen::Open() {
  int screen_number = 0;
  // xcb_connect returns an object even when it fails, so only xcb_connection_has_error tells;
  // Close still has to release it.
  connection_ = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection_)) {
    const char* display = std::getenv("DISPLAY");
    return RuntimeError(std::string("impossible de joindre le serveur X « ") +
                        (display ? display : "") + " ».");
  }
  if (target_.root) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps to the screen that DISPLAY names: ":0.1" gives screen_number 1, so one step, and the
    // second screen's root is taken.
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    window_ = it.data->root;
  } else {
    window_ = target_.id;
  }
  if (std::optional<RuntimeError> error = FindWindow()) return error;
  presenter_ = std::make_unique<XcbPresenter>(connection_);
  presenter_->SetWindow(window_, depth_);
  return std::nullopt;
}

std::optional<RuntimeError> XcbHostScreen::FindWindow() {
  // Watched before its size is read, so that no change between the two is lost.
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  const xcb_void_cookie_t watch =
      xcb_change_window_attributes_checked(connection_, window_, XCB_CW_EVENT_MASK, &events);
  // Waits for the server's verdict, so a bad window id ends up here as an error of Open and not
  // later in the event queue. The two replies below are null if the window vanishes in between.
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

// UnfitVisual looks the visual up on the screen that owns the window, which the tree reply names
// by its root. Without a reply, root stays 0, matches no screen, and the visual is refused.
std::optional<RuntimeError> XcbHostScreen::CheckVisual(xcb_visualid_t visual, int depth) {
  xcb_window_t root = 0;
  if (const Reply<xcb_query_tree_reply_t> tree =
          Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr)))
    root = tree->root;
  const std::optional<std::string> unfit = UnfitVisual(connection_, root, visual, depth);
  if (!unfit) return std::nullopt;
  return RuntimeError(WindowName(target_, window_) + " a des pixels que Lumivel ne sait pas " +
                      "remplir (" + *unfit + ") : il lui faut 24 ou 32 bits TrueColor, masques " +
                      "0xff0000 0xff00 0xff.");
}

int XcbHostScreen::Descriptor() const {
  return connection_ ? xcb_get_file_descriptor(connection_) : -1;
}

std::unique_ptr<CanvasMemory> XcbHostScreen::MakeCanvasMemory(int width_px, int height_px) {
  return presenter_ ? presenter_->MakeCanvasMemory(width_px, height_px) : nullptr;
}

void XcbHostScreen::Present(Canvas& canvas) {
  const PixelRegion changed = canvas.TakeChanged();
  Put(canvas, changed);
  ReadEvents();
  ThrowIfFailed();
}

// Does not throw: a failure read here stays in failure_ until the next Present or TakeNews.
void XcbHostScreen::Repaint(const Canvas& canvas, const PixelRect& part) {
  Put(canvas, PixelRegion(part));
  ReadEvents();
}

// Clips to the last size the server reported, and does nothing before Open has succeeded or once
// the window is gone.
void XcbHostScreen::Put(const Canvas& canvas, const PixelRegion& region) {
  if (!gone_ && presenter_) presenter_->Put(canvas, region, {0, 0, width_, height_});
}

HostWindowNews XcbHostScreen::TakeNews() {
  ReadEvents();
  ThrowIfFailed();
  return std::exchange(news_, {});
}

// failure_ is never cleared, so once set, each later Present and TakeNews throws it again.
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
  // The top bit only marks events sent by another client with SendEvent; type 0 is the error of an
  // unchecked request, which xcb queues among the events.
  switch (event.response_type & 0x7F) {
    case 0: {
      const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
      const bool window_gone =
          (error.error_code == kBadWindow || error.error_code == kBadDrawable) &&
          error.resource_id == window_;
      if (window_gone) {
        gone_ = true;
      } else if (!failure_) {
        // Only the first failure is kept, since later ones may merely follow from it.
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
      // A mere move also sends ConfigureNotify; it counts as news only if the size differs.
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
      // Exposures add up until TakeNews. X gives a corner and a size, PixelRect wants two corners:
      // 10, 20, 100 by 50 becomes {10, 20, 110, 70}.
      news_.exposed = news_.exposed.Union(
          {expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      break;
    }
    default:
      break;
  }
}

}  // namespace lumivel::qt
