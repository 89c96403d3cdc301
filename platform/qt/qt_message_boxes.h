#pragma once
// The program's error messages as Qt message boxes, above the show window
// once there is one. Qt starts at the first box.

#include <cstdint>

#include "platform/messages/messages.h"
#include "platform/qt/qt_toolkit.h"

namespace lumivel::qt {

// The show's window that a box must stand above, seen from Qt: another
// connection's window, known by its X id.
class BoxOwner {
 public:
  virtual ~BoxOwner() = default;
  struct Place {
    std::uintptr_t window = 0;  // 0 where there is none yet
    int x = 0, y = 0, width = 0, height = 0;  // in device pixels
  };
  // Gives the keyboard and the pointer up for the box; the window and where it stands.
  virtual Place PrepareForBox() = 0;
  // The box's own window, before it shows.
  virtual void BoxMade(std::uintptr_t box_window) = 0;
};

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
