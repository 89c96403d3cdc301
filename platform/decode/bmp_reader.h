#pragma once
// BMP files: 1, 4, 8, 16, 24 and 32 bits per pixel, RLE4 and RLE8, bit
// fields, top-down and bottom-up, and the old 12-byte header.

#include <array>
#include <cstdint>
#include <string>

#include "platform/decode/decode_support.h"

namespace lumivel::decode {

struct BmpHeader {
  enum class Coding { Plain, Rle8, Rle4, BitFields };
  int width = 0;
  int height = 0;
  bool top_down = false;
  int bits = 0;
  Coding coding = Coding::Plain;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue, for 16 and 32 bits
  // 0xFFRRGGBB; an index past the file's own colours is black.
  std::array<std::uint32_t, 256> colours{};
  std::uint64_t gap = 0;  // bytes between the headers and the pixels
};

// Reads the headers and the colour table; `in` is left at the first byte after
// them. Every field is checked here, before any pixel memory is taken.
BmpHeader ReadBmpHeader(ByteSource& in, const std::string& shown_name);

// The pixels after ReadBmpHeader. What a cut file never reached stays black,
// or colour 0 where the picture has a colour table.
DecodedPixels DecodeBmp(ByteSource& in, const BmpHeader& header, PixelPool* pool,
                        const std::string& shown_name);

// One 24-bit row (B, G, R bytes) as 0xFFRRGGBB pixels: with SSSE3 byte
// shuffles where `shuffled` and the processor has them, else four pixels from
// three words at a time. After shuffled rows, FenceRows before the pixels are
// handed on.
void Rgb24Row(const unsigned char* in, std::uint32_t* out, int width, bool shuffled);
void FenceRows();

}  // namespace lumivel::decode
