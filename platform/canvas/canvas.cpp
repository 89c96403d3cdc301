#include "platform/canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumivel {

namespace {

inline std::uint32_t Erase(std::uint32_t source, std::uint32_t target) {
  return (source & ~target) | kAlphaBits;
}

// Four pixels at a time through the compiler's vector type: GCC at -O2 leaves
// loops of unknown length scalar, and the wide rows must stay fast in every build.
using Quad = std::uint32_t __attribute__((vector_size(16)));
constexpr Quad kAlphaQuad = {kAlphaBits, kAlphaBits, kAlphaBits, kAlphaBits};

inline Quad LoadQuad(const std::uint32_t* p) {
  Quad q;
  std::memcpy(&q, p, sizeof q);
  return q;
}
inline void StoreQuad(std::uint32_t* p, Quad q) { std::memcpy(p, &q, sizeof q); }

void EraseRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const Quad a = (LoadQuad(src + i) & ~LoadQuad(dst + i)) | kAlphaQuad;
    const Quad b = (LoadQuad(src + i + 4) & ~LoadQuad(dst + i + 4)) | kAlphaQuad;
    StoreQuad(dst + i, a);
    StoreQuad(dst + i + 4, b);
  }
  for (; i < n; ++i) dst[i] = Erase(src[i], dst[i]);
}

void EraseRowWithColour(std::uint32_t* dst, std::uint32_t colour, int n) {
  const Quad c = {colour, colour, colour, colour};
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    StoreQuad(dst + i, (c & ~LoadQuad(dst + i)) | kAlphaQuad);
    StoreQuad(dst + i + 4, (c & ~LoadQuad(dst + i + 4)) | kAlphaQuad);
  }
  for (; i < n; ++i) dst[i] = Erase(colour, dst[i]);
}

// r less cut, as up to four rectangles written to out: the rows above and
// below cut across r, and the parts left and right of it in its rows.
int Subtract(const PixelRect& r, const PixelRect& cut, PixelRect* out) {
  const PixelRect k = r.Intersect(cut);
  if (k.Empty()) {
    out[0] = r;
    return 1;
  }
  const PixelRect parts[] = {
      {r.x0, r.y0, r.x1, k.y0},
      {r.x0, k.y1, r.x1, r.y1},
      {r.x0, k.y0, k.x0, k.y1},
      {k.x1, k.y0, r.x1, k.y1},
  };
  int n = 0;
  for (const PixelRect& part : parts)
    if (!part.Empty()) out[n++] = part;
  return n;
}

// The picture pixels a draw reads: a picture decoded in parts must hold them.
PixelRect ReadRect(PixelSpan cols, const std::vector<int>* col_index, int col_offset,
                   PixelSpan rows, const std::vector<int>* row_index, int row_offset) {
  const auto read = [](PixelSpan span, const std::vector<int>* index, int offset) {
    if (!index) return PixelSpan{span.begin + offset, span.end + offset};
    const auto [low, high] = std::minmax_element(index->begin(), index->end());
    return PixelSpan{*low, *high + 1};
  };
  const PixelSpan x = read(cols, col_index, col_offset);
  const PixelSpan y = read(rows, row_index, row_offset);
  return {x.begin, y.begin, x.end, y.end};
}

// A target a few bytes past its source modulo 4 KB makes a forward copy stall:
// the processor takes each load for an alias of a store just made (measured:
// a whole-screen draw six times slower, at gaps under 32 bytes; from 64 bytes
// on, memcpy is the faster). Copied from its end, no load follows a store
// with the same low address bits.
void CopyRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int n) {
  const std::uintptr_t gap =
      (reinterpret_cast<std::uintptr_t>(dst) - reinterpret_cast<std::uintptr_t>(src)) % 4096;
  if (gap == 0 || gap >= 64 || n < 64) {
    std::memcpy(dst, src, std::size_t(n) * 4);
    return;
  }
  int i = n;
  while (i >= 8) {
    i -= 8;
    const Quad a = LoadQuad(src + i), b = LoadQuad(src + i + 4);
    StoreQuad(dst + i + 4, b);
    StoreQuad(dst + i, a);
  }
  while (i > 0) {
    --i;
    dst[i] = src[i];
  }
}

