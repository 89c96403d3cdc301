#pragma once
// The Qt backend of hack mode: the show drawn into the host's window, the
// messages on standard error only, termination signals caught from the start,
// a clock whose sleeps end the show once a stop is requested.

#include <memory>

#include "platform/display/host_window.h"
#include "platform/messages/logged_message_boxes.h"
#include "platform/platform.h"
#include "platform/posix/posix_termination_signals.h"
#include "platform/qt/qt_hack_event_loop.h"
#include "platform/qt/qt_show_timer.h"
#include "platform/qt/xcb_host_screen.h"
#include "platform/time/steady_clock.h"
#include "platform/time/stoppable_clock.h"
#include "platform/messages/text_output.h"

namespace lumivel::qt {

class QtHackBackend {
 public:
  QtHackBackend(int argc, char** argv, HostWindow host_window);
  ~QtHackBackend();
  QtHackBackend(const QtHackBackend&) = delete;
  QtHackBackend& operator=(const QtHackBackend&) = delete;

  Platform& platform() { return platform_; }
  // What the end owes the host before a process that does not wait for its
  // workers goes: its window as its background shows it.
  void LeaveScreen() { screen_.Close(); }

 private:
  // A signal, or the window gone.
  class Stop final : public StopRequest {
   public:
    Stop(const posix::TerminationSignals& signals, const XcbHostScreen& screen)
        : signals_(signals), screen_(screen) {}
    bool Requested() const override { return signals_.Requested() || screen_.Gone(); }

   private:
    const posix::TerminationSignals& signals_;
    const XcbHostScreen& screen_;
  };
  // Copies side by side, one per monitor.
  class NoLock final : public InstanceLock {
   public:
    bool AnotherCopyRunning() override { return false; }
  };

  posix::TerminationSignals signals_;  // first: caught from the start
  // Before what needs its application, so destroyed after it.
  QtHackEventLoop events_;
  XcbHostScreen screen_;
  QtShowTimer timer_;
  StandardError log_;
  LoggedMessageBoxes messages_;
  Stop stop_;
  SteadyClock steady_;
  StoppableClock clock_;
  FileSystem files_;
  MersenneRandom random_;
  NoLock lock_;
  std::unique_ptr<PictureDecoder> decoder_;
  Platform platform_;
};

}  // namespace lumivel::qt
