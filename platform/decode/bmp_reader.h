#pragma once
// BMP files: 1, 4, 8, 16, 24 and 32 bits per pixel, RLE4 and RLE8, bit
// fields, top-down and bottom-up, and the old 12-byte header.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/decode/decode_support.h"
#include "platform/canvas/geometry.h"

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

// How rows of 24 and 32 bits become pixels: one pixel at a time (the plain
// path, which the fast one must match), or with the processor's widest vectors
// and stores streamed past the caches. After fast rows, FenceRows before the
// pixels are handed on.
enum class RowPath { Plain, Fast };
void Rgb24Row(const unsigned char* in, std::uint32_t* out, int width, RowPath path);
// B, G, R and an unused byte a pixel.
void Rgb32Row(const unsigned char* in, std::uint32_t* out, int width, RowPath path);
void FenceRows();

// The pixels after ReadBmpHeader. What a cut file never reached stays black,
// or colour 0 where the picture has a colour table. With `workers`, and a
// reader that reads at positions, the plain rows of a large picture are read
// in bands at once, one per thread, to the same pixels; an error of any band
// is the one error thrown here.
DecodedPixels DecodeBmp(ByteSource& in, const BmpHeader& header, PixelPool* pool,
                        const std::string& shown_name, RowPath rows = RowPath::Fast,
                        BandWorkers* workers = nullptr);

// Whether DecodeBmpParts can: plain rows are where their offset says; runs
// are decoded whole.
bool DecodesInParts(const BmpHeader& header);
// Instead of DecodeBmp: the pixels of `parts` (inside the picture) into the
// picture's `pixels`, no other pixel; the rows above them are skipped unread.
// Bands with `workers` as for DecodeBmp.
void DecodeBmpParts(ByteSource& in, const BmpHeader& header, const std::vector<PixelRect>& parts,
                    std::uint32_t* pixels, BandWorkers* workers = nullptr);

}  // namespace lumivel::decode
