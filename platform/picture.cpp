#include "platform/picture.h"

#include <cassert>

namespace lumivel {

PicturePtr Picture::Solid(int width_px, int height_px, std::uint32_t colour) {
  return std::make_shared<const class Picture>(width_px, height_px, colour,
                                               std::vector<std::uint32_t>{});
}

PicturePtr Picture::FromPixels(int width_px, int height_px, std::vector<std::uint32_t> pixels) {
  assert(pixels.size() == std::size_t(width_px) * std::size_t(height_px));
  if (pixels.empty()) return Solid(width_px, height_px, 0xFF000000u);
  return std::make_shared<const class Picture>(width_px, height_px, 0u, std::move(pixels));
}

}  // namespace lumivel
