/*
 * Opens its own connection to the named display, counts the pointer image's pixels whose alpha
 * byte is not zero, and closes the connection before returning.
 */
#include "tests/support/pointer_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace lumivel::test {

int VisiblePointerPixels(const std::string& display) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return -1;
  XFixesCursorImage* image = XFixesGetCursorImage(x);
  int visible = image ? 0 : -1;
  for (int i = 0; image && i < image->width * image->height; ++i)
    visible += (image->pixels[i] >> 24) != 0;
  if (image) XFree(image);
  XCloseDisplay(x);
  return visible;
}

}  // namespace lumivel::test
