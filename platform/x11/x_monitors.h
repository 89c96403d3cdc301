#pragma once
// The monitors of an X screen as RandR and Xinerama tell them, and the refresh
// rate of the primary one.

#include <xcb/xcb.h>

#include "platform/display/monitors.h"

namespace lumivel::x11 {

struct XMonitors {
  MonitorLayout layout;
  // The refresh rate of the primary monitor's CRTC; 60 where RandR does not
  // tell or tells one outside 20..500.
  double refresh_hz = 60;
};

// RandR's monitors from RandR 1.5 on, else its connected outputs with a CRTC,
// the primary one first; without them one monitor of the root window's size;
// then Xinerama's heads where they tell other monitors (ChooseMonitors).
XMonitors ReadMonitors(xcb_connection_t* connection, const xcb_screen_t& screen);

}  // namespace lumivel::x11
