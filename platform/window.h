#pragma once
// What a backend calls on the show window ShowWindow. The backend runs each handler
// through RunHandler, one at a time and to its end.

#include "platform/canvas.h"

namespace lumivel {

class WindowHandlers {
 public:
  virtual ~WindowHandlers() = default;
  virtual void Load() = 0;
  virtual void OnResize(int width_px, int height_px) = 0;
  virtual void OnKeyUp() = 0;
  virtual void OnMouseUp() = 0;
  virtual void OnCanvasClick() = 0;
  virtual void OnCanvasKeyUp() = 0;
  virtual void OnShowTimer() = 0;
  virtual Canvas& ShowCanvas() = 0;
};

}  // namespace lumivel
