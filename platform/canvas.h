#pragma once
// The canvas PbImg: a software frame buffer of device pixels, 0xFFRRGGBB, that
// every draw of the show goes into and the window presents.

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/numbers.h"
#include "platform/picture.h"

namespace lumivel {

enum class RasterOp {
  SrcCopy,   // target = source
  SrcErase,  // target = source AND (NOT target), on the colour bits
};

inline constexpr std::uint32_t kBackgroundColour = 0xFF050000u;  // RGB(5, 0, 0)
inline constexpr std::uint32_t kAlphaBits = 0xFF000000u;

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width_px, int height_px) { Resize(width_px, height_px); }

  // Keeps what overlaps and gives the new area the background colour.
  void Resize(int width_px, int height_px);

  int WidthPixels() const { return width_; }
  int HeightPixels() const { return height_; }
  Single WidthTwips() const { return Single(width_) * kTwipsPerPixel; }
  Single HeightTwips() const { return Single(height_) * kTwipsPerPixel; }

  // The whole picture at its own size, copy mode.
  void DrawPicture(const Picture& p, Single x, Single y);
  // Source rectangle (sx, sy, sw, sh) of p, in twips of p, into the target
  // rectangle (x, y, w, h), stretched by nearest neighbour where the sizes
  // differ. Target pixels whose source point lies outside p stay as they were.
  void DrawPicture(const Picture& p, Single x, Single y, Single w, Single h, Single sx, Single sy,
                   Single sw, Single sh, RasterOp op = RasterOp::SrcCopy);
  void ClearCanvas();

  // A canvas-sized picture of the background colour; shared, not copied.
  const PicturePtr& BlankPicture() const { return blank_; }

  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
  const std::uint32_t* Row(int y) const { return pixels_.data() + std::size_t(y) * width_; }
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  std::uint32_t* MutablePixels() { return pixels_.data(); }

  // The pixels changed since the last call; the window presents only those.
  PixelRect TakeChanged();
  const PixelRect& Changed() const { return changed_; }

 private:
  struct Mapping;
  bool MapAxis(double t, double tl, double s, double sl, int picture_px, int canvas_px,
               PixelSpan& span, std::vector<int>& index, int& offset) const;
  void Blit(const Picture& p, const PixelRect& target, const std::vector<int>* cols, int col_offset,
            const std::vector<int>* rows, int row_offset, RasterOp op);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  PicturePtr blank_;
  PixelRect changed_;
  std::vector<int> scratch_cols_;
  std::vector<int> scratch_rows_;
};

// The plain per-pixel form of DrawPicture, written for obviousness: tests
// compare the canvas against it.
void DrawPictureReference(std::vector<std::uint32_t>& pixels, int width_px, int height_px,
                          const Picture& p, double x, double y, double w, double h, double sx,
                          double sy, double sw, double sh, RasterOp op);

}  // namespace lumivel
