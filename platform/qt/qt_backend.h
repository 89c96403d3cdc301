#pragma once
// The Qt backend: the platform's interfaces on real windows, real message
// boxes and the steady clock. The display is opened only when the event loop
// is asked to, so a run that ends at once (preview mode) never opens one.

#include <memory>
#include <string>

#include "platform/files/instance_lock.h"
#include "platform/messages/logged_message_boxes.h"
#include "platform/platform.h"
#include "platform/posix/posix_instance_lock.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_show_timer.h"
#include "platform/time/steady_clock.h"
#include "platform/messages/text_output.h"

namespace lumivel::qt {

// The arguments after the program's name, as one command line.
std::string JoinArguments(int argc, char** argv);

class QtBackend {
 public:
  QtBackend(int argc, char** argv);
  ~QtBackend();
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  Platform& platform() { return platform_; }
  // What the end owes the user before a process that does not wait for its
  // workers goes: a thread that the kernel keeps in a request to a stalled
  // share keeps the process's descriptors open until the share answers, so
  // the server's connection and the lock are closed here, at once.
  void LeaveScreen();

 private:
  // Declared first, so destroyed last: the windows and timers below go
  // before the application that they need.
  QtEventLoop events_;
  QtScreen screen_;
  QtShowTimer timer_;
  QtMessageBoxes boxes_;
  StandardError log_;
  LoggedMessageBoxes messages_;  // the boxes, each also a line on standard error
  std::unique_ptr<DialogToolkit> dialogs_;
  SteadyClock clock_;
  FileSystem files_;
  MersenneRandom random_;
  posix::FileInstanceLock lock_;
  std::unique_ptr<PictureDecoder> decoder_;
  Platform platform_;
};

}  // namespace lumivel::qt
