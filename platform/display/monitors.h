#pragma once
// Which monitors the show covers: the primary monitor, and the others, each
// with a show of its own.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/canvas/geometry.h"

namespace lumivel {

struct MonitorLayout {
  PixelRect primary;
  // The monitors that do not overlap the primary one (a mirrored monitor shows
  // the show already), left to right, then top to bottom.
  std::vector<PixelRect> others;
};

// From the display's monitors (on X, RandR's monitors or its outputs' CRTCs),
// `primary` indexing the primary one, and its heads (Xinerama's; none where it
// has none), all in device pixels of the whole desktop. The monitors, unless
// the heads tell others (without RandR 1.2 the display tells one monitor over
// all of them): then the heads, the primary being the head that holds the
// primary monitor's top-left corner, else the first head.
// Which of the layout's monitors a window of `window` (in the desktop's
// pixels) covers, 0 the primary, 1 on the others in their order: the primary
// where it covers the primary whole (the root window), else the one it covers
// most of, the first of them on a tie, the primary where it covers none.
std::size_t MonitorOfWindow(const MonitorLayout& layout, const PixelRect& window);

MonitorLayout ChooseMonitors(std::span<const PixelRect> screens, std::size_t primary,
                             std::span<const PixelRect> heads);

}  // namespace lumivel
