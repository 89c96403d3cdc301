#pragma once
// Which monitors the show covers: its own, the primary monitor, and the others,
// which stand blank while it runs.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/canvas/geometry.h"

namespace lumivel {

struct MonitorLayout {
  PixelRect primary;
  // The monitors that do not overlap the primary one (a mirrored monitor shows the show already).
  std::vector<PixelRect> others;
};

// From the toolkit's screens, `primary` indexing its primary one, and the
// display's own heads (Xinerama's; none where it has none), all in device pixels
// of the whole desktop. The toolkit's screens, unless the heads tell other
// monitors (without RandR 1.2 Qt sees one screen over all of them): then the
// heads, the primary being the head that holds the toolkit's primary screen's
// top-left corner, else the first head.
MonitorLayout ChooseMonitors(std::span<const PixelRect> screens, std::size_t primary,
                             std::span<const PixelRect> heads);

}  // namespace lumivel