// A draw larger than the caches goes past them: the window system reads it
// from memory next, and a store that does not first read its line moves a
// third less through the memory bus (measured: a whole-screen draw 15 to 25 %
// faster than memcpy row by row, and no stall at small gaps).
constexpr std::int64_t kStreamPixels = std::int64_t{1} << 19;  // 2 MB

#if defined(__SSE2__)
constexpr bool kCanStream = true;

void StreamRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int n) {
  int i = 0;
  for (; i < n && reinterpret_cast<std::uintptr_t>(dst + i) % 16 != 0; ++i) dst[i] = src[i];
  for (; i + 16 <= n; i += 16) {
    const auto* from = reinterpret_cast<const __m128i*>(src + i);
    const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1),
                  c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
    auto* to = reinterpret_cast<__m128i*>(dst + i);
    _mm_stream_si128(to, a);
    _mm_stream_si128(to + 1, b);
    _mm_stream_si128(to + 2, c);
    _mm_stream_si128(to + 3, d);
  }
  for (; i < n; ++i) dst[i] = src[i];
}

// The streamed stores are seen by everyone, the X server too, before what follows.
void EndStream() { _mm_sfence(); }
#else
constexpr bool kCanStream = false;
void StreamRow(std::uint32_t* dst, const std::uint32_t* src, int n) { CopyRow(dst, src, n); }
void EndStream() {}
#endif

void CopyStretchedRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src,
                      const int* __restrict index, int n) {
  for (int i = 0; i < n; ++i) dst[i] = src[index[i]];
}

void EraseStretchedRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src,
                       const int* __restrict index, int n) {
  for (int i = 0; i < n; ++i) dst[i] = Erase(src[index[i]], dst[i]);
}

}  // namespace

namespace {

// Made before the CanvasMemory base, which keeps their address.
struct PlainPixels {
  explicit PlainPixels(std::size_t count) : pixels(count) {}
  PagePixels pixels;
};

class PlainCanvasMemory final : private PlainPixels, public CanvasMemory {
 public:
  explicit PlainCanvasMemory(std::size_t count) : PlainPixels(count), CanvasMemory(pixels.data()) {}
};

}  // namespace

std::unique_ptr<CanvasMemory> MakePlainCanvasMemory(int width_px, int height_px) {
  return std::make_unique<PlainCanvasMemory>(std::size_t(width_px) * std::size_t(height_px));
}

Canvas::Canvas(const Canvas& other) { *this = other; }

Canvas& Canvas::operator=(const Canvas& other) {
  if (this == &other) return *this;
  source_ = nullptr;
  memory_.reset();
  pixels_ = nullptr;
  const std::size_t count = std::size_t(other.width_) * other.height_;
  if (count > 0) {
    memory_ = MakePlainCanvasMemory(other.width_, other.height_);
    pixels_ = memory_->Pixels();
    std::memcpy(pixels_, other.pixels_, count * 4);
  }
  width_ = other.width_;
  height_ = other.height_;
  blank_ = other.blank_;
  changed_ = other.changed_;
  std::copy(std::begin(other.blank_known_), std::end(other.blank_known_), blank_known_);
  return *this;
}

