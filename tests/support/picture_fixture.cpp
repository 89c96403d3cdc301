/*
 * Builds JPEG, Exif and PNG files as byte strings without an image library, and reads a decoded
 * picture back into rows for comparison. MakeFlatJpeg appends the header segments first, then the
 * Huffman codes gathered by a BitWriter. WithMarker slips a marker, such as the one ExifMarker
 * makes, into a finished JPEG. MakePng frames its parts through PngChunk, which adds length and
 * checksum.
 */
#include "tests/support/picture_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lumivel::test {

namespace {

// Low byte first, for deflate's block lengths and little-endian Exif; JPEG segments and PNG fields
// use the big-endian writers.
void Put16(std::string& s, std::uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}

void Put16BigEndian(std::string& s, int v) {
  s += char((v >> 8) & 0xFF);
  s += char(v & 0xFF);
}

// Packs codes into bytes, highest bit first, as JPEG scans need. Between calls byte_ holds the
// filled_ bits, at most 7, that do not yet make a byte.
class BitWriter {
 public:
  void Put(std::uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = (byte_ << 1) | ((bits >> i) & 1);
      if (++filled_ == 8) Flush();
    }
  }
  // Fills the last byte with 1 bits, as JPEG asks; Flush sets filled_ to 0 and so ends the loop.
  // Nothing is added when the bits already end on a byte.
  std::string Finish() {
    while (filled_ != 0) Put(1, 1);
    return out_;
  }

 private:
  void Flush() {
    out_ += char(byte_);
    if (byte_ == 0xFF) out_ += '\0';  // byte stuffing
    byte_ = 0;
    filled_ = 0;
  }
  std::string out_;
  std::uint32_t byte_ = 0;
  int filled_ = 0;
};

}  // namespace

std::string MakeFlatJpeg(const FlatJpeg& layout) {
  const int n = layout.components;
  std::string s = "\xFF\xD8";
  if (layout.adobe_marker) {
    s += "\xFF\xEE";
    // A segment's length counts its own two bytes but not the marker: 2 + 5 + 2 + 2 + 2 + 1 = 14.
    Put16BigEndian(s, 14);
    s += "Adobe";
    Put16BigEndian(s, 100);
    Put16BigEndian(s, 0);
    Put16BigEndian(s, 0);
    s += char(layout.adobe_transform);
  }
  // One quantisation table: 8 for DC, so that a coded DC value is level - 128.
  s += "\xFF\xDB";
  // 2 for the length, 1 for the table's number and 64 divisors. A flat block's DC coefficient is 8
  // times its shifted level, so the divisor 8 leaves no rounding.
  Put16BigEndian(s, 67);
  s += '\0';
  s += char(8);
  s += std::string(63, '\1');
  s += layout.progressive ? "\xFF\xC2" : "\xFF\xC0";
  Put16BigEndian(s, 8 + 3 * n);
  s += char(8);
  Put16BigEndian(s, layout.height);
  Put16BigEndian(s, layout.width);
  s += char(n);
  for (int c = 0; c < n; ++c) {
    s += char(c + 1);
    s += char(0x11);
    s += '\0';
  }
  // DC: category 0 is "0", categories 1 to 8 are 10000 to 10111. AC: only the end of block, "0".
  s += "\xFF\xC4";
  // The length, then for each table a class byte with 16 counts (17) and its symbols: 9 for DC, 1
  // for AC.
  Put16BigEndian(s, 2 + 17 + 9 + 17 + 1);
  s += '\0';
  std::string counts(16, '\0');
  counts[0] = 1;
  counts[4] = 8;
  s += counts;
  for (int v = 0; v <= 8; ++v) s += char(v);
  s += '\x10';
  counts.assign(16, '\0');
  counts[0] = 1;
  s += counts;
  s += '\0';
  s += "\xFF\xDA";
  Put16BigEndian(s, 6 + 2 * n);
  s += char(n);
  for (int c = 0; c < n; ++c) {
    s += char(c + 1);
    s += '\0';
  }
  s += '\0';
  s += char(layout.progressive ? 0 : 63);  // the last coefficient of the scan
  s += '\0';
  if (layout.headers_only) return s;

  const long long blocks_across = (layout.width + 7) / 8;
  const long long blocks_down = (layout.height + 7) / 8;
  const long long blocks =
      layout.coded_blocks < 0 ? blocks_across * blocks_down : layout.coded_blocks;
  BitWriter bits;
  std::vector<int> predicted(n, 0);
  for (long long b = 0; b < blocks; ++b) {
    // `levels` needs at least one entry, and each entry used needs a level for every component.
    const auto& levels =
        layout.levels[std::size_t(std::min<long long>(b, layout.levels.size() - 1))];
    for (int c = 0; c < n; ++c) {
      const int value = levels[c] - 128;
      // DC values are coded as the difference from the same component's previous block, so each
      // component keeps its own prediction.
      const int diff = value - predicted[c];
      predicted[c] = value;
      int category = 0;
      // The category is the number of bits in the difference's size: 3 gives 2, 255 gives 8, the
      // highest the DC table codes. Levels must therefore stay within 0 to 255.
      for (int a = diff < 0 ? -diff : diff; a != 0; a >>= 1) ++category;
      if (category == 0) {
        bits.Put(0, 1);
      } else {
        bits.Put(0x10 | std::uint32_t(category - 1), 5);
        // A negative difference is stored as diff + 2^category - 1. From level 128 to 125 the
        // difference is -3, the category 2 and the bits 00; for +3 they are 11.
        bits.Put(std::uint32_t(diff >= 0 ? diff : diff + (1 << category) - 1), category);
      }
      if (!layout.progressive) bits.Put(0, 1);  // end of block
    }
  }
  s += bits.Finish();
  if (layout.coded_blocks >= 0) return s;
  // A progressive frame's other coefficients, one scan per component: every
  // block ends at once (the AC code "0").
  for (int c = 0; layout.progressive && c < n; ++c) {
    // A progressive scan of AC coefficients may hold one component only, hence a scan for each.
    s += "\xFF\xDA";
    Put16BigEndian(s, 8);
    s += '\1';
    s += char(c + 1);
    s += '\0';
    s += '\1';
    s += char(63);
    s += '\0';
    BitWriter ends;
    for (long long b = 0; b < blocks; ++b) ends.Put(0, 1);
    s += ends.Finish();
  }
  return s + "\xFF\xD9";
}

