/*
 * Finds the monitors' boxes and refresh rates by asking the server afresh, from the best source
 * down. RandR 1.5 gives monitors, RandR 1.2 to 1.4 the CRTCs of connected outputs, and failing
 * both the whole screen counts as one monitor. The CRTCs are read in both RandR cases, because the
 * rates come from them. Lists are built with the primary first, since ReadMonitors passes index 0
 * on to the choice of the layout, together with Xinerama's heads.
 */
#include "platform/x11/x_monitors.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <optional>
#include <vector>

#include "platform/x11/x_display.h"

namespace lumivel::x11 {

namespace {

// Xinerama's heads, where it is active.
std::vector<PixelRect> HeadsOf(xcb_connection_t* c) {
  std::vector<PixelRect> heads;
  // The extension data belongs to the connection and must not be freed, unlike the replies in
  // Owned.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xinerama_id);
  if (!extension || !extension->present) return heads;
  // The extension can be present and yet inactive, and its heads then say nothing.
  const auto active = Owned(xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr));
  if (!active || !active->state) return heads;
  const auto screens =
      Owned(xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr));
  if (!screens) return heads;
  const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(screens.get());
  for (int i = 0; i < xcb_xinerama_query_screens_screen_info_length(screens.get()); ++i) {
    heads.push_back({info[i].x_org, info[i].y_org, info[i].x_org + info[i].width,
                     info[i].y_org + info[i].height});
  }
  return heads;
}

// RandR's minor version, where it is 1.2 or later.
std::optional<int> RandrMinor(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
  if (!extension || !extension->present) return std::nullopt;
  const auto version =
      Owned(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  // The request offers 1.5 and the server answers with what it supports: 1.4 gives 4, while 1.1
  // and a major version other than 1 give nothing.
  if (!version || version->major_version != 1 || version->minor_version < 2) return std::nullopt;
  return int(version->minor_version);
}

// RandR 1.5's active monitors, the primary one first.
std::vector<PixelRect> MonitorBoxes(xcb_connection_t* c, xcb_window_t root) {
  std::vector<PixelRect> boxes;
  // The 1 asks for active monitors only.
  const auto monitors =
      Owned(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
  if (!monitors) return boxes;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
       xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t& m = *it.data;
    const PixelRect box{m.x, m.y, m.x + m.width, m.y + m.height};
    // The primary goes to the front and the others keep their order: A, B, C with C primary
    // becomes C, A, B.
    boxes.insert(m.primary ? boxes.begin() : boxes.end(), box);
  }
  return boxes;
}

// The current configuration's outputs and modes, or where it has no outputs
// yet, the probed one's.
struct Resources {
  ReplyPtr<xcb_randr_get_screen_resources_current_reply_t> current;
  ReplyPtr<xcb_randr_get_screen_resources_reply_t> probed;
  // Copies of the lists inside the reply, so readers need not know which of the two requests
  // supplied them.
  std::vector<xcb_randr_output_t> outputs;
  std::vector<xcb_randr_mode_info_t> modes;
  // The configuration's time, sent along with the later output and CRTC queries to say which
  // configuration they are about.
  xcb_timestamp_t timestamp = 0;
};

Resources ReadResources(xcb_connection_t* c, xcb_window_t root) {
  Resources r;
  // This request returns what the server already knows, without probing the hardware. It came with
  // RandR 1.3, so a 1.2 server answers with an error, the reply is null and the probing request
  // below takes over.
  r.current = Owned(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, root), nullptr));
  if (r.current && xcb_randr_get_screen_resources_current_outputs_length(r.current.get()) > 0) {
    const auto* o = xcb_randr_get_screen_resources_current_outputs(r.current.get());
    r.outputs.assign(o, o + xcb_randr_get_screen_resources_current_outputs_length(r.current.get()));
    const auto* m = xcb_randr_get_screen_resources_current_modes(r.current.get());
    r.modes.assign(m, m + xcb_randr_get_screen_resources_current_modes_length(r.current.get()));
    r.timestamp = r.current->config_timestamp;
    return r;
  }
  r.probed = Owned(
      xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root), nullptr));
  // Without either reply the lists stay empty, and so no CRTC is found.
  if (!r.probed) return r;
  const auto* o = xcb_randr_get_screen_resources_outputs(r.probed.get());
  r.outputs.assign(o, o + xcb_randr_get_screen_resources_outputs_length(r.probed.get()));
  const auto* m = xcb_randr_get_screen_resources_modes(r.probed.get());
  r.modes.assign(m, m + xcb_randr_get_screen_resources_modes_length(r.probed.get()));
  r.timestamp = r.probed->config_timestamp;
  return r;
}

