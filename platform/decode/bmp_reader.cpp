#include "platform/decode/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lumivel::decode {

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
// The largest header with its bit fields, then the largest colour table.
constexpr std::size_t kMostHeaderBytes = kFileHeader + 124 + 12 + 256 * 4;

std::uint32_t U16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t U32(const unsigned char* p) { return U16(p) | U16(p + 2) << 16; }
std::int32_t I32(const unsigned char* p) { return std::int32_t(U32(p)); }

// One colour of a bit-field pixel as 8 bits: narrower masks are widened as
// the system's own drawing does (5 bits: x 8), wider ones keep their top bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t scale = 0;  // the widening factor; 0 for a mask wider than 8 bits
  int drop = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    const std::uint32_t range = m >> shift;
    if (range < 256) {
      scale = 256 / (range + 1);
    } else {
      drop = std::bit_width(range) - 8;
    }
  }
  std::uint32_t Of(std::uint32_t v) const {
    const std::uint32_t bits = (v & mask) >> shift;
    return scale ? bits * scale : bits >> drop;
  }
};

void Indexed1(const unsigned char* in, std::uint32_t* out, int w, const std::uint32_t* colours) {
  for (int x = 0; x < w; ++x) out[x] = colours[(in[x >> 3] >> (7 - (x & 7))) & 1];
}

void Indexed4(const unsigned char* in, std::uint32_t* out, int w, const std::uint32_t* colours) {
  for (int x = 0; x < w; ++x) out[x] = colours[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
}

void Indexed8(const unsigned char* in, std::uint32_t* out, int w, const std::uint32_t* colours) {
  for (int x = 0; x < w; ++x) out[x] = colours[in[x]];
}

// The plain paths, one pixel at a time: what the faster ones must match.
std::uint32_t Pixel24(const unsigned char* in) {
  return kOpaqueBlack | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
}

std::uint32_t Pixel32(const unsigned char* in) { return kOpaqueBlack | U32(in); }

void PlainRgb24(const unsigned char* in, std::uint32_t* out, int w) {
  for (int x = 0; x < w; ++x) out[x] = Pixel24(in + 3 * x);
}

void PlainRgb32(const unsigned char* in, std::uint32_t* out, int w) {
  for (int x = 0; x < w; ++x) out[x] = Pixel32(in + 4 * x);
}

#if defined(__x86_64__) || defined(__i386__)

// Stores past the caches: the picture is written once here and read much
// later, by then long gone from them. Cached stores were no faster even at
// 1920 x 1080, whose pixels could stay, and they push out what the caches
// held instead.
__attribute__((target("avx2"))) void Put(std::uint32_t* out, __m256i v) {
  _mm256_stream_si256(reinterpret_cast<__m256i*>(out), v);
}

__attribute__((target("sse2"))) void Put(std::uint32_t* out, __m128i v) {
  _mm_stream_si128(reinterpret_cast<__m128i*>(out), v);
}

// How many pixels before `out` reaches an `align`-byte boundary (or the row ends).
int ToBoundary(const std::uint32_t* out, int w, std::size_t align) {
  const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(out) % align;
  const int until = misaligned == 0 ? 0 : int((align - misaligned) / 4);
  return std::min(until, w);
}

// Eight pixels a step: the two 12-byte halves, each read as 16 bytes, then
// one byte shuffle in each lane. The last read of a step ends 28 bytes past
// its first pixel, so the loop stops 10 pixels before the row's end.
__attribute__((target("avx2"))) void Avx2Rgb24(const unsigned char* in, std::uint32_t* out, int w) {
  int x = ToBoundary(out, w, 32);
  PlainRgb24(in, out, x);
  const __m256i order = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                         0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i opaque = _mm256_set1_epi32(int(kOpaqueBlack));
  for (; x + 10 <= w; x += 8) {
    const unsigned char* p = in + 3 * x;
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    Put(out + x, _mm256_or_si256(_mm256_shuffle_epi8(v, order), opaque));
  }
  PlainRgb24(in + 3 * x, out + x, w - x);
}

// Four pixels a step; each reads 16 bytes, 4 past the 12 it uses.
__attribute__((target("ssse3"))) void Ssse3Rgb24(const unsigned char* in, std::uint32_t* out,
                                                 int w) {
  int x = ToBoundary(out, w, 16);
  PlainRgb24(in, out, x);
  const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(int(kOpaqueBlack));
  for (; x + 6 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
    Put(out + x, _mm_or_si128(_mm_shuffle_epi8(v, order), opaque));
  }
  PlainRgb24(in + 3 * x, out + x, w - x);
}

__attribute__((target("avx2"))) void Avx2Rgb32(const unsigned char* in, std::uint32_t* out, int w) {
  int x = ToBoundary(out, w, 32);
  PlainRgb32(in, out, x);
  const __m256i opaque = _mm256_set1_epi32(int(kOpaqueBlack));
  for (; x + 8 <= w; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * x));
    Put(out + x, _mm256_or_si256(v, opaque));
  }
  PlainRgb32(in + 4 * x, out + x, w - x);
}

