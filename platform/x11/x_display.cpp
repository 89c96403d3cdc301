/*
 * Opens the one XCB connection, turns a failure into a French sentence, and hands out events in
 * the order they came. Open() checks the environment first, then connects with standard error
 * diverted into a pipe, because xcb's error code alone does not tell a refusal from a silent
 * server. It stores the connection and its screen only once both are good, so the accessors that
 * use them need a successful Open() first. The free functions at the end work on a connection that
 * is already open.
 */
#include "platform/x11/x_display.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xinerama.h>

#include <cstring>
#include <string>
#include <string_view>

namespace lumivel::x11 {

namespace {

// A variable set to the empty string counts as unset.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool WaylandSession() {
  const char* type = Variable("XDG_SESSION_TYPE");
  return Variable("WAYLAND_DISPLAY") || (type && std::string_view(type) == "wayland");
}

// What libxcb writes on standard error while it lives: the reason a server
// gives for refusing a connection, which libxcb prints itself.
class ErrorOutputCapture {
 public:
  ErrorOutputCapture() {
    // Non-blocking matters for reading: this object keeps the write end open, so an empty pipe
    // never reports its end, and a blocking read in Take() would hang.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = dup(STDERR_FILENO);
    // A failed diversion also ends in Restore(), which puts saved_ back to -1, so Working() tells
    // the truth.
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

// The pipe's evidence counts for XCB_CONN_ERROR alone: text caught means a server answered and
// refused, silence means none answered, and without a working capture neither is claimed.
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

const xcb_screen_t* NumberedScreen(xcb_connection_t* c, int number) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // With a single screen, number 1 steps past the end, rem falls to 0 and the result is null
  // instead of a wrong screen.
  for (; it.rem && number > 0; --number) xcb_screen_next(&it);
  return it.rem ? it.data : nullptr;
}

}  // namespace

XDisplay::~XDisplay() {
  ahead_.clear();
  if (connection_) xcb_disconnect(connection_);
}

std::optional<RuntimeError> XDisplay::Open() {
  if (connection_) return std::nullopt;
  const char* display = Variable("DISPLAY");
  if (!display && WaylandSession())
    return RuntimeError(
        "aucun écran X n'est disponible : la session Wayland n'offre pas XWayland (DISPLAY n'est "
        "pas défini).");
  if (!display) return RuntimeError("aucun écran n'est disponible (DISPLAY n'est pas défini).");
  int screen_number = 0;
  xcb_connection_t* connection = nullptr;
  bool refused = false, capturing = false;
  {
    // Standard error is this function's for a moment: no other thread writes there yet.
    ErrorOutputCapture capture;
    // Asked before Take(), which restores standard error and thereby makes Working() false.
    capturing = capture.Working();
    connection = xcb_connect(display, &screen_number);
    refused = !capture.Take().empty();
  }
  // xcb_connect does not return null on failure: the error sits in the object, which must still be
  // disconnected.
  const int error = xcb_connection_has_error(connection);
  const xcb_screen_t* screen = error ? nullptr : NumberedScreen(connection, screen_number);
  if (!screen) {
    xcb_disconnect(connection);
    return RuntimeError("impossible d'ouvrir l'écran " + std::string(display) + " (" +
                        Reason(error ? error : XCB_CONN_CLOSED_INVALID_SCREEN, refused, capturing) +
                        ").");
  }
  connection_ = connection;
  screen_ = screen;
  // Asked at once, answered in one round trip: the monitors and the
  // presenter ask for them next.
  for (xcb_extension_t* extension : {&xcb_randr_id, &xcb_xinerama_id, &xcb_shm_id})
    xcb_prefetch_extension_data(connection_, extension);
  xcb_prefetch_maximum_request_length(connection_);
  if (!Variable("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
  return std::nullopt;
}

EventPtr XDisplay::NextEvent() {
  if (!ahead_.empty()) {
    EventPtr event = std::move(ahead_.front());
    ahead_.pop_front();
    return event;
  }
  return EventPtr(xcb_poll_for_event(connection_));
}

const std::deque<EventPtr>& XDisplay::ReadAhead() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) ahead_.emplace_back(event);
  return ahead_;
}

void XDisplay::CloseDescriptor() {
  // Only the socket is closed. connection_ stays set and IsOpen() still says true, so nothing may
  // use the connection after this.
  if (connection_) close(xcb_get_file_descriptor(connection_));
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  const auto reply = Owned(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void UseScreenColormap(XDisplay& display, xcb_window_t window) {
  if (!display.IsOpen() || !window) return;
  xcb_connection_t* c = display.Connection();
  const auto attributes =
      Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  // A colormap must belong to the window's visual; the server would reject the default one on a
  // window of another visual.
  if (!attributes || attributes->visual != display.Screen().root_visual) return;
  const std::uint32_t colormap = display.Screen().default_colormap;
  xcb_change_window_attributes(c, window, XCB_CW_COLORMAP, &colormap);
  // No reply is awaited here, so without the flush the change could stay in the output buffer.
  xcb_flush(c);
}

}  // namespace lumivel::x11
