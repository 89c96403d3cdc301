#pragma once
// A picture: pixels in the canvas's own layout (0xFFRRGGBB), or one colour
// over a whole size, which is how the canvas's blank picture costs no memory.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/numbers.h"

namespace lumivel {

class PixelPool;

class Picture {
 public:
  static std::shared_ptr<const Picture> Solid(int width_px, int height_px, std::uint32_t colour);
  static std::shared_ptr<const Picture> FromPixels(int width_px, int height_px,
                                                   std::vector<std::uint32_t> pixels);
  // Its pixel memory goes back to `pool` when the last holder lets it go.
  static std::shared_ptr<const Picture> FromPixels(int width_px, int height_px,
                                                   std::vector<std::uint32_t> pixels,
                                                   std::shared_ptr<PixelPool> pool);

  int WidthPixels() const { return width_; }
  int HeightPixels() const { return height_; }
  bool IsSolid() const { return pixels_.empty(); }
  std::uint32_t SolidColour() const { return colour_; }
  const std::uint32_t* Row(int y) const { return pixels_.data() + std::size_t(y) * width_; }
  std::uint32_t Pixel(int x, int y) const { return IsSolid() ? colour_ : Row(y)[x]; }

  Picture(int width_px, int height_px, std::uint32_t colour, std::vector<std::uint32_t> pixels)
      : width_(width_px), height_(height_px), colour_(colour), pixels_(std::move(pixels)) {}

 private:
  int width_;
  int height_;
  std::uint32_t colour_;
  std::vector<std::uint32_t> pixels_;
};

using PicturePtr = std::shared_ptr<const Picture>;

// An image control on the canvas: it holds a shared picture or none, reports
// that picture's size in twips, and remembers the edges it was given. The show
// keeps every holder outside the visible canvas, so a holder never draws.
class PictureHolder {
 public:
  void SetPicture(PicturePtr picture) { picture_ = std::move(picture); }
  const PicturePtr& Picture() const { return picture_; }

  void SetLeft(Single left) { left_ = left; }
  void SetTop(Single top) { top_ = top; }
  Single Left() const { return left_; }
  Single Top() const { return top_; }

  // An empty holder is 0 x 0.
  Single Width() const {
    return picture_ ? Single(picture_->WidthPixels()) * kTwipsPerPixel : 0.0f;
  }
  Single Height() const {
    return picture_ ? Single(picture_->HeightPixels()) * kTwipsPerPixel : 0.0f;
  }

 private:
  PicturePtr picture_;
  Single left_ = 0;
  Single top_ = 0;
};

}  // namespace lumivel
