/*
 * Draws pictures into a frame buffer, with positions given in twips and pixels written by device
 * row. DrawPicture has MapAxis turn each axis into a clipped pixel span and a way to find the
 * source index; Blit then writes the target without further bounds tests. Resizing, clearing and
 * drawing record what they touched in changed_, which TakeChanged hands over and resets.
 * DrawPictureReference takes a slower way and tests each pixel centre on its own.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumivel {

namespace {

// An opaque target clears the alpha bits of the source in the AND, so they are set again. A white
// source turns the background 0xFF050000 into 0xFFFAFFFF.
inline std::uint32_t Erase(std::uint32_t source, std::uint32_t target) {
  return (source & ~target) | kAlphaBits;
}

}  // namespace

void Canvas::Resize(int width_px, int height_px) {
  width_px = std::max(width_px, 0);
  height_px = std::max(height_px, 0);
  if (width_px == width_ && height_px == height_) return;
  std::vector<std::uint32_t> next(std::size_t(width_px) * height_px, kBackgroundColour);
  const int keep_w = std::min(width_, width_px);
  const int keep_h = std::min(height_, height_px);
  // Rows start at other offsets once the width differs, so each is copied by itself. Row still
  // reads the old buffer with the old width_, which is why the members change only after this
  // loop.
  for (int y = 0; y < keep_h; ++y) {
    std::memcpy(next.data() + std::size_t(y) * width_px, Row(y), std::size_t(keep_w) * 4);
  }
  pixels_ = std::move(next);
  width_ = width_px;
  height_ = height_px;
  blank_ = Picture::Solid(width_, height_, kBackgroundColour);
  changed_ = {0, 0, width_, height_};
}

void Canvas::DrawPicture(const Picture& p, Single x, Single y) {
  const Single w = Single(p.WidthPixels()) * kTwipsPerPixel;
  const Single h = Single(p.HeightPixels()) * kTwipsPerPixel;
  DrawPicture(p, x, y, w, h, 0, 0, w, h, RasterOp::SrcCopy);
}

// One axis of a draw: the canvas pixels [span) that the target covers and whose
// source point lies inside the picture, and for each the picture index, either
// as a constant offset (unstretched) or one index per pixel (stretched).
bool Canvas::MapAxis(double t, double tl, double s, double sl, int picture_px, int canvas_px,
                     PixelSpan& span, std::vector<int>& index, int& offset) const {
  span = TwipsToPixelSpan(t, tl);
  span.begin = std::max(span.begin, 0);
  span.end = std::min(span.end, canvas_px);
  // Written as a negation so that a NaN source length is refused along with zero and negative
  // ones.
  if (span.Empty() || !(sl > 0) || std::isnan(s)) return false;
  if (sl == tl) {
    // floor((s + centre - t) / 15) = p + floor((s - t) / 15 + 0.5), exact at the edges.
    const double shift = std::floor((s - t) / kTwipsPerPixel + 0.5);
    // Keeps the conversion to int in range, and the negated form also turns away NaN.
    if (!(std::abs(shift) < double(1 << 30))) return false;
    offset = int(shift);
    // With t = 30 and s = 0 the offset is -2: canvas pixel 2 reads picture pixel 0, so the span
    // may not begin before 2.
    span.begin = std::max(span.begin, -offset);
    span.end = std::min(span.end, picture_px - offset);
    index.clear();
    return !span.Empty();
  }
  // Shrinking 60 source twips into 30 from zero puts the centres 7.5 and 22.5 at 15 and 45, so the
  // two pixels read picture indices 1 and 3.
  index.resize(std::size_t(span.end - span.begin));
  for (int p = span.begin; p < span.end; ++p) {
    index[std::size_t(p - span.begin)] =
        TwipsToPictureIndex(s + (PixelCentreTwips(p) - t) * sl / tl);
  }
  // The mapping is monotonic, so indices outside the picture lie at the ends.
  int first = 0, last = int(index.size());
  while (first < last && (index[first] < 0 || index[first] >= picture_px)) ++first;
  while (last > first && (index[last - 1] < 0 || index[last - 1] >= picture_px)) --last;
  // The tail goes first, while last still counts from the old front. For the same reason span.end
  // is set before span.begin moves.
  index.erase(index.begin() + last, index.end());
  index.erase(index.begin(), index.begin() + first);
  span.end = span.begin + last;
  span.begin += first;
  return !span.Empty();
}

void Canvas::DrawPicture(const Picture& p, Single x, Single y, Single w, Single h, Single sx,
                         Single sy, Single sw, Single sh, RasterOp op) {
  PixelSpan cols, rows;
  int col_offset = 0, row_offset = 0;
  // An axis with nothing to draw ends the call before any pixel or changed_ is touched.
  if (!MapAxis(x, w, sx, sw, p.WidthPixels(), width_, cols, scratch_cols_, col_offset)) return;
  if (!MapAxis(y, h, sy, sh, p.HeightPixels(), height_, rows, scratch_rows_, row_offset)) return;
  const PixelRect target{cols.begin, rows.begin, cols.end, rows.end};
  // These equality tests match the one in MapAxis, so Blit gets a null index exactly where MapAxis
  // gave a constant offset and left the index empty.
  Blit(p, target, sw == w ? nullptr : &scratch_cols_, col_offset,
       sh == h ? nullptr : &scratch_rows_, row_offset, op);
  // One rectangle stands for all draws since the last TakeChanged, so two distant draws also mark
  // what lies between them.
  changed_ = changed_.Union(target);
}

void Canvas::Blit(const Picture& p, const PixelRect& target, const std::vector<int>* cols,
                  int col_offset, const std::vector<int>* rows, int row_offset, RasterOp op) {
  const int n = target.Width();
  for (int y = target.y0; y < target.y1; ++y) {
    std::uint32_t* dst = pixels_.data() + std::size_t(y) * width_ + target.x0;
    if (p.IsSolid()) {
      const std::uint32_t c = p.SolidColour();
      if (op == RasterOp::SrcCopy) {
        std::fill(dst, dst + n, c);
      } else {
        for (int i = 0; i < n; ++i) dst[i] = Erase(c, dst[i]);
      }
      continue;
    }
    // Index entries count from the first target row, not from the top of the canvas; the column
    // entries likewise pair with dst[i].
    const int sy = rows ? (*rows)[std::size_t(y - target.y0)] : y + row_offset;
    const std::uint32_t* src_row = p.Row(sy);
    if (!cols) {
      // The offset may be negative, but MapAxis has trimmed the span so that x0 plus the offset is
      // not.
      const std::uint32_t* src = src_row + target.x0 + col_offset;
      if (op == RasterOp::SrcCopy) {
        std::memcpy(dst, src, std::size_t(n) * 4);
      } else {
        for (int i = 0; i < n; ++i) dst[i] = Erase(src[i], dst[i]);
      }
    } else {
      const int* idx = cols->data();
      if (op == RasterOp::SrcCopy) {
        for (int i = 0; i < n; ++i) dst[i] = src_row[idx[i]];
      } else {
        for (int i = 0; i < n; ++i) dst[i] = Erase(src_row[idx[i]], dst[i]);
      }
    }
  }
}

void Canvas::ClearCanvas() {
  std::fill(pixels_.begin(), pixels_.end(), kBackgroundColour);
  changed_ = {0, 0, width_, height_};
}

PixelRect Canvas::TakeChanged() {
  const PixelRect r = changed_;
  changed_ = {};
  return r;
}

void DrawPictureReference(std::vector<std::uint32_t>& pixels, int width_px, int height_px,
                          const Picture& p, double x, double y, double w, double h, double sx,
                          double sy, double sw, double sh, RasterOp op) {
  if (!(w > 0) || !(h > 0) || !(sw > 0) || !(sh > 0)) return;
  for (int py = 0; py < height_px; ++py) {
    const double cy = PixelCentreTwips(py);
    // The range is half open: a centre on the first edge is drawn and one on the far edge is not,
    // so targets that share an edge do not both claim a pixel.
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
      target = op == RasterOp::SrcCopy ? source : Erase(source, target);
    }
  }
}

}  // namespace lumivel
