#pragma once
// Picture decoding through Qt's image readers (BMP, JPEG). Needs no display.

#include <memory>

#include "platform/picture_file.h"
#include "platform/pixel_pool.h"

namespace lumivel {

// Reuses the memory of pictures that are gone, through a pool of its own.
std::unique_ptr<PictureDecoder> MakeQtPictureDecoder();
// Through the given pool; none allocates fresh memory for every picture.
std::unique_ptr<PictureDecoder> MakeQtPictureDecoder(std::shared_ptr<PixelPool> pool);

}  // namespace lumivel