__attribute__((target("sse2"))) void Sse2Rgb32(const unsigned char* in, std::uint32_t* out, int w) {
  int x = ToBoundary(out, w, 16);
  PlainRgb32(in, out, x);
  const __m128i opaque = _mm_set1_epi32(int(kOpaqueBlack));
  for (; x + 4 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
    Put(out + x, _mm_or_si128(v, opaque));
  }
  PlainRgb32(in + 4 * x, out + x, w - x);
}

struct Vectors {
  bool avx2 = __builtin_cpu_supports("avx2");
  bool ssse3 = __builtin_cpu_supports("ssse3");
  bool sse2 = __builtin_cpu_supports("sse2");
};

const Vectors& ThisProcessor() {
  static const Vectors vectors;
  return vectors;
}

#else

// Four pixels from three little-endian words at a time.
void WordsRgb24(const unsigned char* in, std::uint32_t* out, int w) {
  int x = 0;
  for (; x + 4 <= w; x += 4, in += 12) {
    const std::uint32_t a = U32(in), b = U32(in + 4), c = U32(in + 8);
    out[x] = a | kOpaqueBlack;
    out[x + 1] = (a >> 24) | (b << 8) | kOpaqueBlack;
    out[x + 2] = (b >> 16) | (c << 16) | kOpaqueBlack;
    out[x + 3] = (c >> 8) | kOpaqueBlack;
  }
  PlainRgb24(in, out + x, w - x);
}

#endif

}  // namespace

void Rgb24Row(const unsigned char* in, std::uint32_t* out, int w, RowPath path) {
  if (path == RowPath::Plain) return PlainRgb24(in, out, w);
#if defined(__x86_64__) || defined(__i386__)
  if (ThisProcessor().avx2) return Avx2Rgb24(in, out, w);
  if (ThisProcessor().ssse3) return Ssse3Rgb24(in, out, w);
  PlainRgb24(in, out, w);
#else
  WordsRgb24(in, out, w);
#endif
}

void Rgb32Row(const unsigned char* in, std::uint32_t* out, int w, RowPath path) {
  if (path == RowPath::Plain) return PlainRgb32(in, out, w);
#if defined(__x86_64__) || defined(__i386__)
  if (ThisProcessor().avx2) return Avx2Rgb32(in, out, w);
  if (ThisProcessor().sse2) return Sse2Rgb32(in, out, w);
#endif
  PlainRgb32(in, out, w);
}

// Streamed stores are ordered with nothing else: fenced before the picture
// goes to another thread.
void FenceRows() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_sfence();
#endif
}

