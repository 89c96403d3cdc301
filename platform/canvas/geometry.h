#pragma once
// Twips (1/1440 inch, what the show computes in) and device pixels (what the
// canvas holds) are kept apart; they meet only in TwipsToPixelSpan.

#include <algorithm>
#include <cstdint>

namespace lumivel {

inline constexpr int kTwipsPerPixel = 15;  // 96 dots per inch, on every screen

// A rectangle of device pixels with half-open edges: [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  std::int64_t Area() const { return Empty() ? 0 : std::int64_t{Width()} * Height(); }

  PixelRect Intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  PixelRect Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  bool operator==(const PixelRect&) const = default;
};

// A size in device pixels.
struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// A half-open run of pixel indices [begin, end).
struct PixelSpan {
  int begin = 0, end = 0;
  bool Empty() const { return end <= begin; }
};

// Centre of pixel p, in twips.
inline double PixelCentreTwips(int p) { return (p + 0.5) * kTwipsPerPixel; }

// The pixels whose centres lie in [start, start + length): the pixel-centre rule.
// Exact comparisons on the centres make the result independent of how the
// division by 15 rounds. Clamped to a sane range so that huge twip values
// cannot overflow.
PixelSpan TwipsToPixelSpan(double start, double length);

// The picture pixel under a twip position of the source: floor(twips / 15).
int TwipsToPictureIndex(double twips);

}  // namespace lumivel
