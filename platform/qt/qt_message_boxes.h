#pragma once
// The program's error messages as Qt message boxes, above the show window
// once there is one. Qt starts at the first box.

#include "platform/messages/messages.h"
#include "platform/qt/qt_module.h"
#include "platform/qt/qt_toolkit.h"

namespace lumivel::qt {

class QtMessageBoxes final : public MessageBoxes {
 public:
  // `owner` may be nullptr: no window to stand above.
  QtMessageBoxes(QtToolkit& toolkit, BoxOwner* owner) : toolkit_(toolkit), owner_(owner) {}
  void ShowErrorMessage(const std::string& text, const std::string& title) override;
  void WriteNote(const std::string& line) override;

 private:
  QtToolkit& toolkit_;
  BoxOwner* owner_;
};

}  // namespace lumivel::qt