void Canvas::Resize(int width_px, int height_px) {
  width_px = std::max(width_px, 0);
  height_px = std::max(height_px, 0);
  if (width_px == width_ && height_px == height_) return;
  std::unique_ptr<CanvasMemory> next;
  if (width_px > 0 && height_px > 0) {
    if (source_) next = source_->MakeCanvasMemory(width_px, height_px);
    if (!next) next = MakePlainCanvasMemory(width_px, height_px);
    std::uint32_t* pixels = next->Pixels();
    std::fill_n(pixels, std::size_t(width_px) * height_px, kBackgroundColour);
    const int keep_w = std::min(width_, width_px);
    const int keep_h = std::min(height_, height_px);
    for (int y = 0; y < keep_h; ++y)
      std::memcpy(pixels + std::size_t(y) * width_px, Row(y), std::size_t(keep_w) * 4);
  }
  const bool kept_nothing = std::min(width_, width_px) == 0 || std::min(height_, height_px) == 0;
  memory_ = std::move(next);
  pixels_ = memory_ ? memory_->Pixels() : nullptr;
  width_ = width_px;
  height_ = height_px;
  blank_ = Picture::Solid(width_, height_, kBackgroundColour);
  fill_row_.clear();
  changed_.Clear();
  changed_.Add({0, 0, width_, height_});
  for (PixelRect& known : blank_known_) known = {};
  if (kept_nothing) blank_known_[0] = {0, 0, width_, height_};
}

void Canvas::DrawPicture(const Picture& p, Float32 x, Float32 y) {
  const Float32 w = Float32(p.WidthPixels()) * kTwipsPerPixel;
  const Float32 h = Float32(p.HeightPixels()) * kTwipsPerPixel;
  DrawPicture(p, x, y, w, h, 0, 0, w, h, RasterOp::SrcCopy);
}

// One axis of a draw: the canvas pixels [span) that the target covers and whose
// source point lies inside the picture, and for each the picture index, either
// as a constant offset (unstretched) or one index per pixel (stretched; only
// when want_index: a one-colour picture needs none).
bool Canvas::MapAxis(double t, double tl, double s, double sl, int picture_px, int canvas_px,
                     bool want_index, PixelSpan& span, std::vector<int>& index, int& offset) const {
  span = TwipsToPixelSpan(t, tl);
  span.begin = std::max(span.begin, 0);
  span.end = std::min(span.end, canvas_px);
  if (span.Empty() || !(sl > 0) || std::isnan(s)) return false;
  if (sl == tl) {
    // floor((s + centre - t) / 15) = p + floor((s - t) / 15 + 0.5), exact at the edges.
    const double shift = std::floor((s - t) / kTwipsPerPixel + 0.5);
    if (!(std::abs(shift) < double(1 << 30))) return false;
    offset = int(shift);
    span.begin = std::max(span.begin, -offset);
    span.end = std::min(span.end, picture_px - offset);
    index.clear();
    return !span.Empty();
  }
  const auto source_of = [&](int p) {
    return TwipsToPictureIndex(s + (PixelCentreTwips(p) - t) * sl / tl);
  };
  // The mapping is monotonic, so the pixels whose source lies inside the
  // picture form one run; its ends are found by bisection.
  const auto first_reaching = [&](int limit) {
    int lo = span.begin, hi = span.end;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (source_of(mid) >= limit) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  };
  const bool ends_inside =
      source_of(span.begin) >= 0 && source_of(span.end - 1) < picture_px;  // the usual case
  if (!ends_inside) span = {first_reaching(0), first_reaching(picture_px)};
  if (span.Empty()) return false;
  if (want_index) {
    index.resize(std::size_t(span.end - span.begin));
    for (int p = span.begin; p < span.end; ++p) index[std::size_t(p - span.begin)] = source_of(p);
  }
  return true;
}

