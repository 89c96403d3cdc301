#include "platform/x11/x_input_stop.h"

namespace lumivel::x11 {

bool XInputStop::Requested() const {
  if (!surface_.OnScreen()) return false;
  surface_.ReadEvents();
  return surface_.InputWaiting();
}

void UseScreenColormap(XDisplay& display, xcb_window_t window) {
  if (!display.IsOpen() || !window) return;
  xcb_connection_t* c = display.Connection();
  const auto attributes =
      Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!attributes || attributes->visual != display.Screen().root_visual) return;
  const std::uint32_t colormap = display.Screen().default_colormap;
  xcb_change_window_attributes(c, window, XCB_CW_COLORMAP, &colormap);
  xcb_flush(c);
}

}  // namespace lumivel::x11
