/*
 * Talks to the X server through libxcb, both before Qt starts and while it runs. ProbeXDisplay
 * opens a short-lived connection of its own, turns a failure into a sentence for the user, selects
 * Qt's xcb platform through the environment and, when asked, measures the primary monitor over
 * that same connection. It has to run before the application is made, because Qt reads
 * QT_QPA_PLATFORM at that moment. The functions after it borrow Qt's own connection, which they
 * must not close, and do nothing where Qt has none.
 */
#include "platform/qt/qt_x11.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/monitors.h"

namespace lumivel::qt {

namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// libxcb allocates each reply with malloc and leaves it to the caller, hence free as the deleter.
// A request that failed gives a null reply, so callers test the pointer before reading it.
template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

// A variable set to the empty string counts as not set.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// "xcb", or "xcb:options": Qt's syntax for a platform and its options.
bool NamesXcb(std::string_view platform) { return platform.substr(0, platform.find(':')) == "xcb"; }

bool WaylandSession() {
  const char* type = Variable("XDG_SESSION_TYPE");
  return Variable("WAYLAND_DISPLAY") || (type && std::string_view(type) == "wayland");
}

// What libxcb writes on standard error while it lives: the reason a server
// gives for refusing a connection, which libxcb prints itself.
class ErrorOutputCapture {
 public:
  ErrorOutputCapture() {
    // Non-blocking matters in Take: this object still holds the write end, so a read of the
    // drained pipe would wait forever instead of ending the loop.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = dup(STDERR_FILENO);
    // When dup2 fails, Restore closes the copy and sets saved_ back to -1, so Working() reports
    // that nothing is captured.
    if (saved_ < 0 || dup2(pipe_[1], STDERR_FILENO) < 0) Restore();
  }
  ~ErrorOutputCapture() {
    Restore();
    for (int fd : pipe_)
      if (fd >= 0) close(fd);
  }
  // True only until Take or the destructor puts standard error back, so it has to be asked before
  // Take.
  bool Working() const { return saved_ >= 0; }
  // Puts standard error back; what was written meanwhile.
  std::string Take() {
    Restore();
    std::string text;
    char buffer[512];
    ssize_t n;
    while (pipe_[0] >= 0 && (n = read(pipe_[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    // Makes a second call harmless: Take restores early, and the destructor then finds nothing
    // left to do.
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

std::string Reason(int error, bool told_refusal, bool could_tell) {
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "nom d'écran invalide";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "ce numéro d'écran n'existe pas sur le serveur X";
    case XCB_CONN_ERROR:
      // XCB_CONN_ERROR stands both for a server that refused and for one that did not answer. Only
      // the text captured from standard error tells them apart, so without a capture the message
      // stays neutral.
      if (!could_tell) return "connexion impossible";
      return told_refusal ? "connexion refusée" : "aucun serveur X ne répond";
    default:
      return "erreur de connexion " + std::to_string(error);
  }
}

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// A connection to the display, open, or the error that says why there is none.
struct Connected {
  Connection connection{nullptr, &xcb_disconnect};
  int screen_number = 0;
  std::optional<RuntimeError> error;
};

Connected TryConnection(const char* display) {
  // Standard error is this function's for a moment: no other thread writes there yet.
  ErrorOutputCapture capture;
  const bool capturing = capture.Working();
  Connected tried;
  tried.connection.reset(xcb_connect(display, &tried.screen_number));
  // xcb_connect returns an object even when it fails, so the error must be asked of it. A failed
  // connection still needs xcb_disconnect, which the reset below does once the error has been
  // read.
  const int error = xcb_connection_has_error(tried.connection.get());
  if (error != 0) tried.connection.reset();
  // Take runs on success too, so that standard error is back in place before anything else is
  // written. Any text at all counts as a refusal, but it is used only when there is an error.
  const bool refused = !capture.Take().empty();
  if (error != 0)
    tried.error = RuntimeError("impossible d'ouvrir l'écran " + std::string(display) + " (" +
                               Reason(error, refused, capturing) + ").");
  return tried;
}

// Null before the application exists and on platforms other than X. The connection belongs to Qt.
xcb_connection_t* QtConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 0 lets the server create the atom if no client has named it yet. Each call waits for a
  // round trip to the server.
  const auto reply = Owned(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* c, xcb_window_t root) {
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    if (it.data->root == root) return it.data;
  }
  return nullptr;
}

// Xinerama's heads, where it is active.
std::vector<PixelRect> HeadsOf(xcb_connection_t* c) {
  std::vector<PixelRect> heads;
  // This data is cached by libxcb and stays its property, so it is not wrapped in Owned, unlike
  // the replies below.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xinerama_id);
  if (!extension || !extension->present) return heads;
  const auto active = Owned(xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr));
  if (!active || !active->state) return heads;
  const auto screens =
      Owned(xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr));
  if (!screens) return heads;
  const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(screens.get());
  for (int i = 0; i < xcb_xinerama_query_screens_screen_info_length(screens.get()); ++i) {
    // Turns origin and size into edges: a head at 1920,0 of 1280 by 1024 becomes {1920, 0, 3200,
    // 1024}.
    heads.push_back({info[i].x_org, info[i].y_org, info[i].x_org + info[i].width,
                     info[i].y_org + info[i].height});
  }
  return heads;
}

// RandR's minor version, where it is 1.2 or later, as Qt's xcb platform asks
// for it; nothing where Qt goes without RandR.
std::optional<int> RandrMinor(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
  if (!extension || !extension->present) return std::nullopt;
  const auto version =
      Owned(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  // A server with RandR 1.4 gives 4 and leads to the outputs; one with 1.1 gives nothing, as if it
  // had no RandR.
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
    // Puts the primary in front and keeps the server's order for the rest: A, B (primary), C
    // becomes B, A, C.
    boxes.insert(m.primary ? boxes.begin() : boxes.end(), box);
  }
  return boxes;
}

// RandR's outputs, with the timestamp their information is asked at: the
// current configuration's, or where it has none yet, the one probed.
std::vector<xcb_randr_output_t> Outputs(xcb_connection_t* c, xcb_window_t root,
                                        xcb_timestamp_t& timestamp) {
  // This request returns what the server already knows. The one further down makes it probe the
  // hardware, which can be slow, so it is sent only when the first yields no outputs.
  const auto current = Owned(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, root), nullptr));
  if (current && xcb_randr_get_screen_resources_current_outputs_length(current.get()) > 0) {
    timestamp = current->config_timestamp;
    const xcb_randr_output_t* o = xcb_randr_get_screen_resources_current_outputs(current.get());
    // The outputs lie inside the reply, so they are copied into the vector before the reply is
    // freed on return.
    return {o, o + xcb_randr_get_screen_resources_current_outputs_length(current.get())};
  }
  const auto probed = Owned(
      xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root), nullptr));
  if (!probed) return {};
  timestamp = probed->config_timestamp;
  const xcb_randr_output_t* o = xcb_randr_get_screen_resources_outputs(probed.get());
  return {o, o + xcb_randr_get_screen_resources_outputs_length(probed.get())};
}

