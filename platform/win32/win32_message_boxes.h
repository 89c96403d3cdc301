#pragma once
// The program's error messages as the system's message boxes, above the show
// window once there is one.

#include <string>

#include "platform/messages/messages.h"

namespace lumivel::win32 {

class Win32Screen;

// Line breaks as the show writes them (LF CR, CR LF, a lone CR or LF) as the
// CR LF that a message box breaks at, one for each.
std::string WithBoxLineBreaks(const std::string& text);

class Win32MessageBoxes final : public MessageBoxes {
 public:
  explicit Win32MessageBoxes(const Win32Screen& screen) : screen_(screen) {}
  // MessageBoxW, error icon, one OK button, owned by the show window.
  void ShowErrorMessage(const std::string& text, const std::string& title) override;
  void WriteNote(const std::string& line) override;

 private:
  const Win32Screen& screen_;
};

}  // namespace lumivel::win32
