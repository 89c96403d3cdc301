#pragma once
// What the Qt backend asks of the X server itself, where Qt has no word for it.

#include <optional>
#include <vector>

#include "platform/base/errors.h"
#include "platform/canvas/geometry.h"

class QWidget;

namespace lumivel::qt {

// Before Qt starts: Qt's xcb platform ends the program by abort() on a display
// it cannot open, so the connection is tried here, and the error says in one
// sentence why there is none. Chooses Qt's xcb platform, which the backend
// relies on, unless the user (or a test: offscreen) chose a platform.
std::optional<RuntimeError> PrepareXDisplay();

struct XDisplayProbe {
  std::optional<RuntimeError> error;
  // The primary monitor's size in device pixels, as QtScreen::Read will find
  // it once Qt runs; nothing off X.
  std::optional<PixelSize> primary;
};
// PrepareXDisplay, and where `measure` asks, over the same connection, the
// primary monitor: the screens Qt's xcb platform will make of RandR's monitors
// or outputs, and Xinerama's heads, chosen from by ChooseMonitors.
XDisplayProbe ProbeXDisplay(bool measure);

// Xinerama's monitors in device pixels, in the server's order; none without
// Xinerama or off X.
std::vector<PixelRect> XineramaHeads();

// Asks the window manager to keep the window out of the task bar and the pager.
void KeepOutOfTaskBar(QWidget& window);

// Qt gives each window a colormap of its own, even on the screen's default
// visual; screen grabbers (xwd) then piece the screen together window by
// window and lose what stands in window managers' frames over it.
void UseScreenColormap(QWidget& window);

}  // namespace lumivel::qt
