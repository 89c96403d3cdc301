#pragma once
// The settings dialog's controls on Win32: a dialog made at run time from an
// empty template, its controls made one by one as the form adds them.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dialog/dialog.h"

namespace lumivel::win32 {

// Forms owned by the window owner_window (an HWND; 0 for none), which is
// disabled while a form is shown.
std::unique_ptr<DialogToolkit> MakeDialogToolkit(std::uintptr_t owner_window);

// The HWND of a control that this toolkit made; 0 for any other.
std::uintptr_t ControlWindow(const DialogControl& control);

// What the drive list shows for a drive: "c:", then the description that the
// system's own lists give it, in brackets ("c: [SYSTEME]", "z: [\\srv\photos]").
std::string DriveListText(char letter, const std::string& description);

}  // namespace lumivel::win32