void Canvas::DrawPicture(const Picture& p, Float32 x, Float32 y, Float32 w, Float32 h, Float32 sx,
                         Float32 sy, Float32 sw, Float32 sh, RasterOp op) {
  PixelSpan cols, rows;
  int col_offset = 0, row_offset = 0;
  const bool want_index = !p.IsSolid();
  if (!MapAxis(x, w, sx, sw, p.WidthPixels(), width_, want_index, cols, scratch_cols_, col_offset))
    return;
  if (!MapAxis(y, h, sy, sh, p.HeightPixels(), height_, want_index, rows, scratch_rows_,
               row_offset))
    return;
  const PixelRect target{cols.begin, rows.begin, cols.end, rows.end};
  if (!p.IsSolid() && !p.Whole()) {
    const PixelRect read = ReadRect(cols, sw == w ? nullptr : &scratch_cols_, col_offset, rows,
                                    sh == h ? nullptr : &scratch_rows_, row_offset);
    // The show decodes ahead what its transitions read; a part no decode
    // covered is decoded here rather than drawn as memory nothing wrote (or
    // as an earlier picture's pixels, in a pool's spare).
    if (!p.Holds(read)) p.DecodeParts({read});
  }
  if (p.IsSolid() && p.SolidColour() == kBackgroundColour && op == RasterOp::SrcCopy) {
    FillBlank(target);
    return;
  }
  ForgetBlank(target);
  if (p.IsSolid()) {
    Fill(target, p.SolidColour(), op);
  } else {
    Blit(p, target, sw == w ? nullptr : &scratch_cols_, col_offset,
         sh == h ? nullptr : &scratch_rows_, row_offset, op);
  }
  changed_.Add(target);
}

// The slides blank most of the screen at every frame, and most of it was blank
// already: only what lies outside the rectangles known to be blank is written
// (and presented).
void Canvas::FillBlank(const PixelRect& target) {
  parts_.assign(1, target);
  for (const PixelRect& known : blank_known_) {
    if (known.Empty()) continue;
    next_parts_.clear();
    for (const PixelRect& part : parts_) {
      PixelRect pieces[4];
      next_parts_.insert(next_parts_.end(), pieces, pieces + Subtract(part, known, pieces));
    }
    parts_.swap(next_parts_);
  }
  for (const PixelRect& part : parts_) {
    Fill(part, kBackgroundColour, RasterOp::SrcCopy);
    changed_.Add(part);
  }
  // The new one swallows those it makes one rectangle with, and comes first:
  // the next frame's blank most likely falls where this one did.
  PixelRect merged = target;
  for (bool again = true; again;) {
    again = false;
    for (PixelRect& known : blank_known_) {
      if (known.Empty()) continue;
      const PixelRect both = known.Union(merged);
      if (both.Area() == known.Area() + merged.Area() - known.Intersect(merged).Area()) {
        merged = both;
        known = {};
        again = true;
      }
    }
  }
  PixelRect list[kKnownBlank + 1] = {merged};
  int n = 1;
  for (const PixelRect& known : blank_known_)
    if (!known.Empty()) list[n++] = known;
  KeepKnownBlank(list, n);
}

// A draw over part of a known blank rectangle: what stays known of it are the
// parts the draw leaves, the largest first.
void Canvas::ForgetBlank(const PixelRect& target) {
  PixelRect list[kKnownBlank * 4];
  int n = 0;
  bool touched = false;
  for (const PixelRect& known : blank_known_) {
    if (known.Empty()) continue;
    if (known.Intersect(target).Empty()) {
      list[n++] = known;
    } else {
      const int parts = Subtract(known, target, list + n);
      std::sort(list + n, list + n + parts,
                [](const PixelRect& a, const PixelRect& b) { return a.Area() > b.Area(); });
      n += parts;
      touched = true;
    }
  }
  if (touched) KeepKnownBlank(list, n);
}

// The list runs from the most recent to the oldest; what does not fit goes.
void Canvas::KeepKnownBlank(const PixelRect* list, int n) {
  for (int i = 0; i < kKnownBlank; ++i) blank_known_[i] = i < n ? list[i] : PixelRect{};
}

