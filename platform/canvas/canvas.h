#pragma once
// The canvas canvas: a software frame buffer of device pixels, 0xFFRRGGBB, that
// every draw of the show goes into and the window presents.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/canvas/canvas_memory.h"
#include "platform/canvas/geometry.h"
#include "platform/base/numbers.h"
#include "platform/pictures/picture.h"
#include "platform/canvas/pixel_region.h"

namespace lumivel {

enum class RasterOp {
  SrcCopy,   // target = source
  SrcErase,  // target = source AND (NOT target), on the colour bits
};

inline constexpr std::uint32_t kBackgroundColour = 0xFF050000u;  // RGB(5, 0, 0)
inline constexpr std::uint32_t kAlphaBits = 0xFF000000u;

// Memory on a page boundary, as a window system's shared images are. A copy
// whose target lies a few bytes past its source modulo 4 KB runs at half its
// speed or less (the processor takes the loads for aliases of the stores just
// made); on page boundaries the canvas and such an image are 0 bytes apart.
template <class T>
struct PageAligned {
  using value_type = T;
  static constexpr std::align_val_t kPage{4096};
  PageAligned() = default;
  template <class U>
  PageAligned(const PageAligned<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kPage)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, kPage); }
  template <class U>
  bool operator==(const PageAligned<U>&) const {
    return true;
  }
};

using PagePixels = std::vector<std::uint32_t, PageAligned<std::uint32_t>>;

class Canvas {
 public:
  // Its memory comes from `source` where that has some; plain memory else.
  explicit Canvas(CanvasMemorySource* source = nullptr) : source_(source) {}
  Canvas(int width_px, int height_px) { Resize(width_px, height_px); }
  // A copy is a snapshot: the same pixels in plain memory, presented nowhere.
  Canvas(const Canvas& other);
  Canvas& operator=(const Canvas& other);

  // New memory, which keeps what overlaps and gives the new area the
  // background colour.
  void Resize(int width_px, int height_px);

  int WidthPixels() const { return width_; }
  int HeightPixels() const { return height_; }
  Float32 WidthTwips() const { return Float32(width_) * kTwipsPerPixel; }
  Float32 HeightTwips() const { return Float32(height_) * kTwipsPerPixel; }

  // The whole picture at its own size, copy mode.
  void DrawPicture(const Picture& p, Float32 x, Float32 y);
  // Source rectangle (sx, sy, sw, sh) of p, in twips of p, into the target
  // rectangle (x, y, w, h), stretched by nearest neighbour where the sizes
  // differ. Target pixels whose source point lies outside p stay as they were.
  void DrawPicture(const Picture& p, Float32 x, Float32 y, Float32 w, Float32 h, Float32 sx,
                   Float32 sy, Float32 sw, Float32 sh, RasterOp op = RasterOp::SrcCopy);
  void ClearCanvas();

  // A canvas-sized picture of the background colour; shared, not copied.
  const PicturePtr& BlankPicture() const { return blank_; }

  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
  const std::uint32_t* Row(int y) const { return pixels_ + std::size_t(y) * width_; }
  const std::uint32_t* Pixels() const { return pixels_; }
  // Writing through it makes the canvas forget which part it knows to be
  // blank: write before the next draw, not after.
  std::uint32_t* MutablePixels() {
    for (PixelRect& known : blank_known_) known = {};
    BeforeWrite();
    return pixels_;
  }
  // What holds the pixels; nullptr while the canvas has none.
  CanvasMemory* Memory() const { return memory_.get(); }

  // The pixels changed since the last call; the window presents only those.
  PixelRegion TakeChanged();
  const PixelRegion& Changed() const { return changed_; }

 private:
  bool MapAxis(double t, double tl, double s, double sl, int picture_px, int canvas_px,
               bool want_index, PixelSpan& span, std::vector<int>& index, int& offset) const;
  void Fill(const PixelRect& target, std::uint32_t colour, RasterOp op);
  void FillBlank(const PixelRect& target);
  void ForgetBlank(const PixelRect& target);
  void KeepKnownBlank(const PixelRect* list, int n);
  void Blit(const Picture& p, const PixelRect& target, const std::vector<int>* cols, int col_offset,
            const std::vector<int>* rows, int row_offset, RasterOp op);
  void BeforeWrite() {
    if (memory_) memory_->BeforeWrite();
  }

  CanvasMemorySource* source_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<CanvasMemory> memory_;
  std::uint32_t* pixels_ = nullptr;
  PicturePtr blank_;
  PixelRegion changed_;
  std::vector<int> scratch_cols_;
  std::vector<int> scratch_rows_;
  PagePixels fill_row_;  // a row of fill_colour_ and a page more: the source of fills
  std::uint32_t fill_colour_ = 0;
  static constexpr int kKnownBlank = 4;
  PixelRect blank_known_[kKnownBlank];         // hold only kBackgroundColour; the most recent first
  std::vector<PixelRect> parts_, next_parts_;  // scratch of FillBlank
};

}  // namespace lumivel
