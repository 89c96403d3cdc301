#pragma once
// The stop of the show's own windows: the user's input. A transition runs
// inside one handler and sleeps between its frames (StoppableClock): a key or
// a click that comes meanwhile ends it at its next frame instead of after it.
// What is read on the way waits for the event loop, in its order.

#include "platform/time/stop_request.h"
#include "platform/x11/x_surface.h"

namespace lumivel::x11 {

class XInputStop final : public StopRequest {
 public:
  explicit XInputStop(XSurface& surface) : surface_(surface) {}
  // Reads the server without waiting (a run-time error as Present's).
  bool Requested() const override;

 private:
  XSurface& surface_;
};

}  // namespace lumivel::x11
