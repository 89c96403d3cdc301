#include "platform/decode/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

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

// One row of any plain coding into pixels.
class RowConverter {
 public:
  RowConverter(const BmpHeader& h, RowPath path)
      : h_(h),
        path_(path),
        channels_{Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2])},
        plain32_(h.bits == 32 &&
                 h.masks == std::array<std::uint32_t, 3>{0xFF0000u, 0xFF00u, 0xFFu}) {}

  void Row(const unsigned char* bytes, std::uint32_t* out) const {
    switch (h_.bits) {
      case 1:
        Indexed1(bytes, out, h_.width, h_.colours.data());
        break;
      case 4:
        Indexed4(bytes, out, h_.width, h_.colours.data());
        break;
      case 8:
        Indexed8(bytes, out, h_.width, h_.colours.data());
        break;
      case 24:
        Rgb24Row(bytes, out, h_.width, path_);
        break;
      case 32:
        if (plain32_) {
          Rgb32Row(bytes, out, h_.width, path_);
        } else {
          Fields<4>(bytes, out, h_.width, channels_);
        }
        break;
      default:
        Fields<2>(bytes, out, h_.width, channels_);
        break;
    }
  }

 private:
  const BmpHeader& h_;
  RowPath path_;
  Channel channels_[3];
  bool plain32_;
};

std::size_t PixelBytes(const BmpHeader& h) {
  return (std::size_t(h.width) * std::size_t(h.bits) + 7) / 8;
}
std::size_t RowBytes(const BmpHeader& h) {
  return (std::size_t(h.width) * std::size_t(h.bits) + 31) / 32 * 4;
}

std::uint32_t* RowOut(const BmpHeader& h, const RowTarget& target, int row) {
  return target.scratch ? target.scratch
                        : target.pixels + std::size_t(h.top_down ? row : h.height - 1 - row) *
                                              std::size_t(h.width);
}

// Rows [first, end) in the file's order, `in` at the first; returns the row
// after the last it wrote.
int DecodePlain(ByteSource& in, const BmpHeader& h, RowPath path, int first, int end,
                const RowTarget& target) {
  const std::size_t pixel_bytes = PixelBytes(h);
  const std::size_t row_bytes = RowBytes(h);
  const RowConverter convert(h, path);
  for (int row = first; row < end; ++row) {
    // A row shows once all its pixels are read; its padding may be cut.
    if (in.Want(pixel_bytes) < pixel_bytes) return row;
    std::uint32_t* out = RowOut(h, target, row);
    convert.Row(in.Data(), out);
    if (target.placed) target.placed(target.context, row, out);
    in.Skip(pixel_bytes);
    if (in.Discard(row_bytes - pixel_bytes) < row_bytes - pixel_bytes) return row + 1;
  }
  return end;
}