using Crtc = CrtcRate;

double ModeHz(const Resources& r, xcb_randr_mode_t mode) {
  for (const xcb_randr_mode_info_t& m : r.modes) {
    // A mode with a zero total is passed over, as it would divide by zero.
    if (m.id != mode || m.htotal == 0 || m.vtotal == 0) continue;
    // Pixels per second over pixels per frame, blanking included: 148500000 / (2200 * 1125) = 60
    // Hz.
    return double(m.dot_clock) / (double(m.htotal) * double(m.vtotal));
  }
  return 0;
}

// The CRTC of a connected output that has one.
std::optional<Crtc> OutputCrtc(xcb_connection_t* c, const Resources& r,
                               xcb_randr_output_t output) {
  const auto info = Owned(xcb_randr_get_output_info_reply(
      c, xcb_randr_get_output_info(c, output, r.timestamp), nullptr));
  // A connected output that is switched off has no CRTC, thus no place on the screen.
  if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE)
    return std::nullopt;
  const auto crtc = Owned(xcb_randr_get_crtc_info_reply(
      c, xcb_randr_get_crtc_info(c, info->crtc, r.timestamp), nullptr));
  if (!crtc) return std::nullopt;
  return Crtc{{crtc->x, crtc->y, crtc->x + crtc->width, crtc->y + crtc->height},
              ModeHz(r, crtc->mode)};
}

// RandR 1.2's connected and enabled outputs' CRTCs, the primary output's first.
std::vector<Crtc> OutputCrtcs(xcb_connection_t* c, xcb_window_t root) {
  std::vector<Crtc> crtcs;
  const auto primary =
      Owned(xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
  const Resources r = ReadResources(c, root);
  for (xcb_randr_output_t output : r.outputs) {
    const std::optional<Crtc> crtc = OutputCrtc(c, r, output);
    if (!crtc) continue;
    // Where the primary is unknown no output matches, and the CRTCs keep the server's order.
    const bool first = primary && primary->output == output;
    crtcs.insert(first ? crtcs.begin() : crtcs.end(), *crtc);
  }
  return crtcs;
}

// The right and bottom edges are outside: of two monitors side by side, 1920 wide each, x = 1919
// is in the first and x = 1920 in the second alone.
bool Holds(const PixelRect& box, int x, int y) {
  return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
}

}  // namespace

double MonitorRefreshHz(std::span<const CrtcRate> crtcs, const PixelRect& monitor) {
  for (const CrtcRate& crtc : crtcs) {
    // The monitor's top left corner decides. Where mirrored outputs share it, the first CRTC in
    // the list wins, which is the primary's if it is among them.
    if (!Holds(crtc.box, monitor.x0, monitor.y0)) continue;
    // A rate outside 20 to 500 is not believed: 144 is returned as it is, while 0, from a mode
    // that was not found, becomes 60.
    return (crtc.hz >= 20 && crtc.hz <= 500) ? crtc.hz : 60.0;
  }
  return 60.0;
}

XMonitors ReadMonitors(xcb_connection_t* c, const xcb_screen_t& screen) {
  std::vector<PixelRect> boxes;
  std::vector<Crtc> crtcs;
  if (const std::optional<int> minor = RandrMinor(c)) {
    crtcs = OutputCrtcs(c, screen.root);
    // Before 1.5 the server has no monitor list, and each CRTC's box stands for a monitor.
    if (*minor >= 5) {
      boxes = MonitorBoxes(c, screen.root);
    } else {
      for (const Crtc& crtc : crtcs) boxes.push_back(crtc.box);
    }
  }
  // Also reached when RandR is there but lists nothing; from here on boxes has at least one entry,
  // so index 0 is valid.
  if (boxes.empty()) boxes.push_back({0, 0, screen.width_in_pixels, screen.height_in_pixels});
  XMonitors monitors;
  monitors.layout = ChooseMonitors(boxes, 0, HeadsOf(c));
  monitors.refresh_hz = MonitorRefreshHz(crtcs, monitors.layout.primary);
  // others_hz runs parallel to layout.others: the same index means the same monitor.
  for (const PixelRect& other : monitors.layout.others)
    monitors.others_hz.push_back(MonitorRefreshHz(crtcs, other));
  return monitors;
}

}  // namespace lumivel::x11
