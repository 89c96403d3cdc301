/*
 * Builds shared pictures that their holders cannot change; an empty pixel vector is what marks one
 * as solid.
 */
#include "platform/picture.h"

#include <cassert>

#include "platform/pixel_pool.h"

namespace lumivel {

PicturePtr Picture::Solid(int width_px, int height_px, std::uint32_t colour) {
  return std::make_shared<const class Picture>(width_px, height_px, colour,
                                               std::vector<std::uint32_t>{});
}

PicturePtr Picture::FromPixels(int width_px, int height_px, std::vector<std::uint32_t> pixels) {
  assert(pixels.size() == std::size_t(width_px) * std::size_t(height_px));
  // Without pixels the picture counts as solid, so it gets opaque black and not the colour 0
  // passed below.
  if (pixels.empty()) return Solid(width_px, height_px, 0xFF000000u);
  return std::make_shared<const class Picture>(width_px, height_px, 0u, std::move(pixels));
}

PicturePtr Picture::FromPixels(int width_px, int height_px, std::vector<std::uint32_t> pixels,
                               std::shared_ptr<PixelPool> pool) {
  if (!pool || pixels.empty()) return FromPixels(width_px, height_px, std::move(pixels));
  assert(pixels.size() == std::size_t(width_px) * std::size_t(height_px));
  auto* picture = new class Picture(width_px, height_px, 0u, std::move(pixels));
  // The deleter holds a share of pool, so pool outlives the picture. Casting const away is allowed
  // because the object was created non-const, and the pixels are moved out before owned deletes
  // the rest.
  return std::shared_ptr<const class Picture>(
      picture, [pool = std::move(pool)](const class Picture* p) {
        std::unique_ptr<class Picture> owned(const_cast<class Picture*>(p));
        pool->Give(std::move(owned->pixels_));
      });
}

}  // namespace lumivel