namespace {

template <int kBytes>
void Fields(const unsigned char* in, std::uint32_t* out, int w, const Channel* c) {
  for (int x = 0; x < w; ++x, in += kBytes) {
    const std::uint32_t v = kBytes == 2 ? U16(in) : U32(in);
    out[x] = kOpaqueBlack | c[0].Of(v) << 16 | c[1].Of(v) << 8 | c[2].Of(v);
  }
}

// Where each row goes: `pixels` in place, else `scratch`, which `placed` then
// takes (a decode in parts writes only the columns of its parts).
struct RowTarget {
  std::uint32_t* pixels = nullptr;
  std::uint32_t* scratch = nullptr;
  void (*placed)(void* context, int file_row, const std::uint32_t* row) = nullptr;
  void* context = nullptr;
};

// Rows [first, end) in the file's order, `in` at the first; returns the row
// after the last it wrote.
int DecodePlain(ByteSource& in, const BmpHeader& h, RowPath path, int first, int end,
                const RowTarget& target) {
  const std::size_t w = std::size_t(h.width);
  const std::size_t pixel_bytes = (w * std::size_t(h.bits) + 7) / 8;
  const std::size_t row_bytes = (w * std::size_t(h.bits) + 31) / 32 * 4;
  const Channel channels[3] = {Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2])};
  const bool plain32 =
      h.bits == 32 && h.masks == std::array<std::uint32_t, 3>{0xFF0000u, 0xFF00u, 0xFFu};
  for (int row = first; row < end; ++row) {
    // A row shows once all its pixels are read; its padding may be cut.
    if (in.Want(pixel_bytes) < pixel_bytes) return row;
    const unsigned char* bytes = in.Data();
    std::uint32_t* out =
        target.scratch ? target.scratch
                       : target.pixels + std::size_t(h.top_down ? row : h.height - 1 - row) * w;
    switch (h.bits) {
      case 1:
        Indexed1(bytes, out, h.width, h.colours.data());
        break;
      case 4:
        Indexed4(bytes, out, h.width, h.colours.data());
        break;
      case 8:
        Indexed8(bytes, out, h.width, h.colours.data());
        break;
      case 24:
        Rgb24Row(bytes, out, h.width, path);
        break;
      case 32:
        if (plain32) {
          Rgb32Row(bytes, out, h.width, path);
        } else {
          Fields<4>(bytes, out, h.width, channels);
        }
        break;
      default:
        Fields<2>(bytes, out, h.width, channels);
        break;
    }
    if (target.placed) target.placed(target.context, row, out);
    in.Skip(pixel_bytes);
    if (in.Discard(row_bytes - pixel_bytes) < row_bytes - pixel_bytes) return row + 1;
  }
  return end;
}

