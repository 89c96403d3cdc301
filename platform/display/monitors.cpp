/*
 * Sorts a desktop's rectangles into a primary monitor and the others, and finds which of them a
 * window covers. ChooseMonitors drops empty and repeated rectangles from both lists, picks the
 * list to go by, and leaves the layout to Around. MonitorOfWindow then numbers the monitors by
 * that layout's order.
 */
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

// Compares regardless of order; equal sizes and a one-way search are enough because both lists
// come from Distinct and hold no repeats.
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
  std::stable_sort(layout.others.begin(), layout.others.end(),
                   [](const PixelRect& a, const PixelRect& b) {
                     return a.x0 != b.x0 ? a.x0 < b.x0 : a.y0 < b.y0;
                   });
  return layout;
}

}  // namespace

MonitorLayout ChooseMonitors(std::span<const PixelRect> screens, std::size_t primary,
                             std::span<const PixelRect> heads) {
  const std::vector<PixelRect> toolkit = Distinct(screens);
  const std::vector<PixelRect> display = Distinct(heads);
  // Taken from `screens`, not `toolkit`, because dropping rectangles shifts the positions: with
  // screens A, A, B and primary 2, B is at 1 in `toolkit` and is found again by value.
  const PixelRect toolkit_primary = primary < screens.size() ? screens[primary] : PixelRect{};
  if (display.empty() || SameMonitors(toolkit, display)) {
    const auto at = std::find(toolkit.begin(), toolkit.end(), toolkit_primary);
    return Around(toolkit, at == toolkit.end() ? 0 : std::size_t(at - toolkit.begin()));
  }
  const auto holder = std::find_if(display.begin(), display.end(), [&](const PixelRect& head) {
    // Contains leaves out the right and bottom edges, so a corner at x = 1920 lies in the head
    // that starts there, not in the one that ends there.
    return !toolkit_primary.Empty() && Contains(head, toolkit_primary.x0, toolkit_primary.y0);
  });
  return Around(display, holder == display.end() ? 0 : std::size_t(holder - display.begin()));
}

std::size_t MonitorOfWindow(const MonitorLayout& layout, const PixelRect& window) {
  if (window.Intersect(layout.primary) == layout.primary) return 0;
  std::size_t best = 0;
  std::int64_t best_area = window.Intersect(layout.primary).Area();
  for (std::size_t k = 0; k < layout.others.size(); ++k) {
    const std::int64_t area = window.Intersect(layout.others[k]).Area();
    // With monitors 0 to 1920 and 1920 to 3840, a window from 1000 to 3000 covers 920 columns of
    // the first and 1080 of the second, which gives 1.
    if (area > best_area) {
      best = k + 1;
      best_area = area;
    }
  }
  return best;
}

}  // namespace lumivel
