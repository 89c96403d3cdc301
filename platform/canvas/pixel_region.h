#pragma once
// A few rectangles of device pixels: what a canvas changed between two
// presentations. One bounding box would present the whole width for the
// curtains' two bands and for the blinds' columns; a short list presents
// little more than what was drawn. Rectangles that make one rectangle
// together become one; past kMaxRects the two whose union adds the fewest
// pixels become one.

#include <cstdint>

#include "platform/canvas/geometry.h"

namespace lumivel {

class PixelRegion {
 public:
  // The blinds change 32 columns in a pass.
  static constexpr int kMaxRects = 48;

  PixelRegion() = default;
  explicit PixelRegion(const PixelRect& r) { Add(r); }

  void Add(PixelRect r);
  void Clear() { count_ = 0; }

  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  const PixelRect* begin() const { return rects_; }
  const PixelRect* end() const { return rects_ + count_; }
  PixelRect Bounds() const;
  // The pixels of the rectangles, those where two overlap counted twice.
  std::int64_t Area() const;
  // The region as it lies within `clip`.
  PixelRegion Clipped(const PixelRect& clip) const;

 private:
  void Remove(int i) { rects_[i] = rects_[--count_]; }
  void MergeCheapestPair();

  PixelRect rects_[kMaxRects + 1];
  int count_ = 0;
};

}  // namespace lumivel