// Run-length coded rows, in the order of the plain ones. Pixels the runs leave out keep
// colour 0; what would fall outside the picture is dropped, and a jump past
// its top ends it.
void DecodeRle(ByteSource& in, const BmpHeader& h, std::uint32_t* pixels) {
  const bool four = h.coding == BmpHeader::Coding::Rle4;
  const int w = h.width;
  int x = 0;
  int y = 0;
  auto row_at = [&](int y) {
    return pixels + std::size_t(h.top_down ? y : h.height - 1 - y) * std::size_t(w);
  };
  std::uint32_t* row = row_at(0);
  auto put = [&](int index) {
    if (x < w) row[x++] = h.colours[std::size_t(index)];
  };
  for (;;) {
    const int count = in.Next();
    const int value = in.Next();
    if (value < 0) return;
    if (count > 0) {
      for (int i = 0; i < count && x < w; ++i)
        put(four ? (i & 1 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0 || value == 2) {
      int down = 1;
      if (value == 0) {
        x = 0;
      } else {
        const int dx = in.Next();
        down = in.Next();
        if (down < 0) return;
        x = std::min(x + dx, w);
      }
      y += down;
      if (y >= h.height) return;
      row = row_at(y);
      continue;
    }
    if (value == 1) return;
    // Absolute: `value` pixels, then padding to an even byte count.
    const int bytes = four ? (value + 1) / 2 : value;
    for (int i = 0; i < bytes; ++i) {
      const int b = in.Next();
      if (b < 0) return;
      if (four) {
        put(b >> 4);
        if (2 * i + 1 < value) put(b & 15);
      } else {
        put(b);
      }
    }
    if (bytes & 1) in.Next();
  }
}

}  // namespace

BmpHeader ReadBmpHeader(ByteSource& in, const std::string& shown_name) {
  const std::size_t have = in.Want(kMostHeaderBytes);
  const unsigned char* p = in.Data();
  if (have < 26 || p[0] != 'B' || p[1] != 'M') Fail(kNotAPicture, shown_name);

  // The size first, from the fields as they stand: a picture too large is
  // refused as such even when the rest of its header is no good.
  const std::uint32_t info_size = U32(p + 14);
  const bool core = info_size == kCoreHeader;
  const long long raw_width = core ? (long long)U16(p + 18) : (long long)I32(p + 18);
  const long long raw_height = core ? (long long)U16(p + 20) : (long long)I32(p + 22);
  if (OverLimits(raw_width < 0 ? -raw_width : raw_width, raw_height < 0 ? -raw_height : raw_height))
    Fail(kTooLarge, shown_name);

  if (!(core || info_size == 40 || info_size == 64 || info_size == 108 || info_size == 124))
    Fail(kNotAPicture, shown_name);
  std::size_t used = kFileHeader + info_size;
  if (have < used) Fail(kNotAPicture, shown_name);
  const unsigned char* info = p + kFileHeader;

  BmpHeader h;
  const std::uint32_t pixels_offset = U32(p + 10);
  h.width = int(raw_width);
  h.height = int(raw_height < 0 ? -raw_height : raw_height);
  h.top_down = raw_height < 0;
  const std::uint32_t planes = U16(info + (core ? 8 : 12));
  h.bits = int(U16(info + (core ? 10 : 14)));
  const std::uint32_t compression = core ? 0 : U32(info + 16);
  const std::uint32_t colours_used = core ? 0 : U32(info + 32);

  const int b = h.bits;
  if (!(b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32) || planes != 1)
    Fail(kNotAPicture, shown_name);
  switch (compression) {
    case 0:
      h.coding = BmpHeader::Coding::Plain;
      break;
    case 1:
      h.coding = BmpHeader::Coding::Rle8;
      break;
    case 2:
      h.coding = BmpHeader::Coding::Rle4;
      break;
    case 3:
      h.coding = BmpHeader::Coding::BitFields;
      break;
    default:
      Fail(kNotAPicture, shown_name);
  }
  if ((h.coding == BmpHeader::Coding::Rle8 && b != 8) ||
      (h.coding == BmpHeader::Coding::Rle4 && b != 4) ||
      (h.coding == BmpHeader::Coding::BitFields && b != 16 && b != 32))
    Fail(kNotAPicture, shown_name);
  if (h.width <= 0 || h.height == 0) Fail(kNotAPicture, shown_name);

  if (b == 16) h.masks = {0x7C00u, 0x03E0u, 0x001Fu};
  if (b == 32) h.masks = {0xFF0000u, 0xFF00u, 0xFFu};
  if (h.coding == BmpHeader::Coding::BitFields) {
    const unsigned char* m = info + 40;
    if (info_size < 108) {
      // The masks follow a header too short to hold them.
      m = p + used;
      used += 12;
      if (have < used) Fail(kNotAPicture, shown_name);
    }
    h.masks = {U32(m), U32(m + 4), U32(m + 8)};
  }

  h.colours.fill(kOpaqueBlack);
  if (b <= 8) {
    const std::uint32_t count = colours_used != 0 ? colours_used : 1u << b;
    if (count > 256) Fail(kNotAPicture, shown_name);
    const std::size_t entry = core ? 3 : 4;
    if (have < used + count * entry) Fail(kNotAPicture, shown_name);
    for (std::uint32_t i = 0; i < count; ++i) {
      const unsigned char* c = p + used + i * entry;
      h.colours[i] = kOpaqueBlack | std::uint32_t(c[2]) << 16 | std::uint32_t(c[1]) << 8 | c[0];
    }
    used += count * entry;
  }

  // A file that ends with its headers holds no picture at all (fewer bytes
  // than asked for means the input ended).
  if (have == used) Fail(kNotAPicture, shown_name);
  in.Skip(used);
  // An offset into the headers is no offset: the pixels follow them.
  if (pixels_offset > used) h.gap = pixels_offset - used;
  return h;
}

DecodedPixels DecodeBmp(ByteSource& in, const BmpHeader& header, PixelPool* pool,
                        const std::string& shown_name, RowPath path) {
  DecodedPixels out;
  out.width = header.width;
  out.height = header.height;
  const std::size_t count = std::size_t(header.width) * std::size_t(header.height);
  const std::uint32_t unread = header.bits <= 8 ? header.colours[0] : kOpaqueBlack;
  const bool coded =
      header.coding == BmpHeader::Coding::Rle8 || header.coding == BmpHeader::Coding::Rle4;
  // Runs leave pixels out; plain rows are written whole.
  out.pixels = coded ? TakePixels(count, unread, pool, shown_name)
                     : TakePixelsForWriting(count, pool, shown_name);
  const bool reached = in.Discard(header.gap) == header.gap;
  if (coded) {
    if (reached) DecodeRle(in, header, out.pixels.data());
    return out;
  }
  const int rows =
      reached ? DecodePlain(in, header, path, 0, header.height, {out.pixels.data()}) : 0;
  FenceRows();
  for (int row = rows; row < header.height; ++row) {
    auto at = out.pixels.begin() +
              std::ptrdiff_t(header.top_down ? row : header.height - 1 - row) * header.width;
    std::fill(at, at + header.width, unread);
  }
  return out;
}

bool DecodesInParts(const BmpHeader& header) {
  return header.coding != BmpHeader::Coding::Rle8 && header.coding != BmpHeader::Coding::Rle4;
}

namespace {

struct PartRows {
  const BmpHeader& header;
  const std::vector<PixelRect>& parts;
  std::uint32_t* pixels;
};

void PlacePartRow(void* context, int file_row, const std::uint32_t* row) {
  const auto& p = *static_cast<const PartRows*>(context);
  const int y = p.header.top_down ? file_row : p.header.height - 1 - file_row;
  std::uint32_t* to = p.pixels + std::size_t(y) * std::size_t(p.header.width);
  for (const PixelRect& part : p.parts)
    if (y >= part.y0 && y < part.y1) std::copy(row + part.x0, row + part.x1, to + part.x0);
}

}  // namespace

void DecodeBmpParts(ByteSource& in, const BmpHeader& header, const std::vector<PixelRect>& parts,
                    std::uint32_t* pixels) {
  PixelRect span;
  for (const PixelRect& part : parts) span = span.Union(part);
  span = span.Intersect({0, 0, header.width, header.height});
  if (span.Empty()) return;
  const int first = header.top_down ? span.y0 : header.height - span.y1;
  const int end = header.top_down ? span.y1 : header.height - span.y0;
  const std::uint64_t row_bytes =
      (std::uint64_t(header.width) * std::uint64_t(header.bits) + 31) / 32 * 4;
  const std::uint64_t before = header.gap + std::uint64_t(first) * row_bytes;
  std::vector<std::uint32_t> scratch(std::size_t(header.width));
  PartRows rows{header, parts, pixels};
  const RowTarget target{nullptr, scratch.data(), PlacePartRow, &rows};
  int done = first;
  if (in.Discard(before) == before)
    done = DecodePlain(in, header, RowPath::Plain, first, end, target);
  // What a cut file never reached, as DecodeBmp leaves it.
  std::fill(scratch.begin(), scratch.end(), header.bits <= 8 ? header.colours[0] : kOpaqueBlack);
  for (int row = done; row < end; ++row) PlacePartRow(&rows, row, scratch.data());
}

}  // namespace lumivel::decode