// The same from positional reads, row 0 at `pixels_at` in the input: one
// band of the rows, beside others read at the same time. A row shows once
// all its pixels are read, as above.
int DecodePlainAt(ByteReader& in, std::uint64_t pixels_at, const BmpHeader& h, RowPath path,
                  int first, int end, const RowTarget& target) {
  const std::size_t pixel_bytes = PixelBytes(h);
  const std::size_t row_bytes = RowBytes(h);
  const RowConverter convert(h, path);
  const std::size_t rows_per_read = std::max<std::size_t>(ByteSource::kChunk / row_bytes, 1);
  // Each read lands at its offset within a page, as ByteSource's do.
  constexpr std::size_t kPage = ByteSource::kPage;
  std::vector<unsigned char> storage(rows_per_read * row_bytes + 2 * kPage);
  unsigned char* base = storage.data();
  base += (kPage - reinterpret_cast<std::uintptr_t>(base) % kPage) % kPage;
  for (int row = first; row < end;) {
    const std::size_t n = std::min(rows_per_read, std::size_t(end - row));
    const std::uint64_t at = pixels_at + std::uint64_t(row) * row_bytes;
    unsigned char* bytes = base + at % kPage;
    // The last row's padding is no pixel: it may be cut.
    const std::size_t want = (n - 1) * row_bytes + pixel_bytes;
    std::size_t got = 0;
    for (std::size_t step;
         got < want && (step = in.ReadAt(at + got, bytes + got, want - got)) != 0;)
      got += step;
    for (std::size_t i = 0; i < n; ++i, ++row) {
      if (i * row_bytes + pixel_bytes > got) return row;
      std::uint32_t* out = RowOut(h, target, row);
      convert.Row(bytes + i * row_bytes, out);
      if (target.placed) target.placed(target.context, row, out);
    }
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

namespace {

// Whether rows [first, end) of `in` go in bands, and how many.
int BandsOf(ByteSource& in, const BmpHeader& h, int first, int end, BandWorkers* workers) {
  if (!workers || !in.Reader().ReadsAt() || end <= first) return 1;
  return workers->BandsFor(std::uint64_t(end - first) * RowBytes(h), end - first);
}

// Rows [first, end) in `bands` bands of positional reads after the headers
// `in` has read, each with its own target; `rest` takes what each band's part
// of a cut file never reached.
void DecodeBands(ByteSource& in, const BmpHeader& h, RowPath path, int first, int end, int bands,
                 BandWorkers& workers, const std::function<RowTarget(int band)>& target_of,
                 const std::function<void(int band, int done, int end)>& rest) {
  const std::uint64_t pixels_at = in.Position() + h.gap;
  const auto band_row = [&](int band) {
    return first + int(std::int64_t(end - first) * band / bands);
  };
  workers.Run(bands, [&](int band) {
    const int band_end = band_row(band + 1);
    const int done =
        DecodePlainAt(in.Reader(), pixels_at, h, path, band_row(band), band_end, target_of(band));
    FenceRows();
    rest(band, done, band_end);
  });
}

void FillRows(const BmpHeader& h, std::uint32_t* pixels, int first, int end, std::uint32_t value) {
  for (int row = first; row < end; ++row) {
    std::uint32_t* at =
        pixels + std::size_t(h.top_down ? row : h.height - 1 - row) * std::size_t(h.width);
    std::fill(at, at + h.width, value);
  }
}

}  // namespace

DecodedPixels DecodeBmp(ByteSource& in, const BmpHeader& header, PixelPool* pool,
                        const std::string& shown_name, RowPath path, BandWorkers* workers) {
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
  std::uint32_t* pixels = out.pixels.data();
  const int bands = coded ? 1 : BandsOf(in, header, 0, header.height, workers);
  if (bands > 1) {
    DecodeBands(
        in, header, path, 0, header.height, bands, *workers, [&](int) { return RowTarget{pixels}; },
        [&](int, int done, int end) { FillRows(header, pixels, done, end, unread); });
    return out;
  }
  const bool reached = in.Discard(header.gap) == header.gap;
  if (coded) {
    if (reached) DecodeRle(in, header, pixels);
    return out;
  }
  const int rows = reached ? DecodePlain(in, header, path, 0, header.height, {pixels}) : 0;
  FenceRows();
  FillRows(header, pixels, rows, header.height, unread);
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
                    std::uint32_t* pixels, BandWorkers* workers) {
  PixelRect span;
  for (const PixelRect& part : parts) span = span.Union(part);
  span = span.Intersect({0, 0, header.width, header.height});
  if (span.Empty()) return;
  const int first = header.top_down ? span.y0 : header.height - span.y1;
  const int end = header.top_down ? span.y1 : header.height - span.y0;
  const std::size_t w = std::size_t(header.width);
  const std::uint32_t unread = header.bits <= 8 ? header.colours[0] : kOpaqueBlack;
  PartRows rows{header, parts, pixels};
  // What a cut file never reached, as DecodeBmp leaves it.
  const auto fill = [&](int from, int to) {
    const std::vector<std::uint32_t> blank(w, unread);
    for (int row = from; row < to; ++row) PlacePartRow(&rows, row, blank.data());
  };
  const int bands = BandsOf(in, header, first, end, workers);
  if (bands > 1) {
    // A row of scratch for each band.
    std::vector<std::uint32_t> scratch(w * std::size_t(bands));
    DecodeBands(
        in, header, RowPath::Plain, first, end, bands, *workers,
        [&](int band) {
          return RowTarget{nullptr, scratch.data() + w * std::size_t(band), PlacePartRow, &rows};
        },
        [&](int, int done, int band_end) { fill(done, band_end); });
    return;
  }
  const std::uint64_t row_bytes = RowBytes(header);
  const std::uint64_t before = header.gap + std::uint64_t(first) * row_bytes;
  std::vector<std::uint32_t> scratch(w);
  const RowTarget target{nullptr, scratch.data(), PlacePartRow, &rows};
  int done = first;
  if (in.Discard(before) == before)
    done = DecodePlain(in, header, RowPath::Plain, first, end, target);
  fill(done, end);
}

}  // namespace lumivel::decode
