#pragma once
// The pointer as an X display shows it now, read with XFixes: Xlib's names
// stay in the fixture's own file, away from the tests' (None, Bool, Status).

#include <string>

namespace lumivel::test {

// The pixels of the pointer's image that are not transparent; -1 when the
// display or its pointer cannot be read.
int VisiblePointerPixels(const std::string& display);

}  // namespace lumivel::test
