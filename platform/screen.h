#pragma once
// The screen the show covers, and the presentation of the canvas on it.

#include "platform/canvas.h"

namespace lumivel {

// The canvas takes its memory from the screen: memory that the screen
// presents from as it is, where it has such memory (MakeCanvasMemory gives
// nullptr where it has not).
class Screen : public CanvasMemorySource {
 public:
  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int, int) override { return nullptr; }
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
