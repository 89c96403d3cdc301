#pragma once
// What a backend's event loop calls on the show window ShowWindow, from the
// moment it is shown. It runs each handler through RunHandler, one at a time and
// to its end.

#include <functional>

#include "platform/canvas/canvas.h"

namespace lumivel {

class WindowHandlers {
 public:
  virtual ~WindowHandlers() = default;
  virtual void OnResize(int width_px, int height_px) = 0;
  virtual void OnKeyUp() = 0;
  virtual void OnMouseUp() = 0;
  virtual void OnCanvasClick() = 0;
  virtual void OnCanvasKeyUp() = 0;
  virtual void OnShowTimer() = 0;
  virtual Canvas& ShowCanvas() = 0;
};

// One call of a handler, as an event loop dispatches it.
using WindowEvent = std::function<void(WindowHandlers&)>;

}  // namespace lumivel
