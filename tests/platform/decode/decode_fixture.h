#pragma once
// What the decoder's tests share: expected pixels written the short way, and
// the outcome of one decode.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/byte_reader.h"
#include "platform/decode/picture_decoder.h"
#include "platform/base/errors.h"
#include "tests/support/picture_fixture.h"

namespace lumivel::test {

inline constexpr std::uint32_t kOpaque = 0xFF000000u;

// Rows of 0xRRGGBB made opaque.
inline PixelRows Opaque(PixelRows rows) {
  for (auto& row : rows)
    for (auto& v : row) v = kOpaque | (v & 0xFFFFFF);
  return rows;
}

// A colour table of n entries (0xRRGGBB), each colour unlike its neighbours.
inline std::vector<std::uint32_t> Palette(int n) {
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < n; ++i)
    colours.push_back(std::uint32_t((i * 37) & 0xFF) << 16 |
                      std::uint32_t((i * 91 + 7) & 0xFF) << 8 |
                      std::uint32_t((i * 151 + 3) & 0xFF));
  return colours;
}

// Rows of palette indexes as the opaque colours they show; an index past the
// palette is black.
inline PixelRows Coloured(const std::vector<std::uint32_t>& palette, const PixelRows& indexes) {
  PixelRows rows = indexes;
  for (auto& row : rows)
    for (auto& v : row) v = v < palette.size() ? kOpaque | palette[v] : kOpaque;
  return rows;
}

// A picture of flat 8 x 8 blocks of the given grey levels, block rows first.
inline PixelRows GreyBlocks(const std::vector<std::vector<int>>& levels) {
  PixelRows rows;
  for (const auto& band : levels) {
    std::vector<std::uint32_t> row;
    for (const int level : band)
      row.insert(row.end(), 8, kOpaque | std::uint32_t(level) * 0x010101u);
    rows.insert(rows.end(), 8, row);
  }
  return rows;
}

// The same with one 0xRRGGBB colour for each block.
inline PixelRows ColourBlocks(const std::vector<std::vector<std::uint32_t>>& colours) {
  PixelRows rows;
  for (const auto& band : colours) {
    std::vector<std::uint32_t> row;
    for (const std::uint32_t c : band) row.insert(row.end(), 8, kOpaque | c);
    rows.insert(rows.end(), 8, row);
  }
  return rows;
}

// A decode's outcome: the pixels, or the error's text.
struct Outcome {
  PixelRows pixels;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

inline Outcome Decode(ByteReader& in, const std::string& shown_name) {
  try {
    return {RowsOf(*DecodePicture(in, shown_name, nullptr)), {}};
  } catch (const RuntimeError& e) {
    return {{}, e.what()};
  }
}

inline Outcome DecodeBytes(const std::string& bytes, const std::string& shown_name) {
  MemoryByteReader in(bytes);
  return Decode(in, shown_name);
}

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  if (!o.error.empty()) return out << "error \"" << o.error << "\"";
  out << (o.pixels.empty() ? 0 : o.pixels[0].size()) << " x " << o.pixels.size() << " pixels:";
  for (const auto& row : o.pixels) {
    out << "\n ";
    for (std::size_t x = 0; x < row.size() && x < 16; ++x) {
      char hex[12];
      std::snprintf(hex, sizeof hex, " %08X", row[x]);
      out << hex;
    }
    if (row.size() > 16) out << " ...";
  }
  return out;
}

}  // namespace lumivel::test