void Canvas::Fill(const PixelRect& target, std::uint32_t colour, RasterOp op) {
  BeforeWrite();
  const int n = target.Width();
  const std::size_t stride = std::size_t(width_);
  std::uint32_t* dst = pixels_ + std::size_t(target.y0) * stride + target.x0;
  if (op == RasterOp::SrcErase) {
    for (int y = target.y0; y < target.y1; ++y, dst += stride) EraseRowWithColour(dst, colour, n);
    return;
  }
  if (n < 32) {
    // Narrow bands: a call per row would cost more than the stores.
    const Quad c = {colour, colour, colour, colour};
    for (int y = target.y0; y < target.y1; ++y, dst += stride) {
      int i = 0;
      for (; i + 4 <= n; i += 4) StoreQuad(dst + i, c);
      for (; i < n; ++i) dst[i] = colour;
    }
    return;
  }
  // Copying a row of the colour that stays in the first-level cache is as fast
  // as memset, where a fill loop's stores are not. The row is a page longer
  // than the canvas: each copy starts where its source lies at the target's
  // own offset within a page, so that the loads never alias the stores.
  constexpr std::size_t kPagePixels = 4096 / sizeof(std::uint32_t);
  if (fill_colour_ != colour || fill_row_.size() < stride + kPagePixels) {
    fill_row_.assign(stride + kPagePixels, colour);
    fill_colour_ = colour;
  }
  for (int y = target.y0; y < target.y1; ++y, dst += stride) {
    const std::size_t in_page = (reinterpret_cast<std::uintptr_t>(dst) % 4096) / 4;
    std::memcpy(dst, fill_row_.data() + in_page, std::size_t(n) * 4);
  }
}

void Canvas::Blit(const Picture& p, const PixelRect& target, const std::vector<int>* cols,
                  int col_offset, const std::vector<int>* rows, int row_offset, RasterOp op) {
  BeforeWrite();
  const int n = target.Width();
  const std::size_t stride = std::size_t(width_);
  std::uint32_t* dst = pixels_ + std::size_t(target.y0) * stride + target.x0;
  const auto source_row = [&](int y) {
    return p.Row(rows ? (*rows)[std::size_t(y - target.y0)] : y + row_offset);
  };
  if (cols) {
    const int* idx = cols->data();
    for (int y = target.y0; y < target.y1; ++y, dst += stride) {
      if (op == RasterOp::SrcCopy) {
        CopyStretchedRow(dst, source_row(y), idx, n);
      } else {
        EraseStretchedRow(dst, source_row(y), idx, n);
      }
    }
    return;
  }
  const int sx = target.x0 + col_offset;
  if (n == 1) {
    // A one-pixel column, as the wipes draw them by the thousand: no call per row.
    if (!rows) {
      const std::size_t source_stride = std::size_t(p.WidthPixels());
      const std::uint32_t* src = p.Row(target.y0 + row_offset) + sx;
      if (op == RasterOp::SrcCopy) {
        for (int y = target.y0; y < target.y1; ++y, dst += stride, src += source_stride)
          *dst = *src;
      } else {
        for (int y = target.y0; y < target.y1; ++y, dst += stride, src += source_stride)
          *dst = Erase(*src, *dst);
      }
    } else {
      for (int y = target.y0; y < target.y1; ++y, dst += stride) {
        const std::uint32_t source = source_row(y)[sx];
        *dst = op == RasterOp::SrcCopy ? source : Erase(source, *dst);
      }
    }
    return;
  }
  if (op == RasterOp::SrcCopy && kCanStream && target.Area() >= kStreamPixels) {
    for (int y = target.y0; y < target.y1; ++y, dst += stride)
      StreamRow(dst, source_row(y) + sx, n);
    EndStream();
    return;
  }
  for (int y = target.y0; y < target.y1; ++y, dst += stride) {
    const std::uint32_t* src = source_row(y) + sx;
    if (op == RasterOp::SrcCopy) {
      CopyRow(dst, src, n);
    } else {
      EraseRow(dst, src, n);
    }
  }
}

// What is known to be blank already is not written again.
void Canvas::ClearCanvas() {
  if (width_ > 0 && height_ > 0) FillBlank({0, 0, width_, height_});
}

PixelRegion Canvas::TakeChanged() {
  const PixelRegion r = changed_;
  changed_.Clear();
  return r;
}

}  // namespace lumivel
