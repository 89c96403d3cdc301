/*
 * Finds the Exif orientation of a picture and moves its stored rows to their upright places.
 * ExifOrientation walks the first directory of the TIFF block that follows the Exif mark, checking
 * each offset against the block's size before it reads there. PlaceRows needs no state between
 * calls, so a picture can be handed over in bands, each with its first row number.
 */
#include "platform/decode/orientation.h"

#include <algorithm>
#include <cstring>

namespace lumivel::decode {

int ExifOrientation(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kTiff = 6;  // after "Exif\0\0"
  if (size < kTiff || std::memcmp(data, "Exif\0\0", kTiff) != 0) return 0;
  const unsigned char* tiff = data + kTiff;
  const std::size_t n = size - kTiff;
  if (n < 8) return 1;
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
  auto u16 = [&](std::size_t at) {
    return big ? std::uint32_t(tiff[at]) << 8 | tiff[at + 1]
               : std::uint32_t(tiff[at + 1]) << 8 | tiff[at];
  };
  auto u32 = [&](std::size_t at) {
    return big ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
  };
  if (u16(2) != 42) return 1;
  const std::uint64_t ifd = u32(4);
  // The offset comes from the data and may be as large as 4294967295; the sum is made in 64 bits,
  // so it cannot wrap round and pass the test.
  if (ifd + 2 > n) return 1;
  const std::uint32_t entries = u16(std::size_t(ifd));
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = ifd + 2 + 12ull * i;
    if (entry + 12 > n) break;
    const std::size_t e = std::size_t(entry);
    if (u16(e) != 0x0112) continue;
    constexpr std::uint32_t kShort = 3;
    if (u16(e + 2) != kShort || u32(e + 4) < 1) return 1;
    // A short fills the first two bytes of the entry's value field in either byte order, so
    // reading all four would go wrong for big-endian data.
    const std::uint32_t value = u16(e + 8);
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

void PlaceRows(int orientation, const std::uint32_t* rows, int count, int y0, int width, int height,
               std::uint32_t* upright) {
  if (!SwapsSides(orientation)) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t* from = rows + std::size_t(i) * std::size_t(width);
      std::uint32_t* to = UprightRow(orientation, y0 + i, width, height, upright);
      if (MirrorsRows(orientation)) {
        std::reverse_copy(from, from + width, to);
      } else {
        std::copy(from, from + width, to);
      }
    }
    return;
  }
  // Stored column x becomes upright row x (5, 6) or width - 1 - x (7, 8); stored
  // row y becomes upright column y (5, 8) or height - 1 - y (6, 7). The upright
  // picture is `height` pixels wide.
  const bool rows_reversed = orientation == 7 || orientation == 8;
  const bool columns_reversed = orientation == 6 || orientation == 7;
  const std::size_t upright_width = std::size_t(height);
  // For a stored 4 x 3 picture with orientation 6, the pixel at x = 1, y = 0 goes to upright row
  // 1, column 3 - 1 - 0 = 2.
  for (int x = 0; x < width; ++x) {
    std::uint32_t* to = upright + std::size_t(rows_reversed ? width - 1 - x : x) * upright_width;
    for (int i = 0; i < count; ++i) {
      const int y = y0 + i;
      to[columns_reversed ? height - 1 - y : y] = rows[std::size_t(i) * std::size_t(width) + x];
    }
  }
}

}  // namespace lumivel::decode
