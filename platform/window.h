#pragma once
// What a backend calls on the show window FmScr. The backend runs each handler
// through RunHandler, one at a time and to its end.

#include "platform/canvas.h"

namespace lumivel {

class WindowHandlers {
 public:
  virtual ~WindowHandlers() = default;
  virtual void Form_Load() = 0;
  virtual void Form_Resize(int width_px, int height_px) = 0;
  virtual void Form_KeyUp() = 0;
  virtual void Form_MouseUp() = 0;
  virtual void PbImg_Click() = 0;
  virtual void PbImg_KeyUp() = 0;
  virtual void TmFond_Timer() = 0;
  virtual Canvas& PbImg() = 0;
};

}  // namespace lumivel