// The CRTC of a connected output that has one.
std::optional<PixelRect> OutputBox(xcb_connection_t* c, xcb_randr_output_t output,
                                   xcb_timestamp_t timestamp) {
  const auto info = Owned(
      xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, timestamp), nullptr));
  // A connected output without a CRTC is switched off and shows no part of the screen, so it has
  // no box.
  if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE)
    return std::nullopt;
  const auto crtc = Owned(
      xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, info->crtc, timestamp), nullptr));
  if (!crtc) return std::nullopt;
  return PixelRect{crtc->x, crtc->y, crtc->x + crtc->width, crtc->y + crtc->height};
}

// RandR 1.2's connected and enabled outputs, the primary output's first.
std::vector<PixelRect> OutputBoxes(xcb_connection_t* c, xcb_window_t root) {
  std::vector<PixelRect> boxes;
  const auto primary =
      Owned(xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
  xcb_timestamp_t timestamp = 0;
  // Outputs fills in timestamp while the range is evaluated, before the first pass of the loop
  // uses it.
  for (xcb_randr_output_t output : Outputs(c, root, timestamp)) {
    const std::optional<PixelRect> box = OutputBox(c, output, timestamp);
    if (!box) continue;
    // Where no primary output is set, none matches and the boxes keep the server's order.
    const bool first = primary && primary->output == output;
    boxes.insert(first ? boxes.begin() : boxes.end(), *box);
  }
  return boxes;
}

// The screens that Qt's xcb platform makes, its primary one first: one per
// RandR monitor from RandR 1.5 on, else one per output; without any, one of
// the root window's size.
std::vector<PixelRect> ScreensAsQtMakesThem(xcb_connection_t* c, const xcb_screen_t& root) {
  std::vector<PixelRect> screens;
  if (const std::optional<int> minor = RandrMinor(c))
    screens = *minor >= 5 ? MonitorBoxes(c, root.root) : OutputBoxes(c, root.root);
  // Reached without RandR, and also when RandR gave no box, so the list returned has at least one
  // entry.
  if (screens.empty()) screens.push_back({0, 0, root.width_in_pixels, root.height_in_pixels});
  return screens;
}

// Steps through the roots as often as `number` says: 0 gives the first, 1 the second. A number
// past the last screen gives nullptr.
const xcb_screen_t* NumberedScreen(xcb_connection_t* c, int number) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; it.rem && number > 0; --number) xcb_screen_next(&it);
  return it.rem ? it.data : nullptr;
}

