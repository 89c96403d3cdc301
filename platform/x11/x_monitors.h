#pragma once
// The monitors of an X screen as RandR and Xinerama tell them, and the refresh
// rate of each.

#include <xcb/xcb.h>

#include <span>
#include <vector>

#include "platform/display/monitors.h"

namespace lumivel::x11 {

struct XMonitors {
  MonitorLayout layout;
  // The refresh rate of the primary monitor's CRTC, and of each other's in
  // the order of layout.others; 60 where RandR does not tell or tells one
  // outside 20..500.
  double refresh_hz = 60;
  std::vector<double> others_hz;
};

// A CRTC's place and the rate of its mode (0 where it has none).
struct CrtcRate {
  PixelRect box;
  double hz = 0;
};

// The rate of the CRTC that shows the monitor's top-left corner; 60 where
// none does, or its rate lies outside 20..500.
double MonitorRefreshHz(std::span<const CrtcRate> crtcs, const PixelRect& monitor);

// RandR's monitors from RandR 1.5 on, else its connected outputs with a CRTC,
// the primary one first; without them one monitor of the root window's size;
// then Xinerama's heads where they tell other monitors (ChooseMonitors).
XMonitors ReadMonitors(xcb_connection_t* connection, const xcb_screen_t& screen);

}  // namespace lumivel::x11
