#pragma once
// LoadPictureFile: the picture of a BMP or JPEG file, one picture pixel per
// screen pixel.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/pictures/picture.h"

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
  // The picture in a file's bytes, read already, of which only `first(width,
  // height)` (upright) need be decoded before it returns: the rest decodes
  // from the same bytes when Picture::DecodeParts asks for it. With the same
  // errors as Decode. Nothing where the decoder cannot decode from memory.
  using FirstParts = std::function<std::vector<PixelRect>(int width_px, int height_px)>;
  virtual PicturePtr DecodeBytes(std::shared_ptr<const std::string> /*bytes*/,
                                 const std::string& /*shown_name*/, const FirstParts& /*first*/) {
    return nullptr;
  }
};

PicturePtr LoadPictureFile(const FileSystem& files, PictureDecoder& decoder,
                           const std::string& windows_path);

}  // namespace lumivel
