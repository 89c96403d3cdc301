#pragma once
// The Qt backend: real windows, real message boxes, the steady clock. The
// application object is made only when something needs the display, so a run
// that ends at once (preview mode) never opens one.

#include <memory>

#include "platform/platform.h"
#include "platform/window.h"

namespace lumivel::qt {

class QtBackend {
 public:
  QtBackend(int argc, char** argv);
  ~QtBackend();
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  Platform& platform();
  // Load, then the window shown over the whole screen and the event loop
  // until the program ends; returns the exit code.
  int Run(WindowHandlers& form);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumivel::qt
