#pragma once
// The controls of the settings dialog, as the program sees them. The Qt
// backend builds them from widgets; tests drive the real widgets offscreen.

namespace lumivel {

class DialogToolkit {
 public:
  virtual ~DialogToolkit() = default;
};

}  // namespace lumivel
