#pragma once
// The program's error messages as Qt message boxes, above the show window
// once there is one. The display must be open.

#include "platform/messages/messages.h"
#include "platform/qt/qt_screen.h"

namespace lumivel::qt {

class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(const QtScreen& screen) : screen_(screen) {}
  void ShowErrorMessage(const std::string& text, const std::string& title) override;
  void WriteNote(const std::string& line) override;

 private:
  const QtScreen& screen_;
};

}  // namespace lumivel::qt
