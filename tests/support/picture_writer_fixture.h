#pragma once
// Picture files as the tests, the benchmarks and the demo's maker write them:
// 24-bit BMP by hand, JPEG through libjpeg's compressor.

#include <string>

#include "tests/support/rgb_image_fixture.h"

namespace lumivel::test {

// A 24-bit BMP stored bottom row first, as most programs write it.
std::string BmpBytes(const RgbImage& image);

struct JpegOptions {
  int quality = 90;
  bool progressive = false;
  bool optimize_coding = false;  // Huffman tables made for this picture
};
// Three components, YCbCr, colour sampled at half resolution both ways.
std::string JpegBytes(const RgbImage& image, const JpegOptions& options = {});

// Writes through a temporary file beside `path`, so that a reader never sees
// half a file; throws std::runtime_error on failure.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace lumivel::test
