#include "platform/win32/win32_backend.h"

#include <windows.h>

#include <random>

#include "platform/decode/picture_decoder.h"
#include "platform/dialog/dialog.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_system.h"

namespace lumivel::win32 {

std::string ProcessCommandLine() { return windows::Utf8(GetCommandLineW()); }

namespace {

// A host's window that is gone, or a number that names none, owns nothing:
// the dialog then stands alone rather than fail to open.
std::uintptr_t OwnerWindow(std::uintptr_t named) {
  return named != 0 && IsWindow(reinterpret_cast<HWND>(named)) ? named : 0;
}

}  // namespace

Win32Backend::Win32Backend(std::string command_line, std::uintptr_t dialog_owner)
    : boxes_(screen_),
      messages_(&boxes_, log_),
      events_(screen_, timer_, messages_),
      dialogs_(MakeDialogToolkit(OwnerWindow(dialog_owner))),
      stop_(screen_),
      clock_(precise_, stop_, kLookEveryMicros),
      files_(windows::Drives(), windows::System()),
      decoder_(MakePictureDecoder(windows::Opener())),
      platform_{std::move(command_line),   screen_, clock_, timer_,    messages_, files_,
                windows::System().folders, random_, lock_,  *decoder_, events_,   dialogs_.get()} {
  screen_.on_monitors_read = [this] { TakeOtherMonitors(); };
}

// Each on a precise clock of its own (its waitable timer wakes one thread
// only; the show stops their sleeps itself), with random numbers of its own,
// seeded apart.
void Win32Backend::TakeOtherMonitors() {
  platform_.other_monitors.clear();
  for (const std::unique_ptr<Win32MonitorScreen>& other : screen_.OtherMonitors()) {
    other_random_.emplace_back().Seed(std::random_device{}());
    other_clocks_.emplace_back();
    platform_.other_monitors.push_back({other.get(), &other_clocks_.back(), &other_random_.back()});
  }
}

Win32Backend::~Win32Backend() = default;

void Win32Backend::LeaveScreen() {
  lock_.Release();
  screen_.CloseWindows();
}

}  // namespace lumivel::win32
