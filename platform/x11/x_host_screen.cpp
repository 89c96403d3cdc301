/*
 * Draws into a window that another program owns, which can change size or vanish at any time.
 * Open() resolves the target, selects its events, checks its pixels and only then makes the
 * presenter, which needs the depth found on the way. From then on OnEvent() keeps the visible and
 * gone states current and gathers news for the event loop. Close() hands the window back cleared.
 */
#include "platform/x11/x_host_screen.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/x11/x_monitors.h"

namespace lumivel::x11 {

namespace {

// Error codes of the core X protocol.
constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadDrawable = 9;

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

std::string WindowName(const HostWindow& target, xcb_window_t window) {
  return target.root ? "la fenêtre racine (" + Hex(window) + ")" : "la fenêtre " + Hex(window);
}

}  // namespace

void XHostScreen::Close() {
  // The destructor calls this too, so a second call must do nothing.
  if (!display_.IsOpen() || closed_) return;
  closed_ = true;
  presenter_.reset();
  // The window as its own background shows it: the root is the desktop again,
  // and whoever draws on it hears of the exposure.
  if (window_ && !gone_) xcb_clear_area(connection(), 1, window_, 0, 0, 0, 0);
  // Done before the process ends: whoever sees it gone sees the window cleared.
  std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
}

std::optional<RuntimeError> XHostScreen::Open() {
  window_ = target_.root ? display_.Screen().root : target_.id;
  if (std::optional<RuntimeError> error = FindWindow()) return error;
  presenter_ = std::make_unique<XcbPresenter>(connection());
  presenter_->SetWindow(window_, depth_);
  FindShare();
  if (on_monitors_read) on_monitors_read();
  return std::nullopt;
}

void XHostScreen::FindShare() {
  xcb_connection_t* c = connection();
  const xcb_screen_t& screen = display_.Screen();
  const auto at = Owned(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, window_, screen.root, 0, 0), nullptr));
  // Without a position share_ keeps its default; Open() does not fail for it.
  if (!at) return;
  const MonitorLayout layout = ReadMonitors(c, screen).layout;
  // The window's corner in root coordinates: a 1920x1080 window at (1920, 0) gives {1920, 0, 3840,
  // 1080}.
  const PixelRect box{at->dst_x, at->dst_y, at->dst_x + width_, at->dst_y + height_};
  // others leaves out the primary monitor, hence the 1: two others make three monitors.
  share_ = {int(MonitorOfWindow(layout, box)), int(layout.others.size()) + 1};
}

std::optional<RuntimeError> XHostScreen::FindWindow() {
  xcb_connection_t* c = connection();
  // Watched before its size is read, so that no change between the two is lost.
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  // An event mask belongs to the client that sets it, so the selection the host made on its own
  // window is untouched.
  const xcb_void_cookie_t watch =
      xcb_change_window_attributes_checked(c, window_, XCB_CW_EVENT_MASK, &events);
  const auto refused = Owned(xcb_request_check(c, watch));
  const auto attributes =
      Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr));
  const auto geometry = Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
  // Any of the three may fail by itself, as the window can be destroyed between two requests.
  if (refused || !attributes || !geometry)
    return RuntimeError(WindowName(target_, window_) + " n'existe pas sur l'écran X.");
  // An InputOnly window exists and has a size but no pixels; drawing requests on it are errors.
  if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
    return RuntimeError(WindowName(target_, window_) + " ne peut pas être dessinée (InputOnly).");
  width_ = geometry->width;
  height_ = geometry->height;
  depth_ = geometry->depth;
  viewable_ = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  return CheckVisual(attributes->visual, geometry->depth);
}

std::optional<RuntimeError> XHostScreen::CheckVisual(xcb_visualid_t visual, int depth) {
  // The window's own root is asked for, as it need not lie on the screen that DISPLAY names.
  xcb_window_t root = 0;
  if (const auto tree =
          Owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window_), nullptr)))
    root = tree->root;
  const std::optional<std::string> unfit = UnfitVisual(connection(), root, visual, depth);
  if (!unfit) return std::nullopt;
  return RuntimeError(WindowName(target_, window_) + " a des pixels que Lumivel ne sait pas " +
                      "remplir (" + *unfit + ") : il lui faut 24 ou 32 bits TrueColor, masques " +
                      "0xff0000 0xff00 0xff.");
}

bool XHostScreen::MeansGone(const xcb_generic_error_t& error) const {
  // The resource is compared too: the same codes about another window or pixmap do not mean the
  // host's window is gone.
  return (error.error_code == kBadWindow || error.error_code == kBadDrawable) &&
         error.resource_id == window_;
}

void XHostScreen::OnEvent(const xcb_generic_event_t& event) {
  // The top bit only marks an event sent by another client; masked off, such an event is treated
  // like the server's own.
  switch (event.response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_)
        gone_ = true;
      break;
    case XCB_CONFIGURE_NOTIFY:
      TakeSize(reinterpret_cast<const xcb_configure_notify_event_t&>(event));
      break;
    case XCB_MAP_NOTIFY:
      viewable_ = true;
      news_.on_screen = true;
      break;
    case XCB_UNMAP_NOTIFY:
      viewable_ = false;
      break;
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      // From origin and size to corners: 100x50 at (10, 20) becomes {10, 20, 110, 70}.
      news_.exposed.Add({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      break;
    }
    default:
      break;
  }
}

}  // namespace lumivel::x11
