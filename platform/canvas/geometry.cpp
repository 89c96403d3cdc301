#include "platform/canvas/geometry.h"

#include <cmath>

namespace lumivel {

namespace {

constexpr double kLimit = 1 << 29;  // far beyond any screen, far inside int

// The first pixel whose centre is at or beyond t.
int FirstCentreAtOrAfter(double t) {
  if (std::isnan(t)) return 0;
  t = std::clamp(t, -kLimit * kTwipsPerPixel, kLimit * kTwipsPerPixel);
  int p = static_cast<int>(std::floor(t / kTwipsPerPixel - 0.5));
  while (PixelCentreTwips(p) < t) ++p;
  while (PixelCentreTwips(p - 1) >= t) --p;
  return p;
}

}  // namespace

PixelSpan TwipsToPixelSpan(double start, double length) {
  if (!(length > 0) || std::isnan(start)) return {};
  return {FirstCentreAtOrAfter(start), FirstCentreAtOrAfter(start + length)};
}

int TwipsToPictureIndex(double twips) {
  if (std::isnan(twips)) return -1;
  return static_cast<int>(std::floor(std::clamp(twips, -kLimit, kLimit) / kTwipsPerPixel));
}

}  // namespace lumivel
