#pragma once
// Picture decoding through Qt's image readers (BMP, JPEG). Needs no display.

#include <memory>

#include "platform/picture_file.h"

namespace lumivel {

std::unique_ptr<PictureDecoder> MakeQtPictureDecoder();

}  // namespace lumivel
