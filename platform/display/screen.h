#pragma once
// The screen the show covers, and the presentation of the canvas on it.

#include "platform/canvas/canvas.h"
#include "platform/time/clock.h"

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
  // Waits for the display's own refresh that falls about at `due` on `clock`,
  // where the screen can tell when the display refreshes (a compositor that
  // shows one frame per refresh); false where it cannot, and the pacer then
  // sleeps until `due` on the clock.
  virtual bool AwaitRefresh(Clock& /*clock*/, Micros /*due*/) { return false; }

  Float32 WidthTwips() const { return Float32(WidthPixels()) * kTwipsPerPixel; }
  Float32 HeightTwips() const { return Float32(HeightPixels()) * kTwipsPerPixel; }
  static constexpr Float32 TwipsPerPixelX() { return kTwipsPerPixel; }
  static constexpr Float32 TwipsPerPixelY() { return kTwipsPerPixel; }
};

}  // namespace lumivel
