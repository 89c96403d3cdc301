#pragma once
// JPEG files through libjpeg's compressor.

#include <string>

#include "tools/image.h"

namespace lumivel::tools {

// Baseline, YCbCr with colour at full resolution, so that one-pixel stripes
// and the labels keep their edges. Throws std::runtime_error when libjpeg fails.
std::string JpegBytes(const Image& image, int quality = 90);

// Writes through a temporary file beside `path`, so that a reader never sees
// half a file; throws std::runtime_error on failure.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace lumivel::tools
