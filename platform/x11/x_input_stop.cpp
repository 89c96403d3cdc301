/*
 * Reads events only while the surface is on screen; otherwise requests no stop.
 */
#include "platform/x11/x_input_stop.h"

namespace lumivel::x11 {

bool XInputStop::Requested() const {
  if (!surface_.OnScreen()) return false;
  surface_.ReadEvents();
  return surface_.InputWaiting();
}

}  // namespace lumivel::x11
