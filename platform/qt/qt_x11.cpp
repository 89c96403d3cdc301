#include "platform/qt/qt_x11.h"

#include <fcntl.h>
#include <unistd.h>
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

namespace lumivel::qt {

namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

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
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(pipe_[1], STDERR_FILENO) < 0) Restore();
  }
  ~ErrorOutputCapture() {
    Restore();
    for (int fd : pipe_)
      if (fd >= 0) close(fd);
  }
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
      if (!could_tell) return "connexion impossible";
      return told_refusal ? "connexion refusée" : "aucun serveur X ne répond";
    default:
      return "erreur de connexion " + std::to_string(error);
  }
}

// Nothing when a connection to the display opens.
std::optional<RuntimeError> TryConnection(const char* display) {
  // No other thread runs yet: standard error is this function's for a moment.
  ErrorOutputCapture capture;
  const bool capturing = capture.Working();
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  const bool refused = !capture.Take().empty();
  if (error == 0) return std::nullopt;
  return RuntimeError("impossible d'ouvrir l'écran " + std::string(display) + " (" +
                      Reason(error, refused, capturing) + ").");
}

xcb_connection_t* QtConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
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

}  // namespace

std::optional<RuntimeError> PrepareXDisplay() {
  const char* chosen = Variable("QT_QPA_PLATFORM");
  if (chosen && !NamesXcb(chosen)) return std::nullopt;
  const char* display = Variable("DISPLAY");
  if (!display && WaylandSession()) {
    return RuntimeError(
        "aucun écran X n'est disponible : la session Wayland n'offre pas XWayland (DISPLAY n'est "
        "pas défini).");
  }
  if (!display) return RuntimeError("aucun écran n'est disponible (DISPLAY n'est pas défini).");
  if (std::optional<RuntimeError> error = TryConnection(display)) return error;
  if (!chosen) setenv("QT_QPA_PLATFORM", "xcb", 1);
  return std::nullopt;
}

std::vector<PixelRect> XineramaHeads() {
  std::vector<PixelRect> heads;
  xcb_connection_t* c = QtConnection();
  if (!c) return heads;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xinerama_id);
  if (!extension || !extension->present) return heads;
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

void KeepOutOfTaskBar(QWidget& window) {
  xcb_connection_t* c = QtConnection();
  if (!c) return;
  // Qt merges its own states into this property when it shows the window.
  const xcb_atom_t states[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                      Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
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
  if (!screen || attributes->visual != screen->root_visual) return;
  const std::uint32_t colormap = screen->default_colormap;
  xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &colormap);
  xcb_flush(c);
}

}  // namespace lumivel::qt
