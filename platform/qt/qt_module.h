#pragma once
// The Qt backend as a module of its own, which the program loads at the first
// message box or the first form of the dialog: without it the program starts
// without Qt's libraries. Nothing here needs Qt's headers.

#include <cstdint>
#include <memory>

#include "platform/dialog/dialog.h"
#include "platform/messages/messages.h"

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

class QtModule {
 public:
  virtual ~QtModule() = default;
  // Message boxes above `owner`'s window (nullptr: none).
  virtual std::unique_ptr<MessageBoxes> MakeMessageBoxes(BoxOwner* owner) = 0;
  virtual std::unique_ptr<DialogToolkit> MakeDialogToolkit() = 0;
};

// What the module exports: its one object, made at the first call with the
// program's arguments, for Qt's application.
using MakeQtModuleFunction = QtModule* (*)(int argc, char** argv);
inline constexpr const char* kMakeQtModuleSymbol = "LumivelMakeQtModule";

}  // namespace lumivel::qt