// The primary monitor as QtScreen::Read will choose it once Qt runs.
std::optional<PixelSize> PrimaryMonitor(xcb_connection_t* c, int screen_number) {
  const xcb_screen_t* root = NumberedScreen(c, screen_number);
  if (!root) return std::nullopt;
  const std::vector<PixelRect> screens = ScreensAsQtMakesThem(c, *root);
  // Index 0 is the primary because ScreensAsQtMakesThem puts that one first; a change of its order
  // would break this call.
  const PixelRect primary = ChooseMonitors(screens, 0, HeadsOf(c)).primary;
  if (primary.Empty()) return std::nullopt;
  return PixelSize{primary.Width(), primary.Height()};
}

}  // namespace

std::optional<RuntimeError> PrepareXDisplay() { return ProbeXDisplay(false).error; }

XDisplayProbe ProbeXDisplay(bool measure) {
  const char* chosen = Variable("QT_QPA_PLATFORM");
  // Another platform chosen by the user gives neither an error nor a size, and no connection is
  // tried. "xcb" with options goes on to the checks below.
  if (chosen && !NamesXcb(chosen)) return {};
  const char* display = Variable("DISPLAY");
  if (!display && WaylandSession()) {
    return {RuntimeError("aucun écran X n'est disponible : la session Wayland n'offre pas XWayland "
                         "(DISPLAY n'est pas défini)."),
            std::nullopt};
  }
  if (!display)
    return {RuntimeError("aucun écran n'est disponible (DISPLAY n'est pas défini)."), std::nullopt};
  Connected tried = TryConnection(display);
  if (tried.error) return {std::move(tried.error), std::nullopt};
  // Set only after the display has opened, so a failed probe leaves the environment as it was. A
  // choice that already names xcb keeps its options.
  if (!chosen) setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (!measure) return {};
  // The size is measured before `tried` goes out of scope and closes the connection.
  return {std::nullopt, PrimaryMonitor(tried.connection.get(), tried.screen_number)};
}

std::vector<PixelRect> XineramaHeads() {
  xcb_connection_t* c = QtConnection();
  return c ? HeadsOf(c) : std::vector<PixelRect>{};
}

void KeepOutOfTaskBar(QWidget& window) {
  xcb_connection_t* c = QtConnection();
  if (!c) return;
  // Qt merges its own states into this property when it shows the window.
  const xcb_atom_t states[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
  // winId() creates the native window if there is none yet, so the property can be set before the
  // window is shown. The mode replaces the whole list of states, which is why this belongs before
  // Qt adds its own.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                      Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
  // Requests wait in libxcb's buffer until flushed, and no reply is awaited here that would send
  // them.
  xcb_flush(c);
}

void UseScreenColormap(QWidget& window) {
  xcb_connection_t* c = QtConnection();
  if (!c) return;
  const auto id = xcb_window_t(window.winId());
  const auto attributes =
      Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
  const auto geometry = Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  if (!attributes || !geometry) return;
  const xcb_screen_t* screen = ScreenOfRoot(c, geometry->root);
  // A colormap must have the same visual as its window, or the server answers with BadMatch. The
  // default colormap is made for the root's visual, so a window on another one, such as a 32-bit
  // visual with alpha, keeps its own.
  if (!screen || attributes->visual != screen->root_visual) return;
  const std::uint32_t colormap = screen->default_colormap;
  xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &colormap);
  xcb_flush(c);
}

}  // namespace lumivel::qt
