#pragma once
// LoadPictureFile: the picture of a BMP or JPEG file, one picture pixel per
// screen pixel.

#include <string>

#include "platform/file_system.h"
#include "platform/picture.h"

namespace lumivel {

// Pictures larger than this on a side, or in all, are refused before any pixel
// is allocated.
inline constexpr int kMaxPictureSide = 32767;
inline constexpr long long kMaxPicturePixels = 256LL * 1024 * 1024;

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // A file that is no readable picture, or one too large, is a run-time error
  // whose text names shown_name.
  virtual PicturePtr Decode(const std::string& host_path, const std::string& shown_name) = 0;
};

PicturePtr LoadPictureFile(const FileSystem& files, PictureDecoder& decoder,
                           const std::string& windows_path);

}  // namespace lumivel
