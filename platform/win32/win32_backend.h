#pragma once
// The Win32 backend: the platform's interfaces on the system's own windows,
// message boxes and files. Nothing is shown before the event loop is asked
// to, so a run that ends at once (preview mode) shows nothing. The show's clock
// ends the program in a transition's sleep once the input that ends the show
// waits: the show leaves the screen at the next frame, not after the transition.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/messages/logged_message_boxes.h"
#include "platform/messages/text_output.h"
#include "platform/platform.h"
#include "platform/time/stoppable_clock.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_show_timer.h"
#include "platform/windows/windows_instance_lock.h"

namespace lumivel::win32 {

// The process's command line as the system keeps it, program's name first.
std::string ProcessCommandLine();

class Win32Backend {
 public:
  // `command_line`: the arguments after the program's name; `dialog_owner`:
  // the window that owns the settings dialog, 0 for none.
  Win32Backend(std::string command_line, std::uintptr_t dialog_owner);
  ~Win32Backend();
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  Platform& platform() { return platform_; }
  // What the end owes the user before a process that does not wait for its
  // workers goes: the next copy may start, and the screen is uncovered.
  void LeaveScreen();

 private:
  // A look at the queue costs some 50 us under Wine: at most one each 5 ms.
  static constexpr Micros kLookEveryMicros = 5000;
  void TakeOtherMonitors();
  // The show's input waiting in the queue while a handler runs.
  class InputStop final : public StopRequest {
   public:
    explicit InputStop(const Win32Screen& screen) : screen_(screen) {}
    bool Requested() const override { return screen_.EndingInputWaiting(); }

   private:
    const Win32Screen& screen_;
  };

  Win32Screen screen_;
  Win32ShowTimer timer_;
  Win32MessageBoxes boxes_;
  StandardError log_;
  LoggedMessageBoxes messages_;  // the boxes, each also a line on standard error
  Win32EventLoop events_;
  std::unique_ptr<DialogToolkit> dialogs_;
  PreciseClock precise_;
  InputStop stop_;
  StoppableClock clock_;
  FileSystem files_;
  MersenneRandom random_;
  std::deque<MersenneRandom> other_random_;
  std::deque<PreciseClock> other_clocks_;
  windows::SessionInstanceLock lock_;
  std::unique_ptr<PictureDecoder> decoder_;
  Platform platform_;
};

}  // namespace lumivel::win32
