#include "platform/display/monitors.h"

#include <algorithm>

namespace lumivel {

namespace {

bool Contains(const PixelRect& r, int x, int y) {
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// The non-empty rectangles, each once, in their first order.
std::vector<PixelRect> Distinct(std::span<const PixelRect> boxes) {
  std::vector<PixelRect> kept;
  for (const PixelRect& box : boxes) {
    if (!box.Empty() && std::find(kept.begin(), kept.end(), box) == kept.end()) kept.push_back(box);
  }
  return kept;
}

bool SameMonitors(const std::vector<PixelRect>& a, const std::vector<PixelRect>& b) {
  return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const PixelRect& r) {
           return std::find(b.begin(), b.end(), r) != b.end();
         });
}

MonitorLayout Around(const std::vector<PixelRect>& monitors, std::size_t primary) {
  MonitorLayout layout;
  if (monitors.empty()) return layout;
  layout.primary = monitors[std::min(primary, monitors.size() - 1)];
  for (const PixelRect& monitor : monitors) {
    if (monitor.Intersect(layout.primary).Empty()) layout.others.push_back(monitor);
  }
  return layout;
}

}  // namespace

MonitorLayout ChooseMonitors(std::span<const PixelRect> screens, std::size_t primary,
                             std::span<const PixelRect> heads) {
  const std::vector<PixelRect> toolkit = Distinct(screens);
  const std::vector<PixelRect> display = Distinct(heads);
  const PixelRect toolkit_primary = primary < screens.size() ? screens[primary] : PixelRect{};
  if (display.empty() || SameMonitors(toolkit, display)) {
    const auto at = std::find(toolkit.begin(), toolkit.end(), toolkit_primary);
    return Around(toolkit, at == toolkit.end() ? 0 : std::size_t(at - toolkit.begin()));
  }
  const auto holder = std::find_if(display.begin(), display.end(), [&](const PixelRect& head) {
    return !toolkit_primary.Empty() && Contains(head, toolkit_primary.x0, toolkit_primary.y0);
  });
  return Around(display, holder == display.end() ? 0 : std::size_t(holder - display.begin()));
}

}  // namespace lumivel
