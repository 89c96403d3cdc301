#pragma once
// Picture files as the tests, the benchmarks, the demo's maker and the tools
// write them: BMP byte by byte, so that a test knows every pixel of it, and
// JPEG through libjpeg's compressor, as cameras and editors write it.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/rgb_image_fixture.h"

namespace lumivel::test {

using PixelRows = std::vector<std::vector<std::uint32_t>>;  // top row first

struct BmpLayout {
  int width = 0;
  int height = 0;  // as shown; top_down stores it negative
  int bits = 24;
  int compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  bool top_down = false;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  // Bit fields: red, green, blue and alpha masks, written in a version 5 header
  // unless header_size says otherwise.
  std::vector<std::uint32_t> masks;
  std::string data;  // the pixel bytes as stored
  // 0: 40 bytes, or 124 with masks. 12 is the old header (16-bit sizes, 3-byte
  // colours), 64 the second one of its kind; below 108 the masks follow it.
  int header_size = 0;
  long long colours_used = -1;  // as written; -1: the palette's size
  long long offset = -1;        // of the pixels; -1: right after the headers
  int planes = 1;
};

std::string MakeBmp(const BmpLayout& layout);

// Rows of values (palette indexes, 16-bit words, 0xRRGGBB or 0xAARRGGBB) packed
// as a BMP stores them: bottom row first unless top_down, each row padded to 4 bytes.
std::string PackBmpRows(const PixelRows& rows, int bits, bool top_down = false);

// A 24-bit BMP stored bottom row first, as most programs write it.
std::string BmpBytes(const RgbImage& image);
// The same of one 0xRRGGBB colour everywhere.
std::string BmpBytes(int width, int height, std::uint32_t rgb);

struct JpegOptions {
  enum class Model { YCbCr, Grey, Rgb, Cmyk, Ycck };
  Model model = Model::YCbCr;
  int quality = 95;
  bool progressive = false;
  bool optimize_coding = false;  // Huffman tables made for this picture
  bool arithmetic = false;
  // Sampling of the first component (and of K in YCCK), the others at 1 x 1:
  // 2 x 2 is 4:2:0, 1 x 1 is 4:4:4, colour at full resolution.
  int luma_h = 2;
  int luma_v = 2;
  int restart_rows = 0;
};

// The image's pixels: 0xRRGGBB; the low byte of each for Grey; for Cmyk and
// Ycck the bytes C, M, Y, K from the top one down, stored inverted as Adobe
// software does (255 is no ink). Throws std::runtime_error for an image
// without pixels and for what libjpeg refuses.
std::string JpegBytes(const RgbImage& image, const JpegOptions& options = {});
std::string JpegBytes(const PixelRows& rows, const JpegOptions& options = {});

// Writes through a temporary file beside `path`, so that a reader never sees
// half a file; throws std::runtime_error on failure, a missing folder among them.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace lumivel::test
