/*
 * Visits each target pixel, maps its centre back into the source rectangle and takes the one
 * picture pixel found there, without blending. Positions and sizes are in twips, and pixels holds
 * width_px * height_px values row by row.
 */
#pragma once
// The plain per-pixel form of the canvas's DrawPicture, written for
// obviousness: tests compare the canvas against it.

#include <cstdint>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/geometry.h"

namespace lumivel::test {

// SRCERASE of one pixel.
inline std::uint32_t Erased(std::uint32_t source, std::uint32_t target) {
  // Clears in the source the bits set in the target: 0xFF over 0x0F gives 0xF0.
  return (source & ~target) | kAlphaBits;
}

inline void DrawPictureReference(std::vector<std::uint32_t>& pixels, int width_px, int height_px,
                                 const Picture& p, double x, double y, double w, double h,
                                 double sx, double sy, double sw, double sh, RasterOp op) {
  // Written as negations so that NaN sizes are turned away too.
  if (!(w > 0) || !(h > 0) || !(sw > 0) || !(sh > 0)) return;
  for (int py = 0; py < height_px; ++py) {
    const double cy = PixelCentreTwips(py);
    // The far edge is excluded, so of two pictures that abut only one covers a centre on their
    // border.
    if (cy < y || cy >= y + h) continue;
    const int src_y = TwipsToPictureIndex(sy + (cy - y) * sh / h);
    if (src_y < 0 || src_y >= p.HeightPixels()) continue;
    for (int px = 0; px < width_px; ++px) {
      const double cx = PixelCentreTwips(px);
      if (cx < x || cx >= x + w) continue;
      const int src_x = TwipsToPictureIndex(sx + (cx - x) * sw / w);
      if (src_x < 0 || src_x >= p.WidthPixels()) continue;
      std::uint32_t& target = pixels[std::size_t(py) * width_px + px];
      const std::uint32_t source = p.Pixel(src_x, src_y);
      target = op == RasterOp::SrcCopy ? source : Erased(source, target);
    }
  }
}

}  // namespace lumivel::test
