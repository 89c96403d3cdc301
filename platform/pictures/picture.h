#pragma once
// A picture: pixels in the canvas's own layout (0xFFRRGGBB), or one colour
// over a whole size, which is how the canvas's blank picture costs no memory.
// A picture larger than the screen may hold only some of its pixels yet: the
// parts the show draws first, the others decoded when it asks for them. A
// draw reads only parts it holds: the canvas decodes any other first.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/canvas/geometry.h"
#include "platform/base/numbers.h"

namespace lumivel {

class PixelPool;

// Decodes parts of one picture, from bytes it keeps in memory: never from a
// file, so that no draw waits on a disk. CPU only.
class PartDecoder {
 public:
  virtual ~PartDecoder() = default;
  // Writes the pixels of `parts`, each inside the picture, into its upright
  // pixels, and no other pixel: draws may read the others meanwhile.
  virtual void Decode(const std::vector<PixelRect>& parts, std::uint32_t* pixels) = 0;
};

class Picture {
 public:
  static std::shared_ptr<const Picture> Solid(int width_px, int height_px, std::uint32_t colour);
  static std::shared_ptr<const Picture> FromPixels(int width_px, int height_px,
                                                   std::vector<std::uint32_t> pixels);
  // Its pixel memory goes back to `pool` when the last holder lets it go.
  static std::shared_ptr<const Picture> FromPixels(int width_px, int height_px,
                                                   std::vector<std::uint32_t> pixels,
                                                   std::shared_ptr<PixelPool> pool);

  // Memory for a picture decoded in parts: a pool's spare, which is in use
  // already, else fresh memory that nothing has written, whose pages cost
  // neither time nor resident memory until a part is decoded into them.
  struct PartMemory {
    std::vector<std::uint32_t> spare;
    std::unique_ptr<std::uint32_t[]> fresh;
    std::uint32_t* Data() { return fresh ? fresh.get() : spare.data(); }
  };
  static PartMemory TakePartMemory(std::size_t count, PixelPool* pool);
  // A picture of which only the parts `decoded` hold their pixels yet; `rest`
  // decodes the others when DecodeParts asks for them. A spare goes back to
  // `pool` at the end.
  static std::shared_ptr<const Picture> FromParts(int width_px, int height_px, PartMemory memory,
                                                  std::shared_ptr<PixelPool> pool,
                                                  std::unique_ptr<PartDecoder> rest,
                                                  const std::vector<PixelRect>& decoded);

  int WidthPixels() const { return width_; }
  int HeightPixels() const { return height_; }
  bool IsSolid() const { return data_ == nullptr; }
  std::uint32_t SolidColour() const { return colour_; }
  const std::uint32_t* Row(int y) const { return data_ + std::size_t(y) * width_; }
  std::uint32_t Pixel(int x, int y) const { return IsSolid() ? colour_ : Row(y)[x]; }

  // Whether every pixel of r (clipped to the picture) holds its decoded value.
  // Safe on any thread, while another decodes.
  bool Holds(const PixelRect& r) const;
  bool Whole() const { return !parts_ || parts_->whole.load(std::memory_order_acquire); }
  // Decodes what `wanted` covers and is not decoded yet, on this thread; a
  // decode of the same picture running on another thread is waited for first.
  // A run-time error of the decoder comes out here, every time it is asked.
  void DecodeParts(const std::vector<PixelRect>& wanted) const;

  Picture(int width_px, int height_px, std::uint32_t colour, std::vector<std::uint32_t> pixels)
      : width_(width_px),
        height_(height_px),
        colour_(colour),
        pixels_(std::move(pixels)),
        data_(pixels_.empty() ? nullptr : pixels_.data()) {}

 private:
  struct Parts {
    std::mutex decoding;  // held through a decode
    mutable std::mutex record;
    std::vector<PixelRect> decoded;  // under `record`
    std::atomic<bool> whole{false};
    std::unique_ptr<PartDecoder> rest;  // under `decoding`; gone once whole
  };
  std::vector<PixelRect> Missing(const PixelRect& r) const;
  // Shared, its pixel memory going back to `pool` (when there is one) at the end.
  static std::shared_ptr<const Picture> Own(Picture* picture, std::shared_ptr<PixelPool> pool);

  int width_;
  int height_;
  std::uint32_t colour_;
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<std::uint32_t[]> fresh_;  // in place of pixels_, for some in parts
  std::uint32_t* data_;                     // none: solid
  std::unique_ptr<Parts> parts_;            // none: decoded whole
};

using PicturePtr = std::shared_ptr<const Picture>;

// An image control on the canvas: it holds a shared picture or none, reports
// that picture's size in twips, and remembers the edges it was given. The show
// keeps every holder outside the visible canvas, so a holder never draws.
class PictureHolder {
 public:
  void SetPicture(PicturePtr picture) { picture_ = std::move(picture); }
  const PicturePtr& Picture() const { return picture_; }

  void SetLeft(Float32 left) { left_ = left; }
  void SetTop(Float32 top) { top_ = top; }
  Float32 Left() const { return left_; }
  Float32 Top() const { return top_; }

  // An empty holder is 0 x 0.
  Float32 Width() const {
    return picture_ ? Float32(picture_->WidthPixels()) * kTwipsPerPixel : 0.0f;
  }
  Float32 Height() const {
    return picture_ ? Float32(picture_->HeightPixels()) * kTwipsPerPixel : 0.0f;
  }

 private:
  PicturePtr picture_;
  Float32 left_ = 0;
  Float32 top_ = 0;
};

}  // namespace lumivel
