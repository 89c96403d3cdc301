#pragma once
// The program's one connection to the X server: opened once, by the probe that
// says in one sentence why there is none, and then the show's, hack mode's and
// the event loop's alike. Events read ahead of the loop (by a stop request
// looking for the user's input in a transition) wait here in their order.

#include <xcb/xcb.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

#include "platform/base/errors.h"

namespace lumivel::x11 {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;
template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
  return ReplyPtr<Reply>(reply);
}
using EventPtr = ReplyPtr<xcb_generic_event_t>;

class XDisplay {
 public:
  XDisplay() = default;
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Connects to $DISPLAY, once; the error when there is no display. Where Qt
  // is made later (a message box, the dialog), it is told to use the same
  // server (QT_QPA_PLATFORM=xcb), unless the user chose its platform.
  std::optional<RuntimeError> Open();
  bool IsOpen() const { return connection_ != nullptr; }

  xcb_connection_t* Connection() const { return connection_; }
  // The screen that $DISPLAY names.
  const xcb_screen_t& Screen() const { return *screen_; }
  int Descriptor() const { return xcb_get_file_descriptor(connection_); }

  // The next event: one read ahead first, else one the socket has; nothing
  // when none has come.
  EventPtr NextEvent();
  // Reads what the server has sent without waiting and keeps it for
  // NextEvent; the events kept, oldest first.
  const std::deque<EventPtr>& ReadAhead();
  bool HasReadAhead() const { return !ahead_.empty(); }
  // Whether the connection broke.
  bool Broken() const { return xcb_connection_has_error(connection_) != 0; }

  // The server drops the windows of a connection that closes: for an end that
  // does not wait for its workers, where the destructor never runs.
  void CloseDescriptor();

 private:
  xcb_connection_t* connection_ = nullptr;
  const xcb_screen_t* screen_ = nullptr;
  std::deque<EventPtr> ahead_;
};

// The atom of that name, made where the server has none yet.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

// Gives a window of another connection's (a message box's) the screen's
// default colormap where it is on the screen's own visual: screen grabbers
// (xwd) piece the screen together window by window, and lose what stands in
// window managers' frames over a window of a colormap of its own.
void UseScreenColormap(XDisplay& display, xcb_window_t window);

}  // namespace lumivel::x11