std::string ExifMarker(int value, bool big_endian) {
  auto u16 = [&](std::string& s, int v) {
    if (big_endian) {
      Put16BigEndian(s, v);
    } else {
      Put16(s, std::uint32_t(v));
    }
  };
  // The two halves follow the byte order too: the high one goes first only in big-endian.
  auto u32 = [&](std::string& s, std::uint32_t v) {
    u16(s, int(big_endian ? v >> 16 : v & 0xFFFF));
    u16(s, int(big_endian ? v & 0xFFFF : v >> 16));
  };
  std::string tiff = big_endian ? "MM" : "II";
  u16(tiff, 42);
  // The first directory starts at offset 8, right after this header: 2 bytes of order mark, 2 of
  // the number 42 and 4 of offset.
  u32(tiff, 8);
  u16(tiff, 1);  // one entry: orientation, a SHORT, one of them
  u16(tiff, 0x0112);
  u16(tiff, 3);
  u32(tiff, 1);
  u16(tiff, value);
  // A SHORT fills the first two of the entry's four value bytes; these are the other two.
  u16(tiff, 0);
  u32(tiff, 0);  // no next directory
  std::string marker = "\xFF\xE1";
  // The marker's length is big-endian whatever the order inside: 2 + 6 + 26 = 34.
  Put16BigEndian(marker, int(2 + 6 + tiff.size()));
  // The explicit 6 keeps both zero bytes, where a plain literal would end at the first.
  return marker + std::string("Exif\0\0", 6) + tiff;
}

std::string WithMarker(const std::string& jpeg, const std::string& marker) {
  return jpeg.substr(0, 2) + marker + jpeg.substr(2);
}

namespace {

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= std::uint8_t(c);
    // The subtraction gives all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void Put32BigEndian(std::string& s, std::uint32_t v) {
  Put16BigEndian(s, int(v >> 16));
  Put16BigEndian(s, int(v & 0xFFFF));
}

void PngChunk(std::string& png, const char* type, const std::string& data) {
  Put32BigEndian(png, std::uint32_t(data.size()));
  // The checksum covers type and data but not the length.
  const std::string body = type + data;
  png += body;
  Put32BigEndian(png, Crc32(body));
}

}  // namespace

std::string MakePng(int width, int height, std::uint32_t rgb) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  std::string header;
  Put32BigEndian(header, std::uint32_t(width));
  Put32BigEndian(header, std::uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  PngChunk(png, "IHDR", header);
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      raw += char(rgb >> 16);
      raw += char(rgb >> 8);
      raw += char(rgb);
    }
  }
  // zlib, one stored block (raw stays under 64 KB), then Adler-32.
  std::string z("\x78\x01\x01", 3);
  Put16(z, std::uint32_t(raw.size()));
  // A stored block repeats its length with the bits inverted. The length has 16 bits, so height *
  // (1 + 3 * width) must not pass 65535; 100 x 100 takes 30100.
  Put16(z, ~std::uint32_t(raw.size()) & 0xFFFF);
  z += raw;
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + std::uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  // Adler-32 is taken over the raw rows, not over the stored block's header.
  Put32BigEndian(z, b << 16 | a);
  PngChunk(png, "IDAT", z);
  PngChunk(png, "IEND", "");
  return png;
}

PixelRows RowsOf(const Picture& picture) {
  PixelRows rows(std::size_t(picture.HeightPixels()));
  for (int y = 0; y < picture.HeightPixels(); ++y)
    for (int x = 0; x < picture.WidthPixels(); ++x) rows[y].push_back(picture.Pixel(x, y));
  return rows;
}

}  // namespace lumivel::test
