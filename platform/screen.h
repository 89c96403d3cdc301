#pragma once
// The screen the show covers, and the presentation of the canvas on it.

#include "platform/canvas.h"

namespace lumivel {

class Screen {
 public:
  virtual ~Screen() = default;
  virtual int WidthPixels() const = 0;
  virtual int HeightPixels() const = 0;
  // Display refreshes per second; 60 where the system does not tell.
  virtual double RefreshHz() const = 0;
  // Shows what the canvas changed since the last presentation, synchronously,
  // without returning to the event loop.
  virtual void Present(Canvas& canvas) = 0;

  Single WidthTwips() const { return Single(WidthPixels()) * kTwipsPerPixel; }
  Single HeightTwips() const { return Single(HeightPixels()) * kTwipsPerPixel; }
  static constexpr Single TwipsPerPixelX() { return kTwipsPerPixel; }
  static constexpr Single TwipsPerPixelY() { return kTwipsPerPixel; }
};

}  // namespace lumivel
