#include "platform/canvas/pixel_region.h"

namespace lumivel {

namespace {

// What the union of a and b covers beyond a and b themselves.
std::int64_t Waste(const PixelRect& a, const PixelRect& b) {
  return a.Union(b).Area() - a.Area() - b.Area() + a.Intersect(b).Area();
}

}  // namespace

void PixelRegion::Add(PixelRect r) {
  if (r.Empty()) return;
  for (int i = 0; i < count_;) {
    if (Waste(rects_[i], r) == 0) {
      // The two make one rectangle, which may now make one with others.
      r = rects_[i].Union(r);
      Remove(i);
      i = 0;
    } else {
      ++i;
    }
  }
  rects_[count_++] = r;
  if (count_ > kMaxRects) MergeCheapestPair();
}

void PixelRegion::MergeCheapestPair() {
  int best_i = 0, best_j = 1;
  std::int64_t best = -1;
  for (int i = 0; i < count_; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      const std::int64_t waste = Waste(rects_[i], rects_[j]);
      if (best < 0 || waste < best) {
        best = waste;
        best_i = i;
        best_j = j;
      }
    }
  }
  const PixelRect merged = rects_[best_i].Union(rects_[best_j]);
  Remove(best_j);  // best_j > best_i: best_i stays where it is
  Remove(best_i);
  Add(merged);
}

PixelRect PixelRegion::Bounds() const {
  PixelRect bounds;
  for (const PixelRect& r : *this) bounds = bounds.Union(r);
  return bounds;
}

std::int64_t PixelRegion::Area() const {
  std::int64_t area = 0;
  for (const PixelRect& r : *this) area += r.Area();
  return area;
}

PixelRegion PixelRegion::Clipped(const PixelRect& clip) const {
  PixelRegion out;
  for (const PixelRect& r : *this) out.Add(r.Intersect(clip));
  return out;
}

}  // namespace lumivel
