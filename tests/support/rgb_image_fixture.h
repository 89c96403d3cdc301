#pragma once
// A picture in memory as the tests, the benchmarks and the demo's maker make
// or read it: rows top first, each pixel 0xFFRRGGBB, the canvas's own layout.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumivel::test {

struct RgbImage {
  RgbImage() = default;
  RgbImage(int width_px, int height_px, std::uint32_t fill = 0xFF000000u)
      : width(width_px), height(height_px), pixels(std::size_t(width_px) * height_px, fill) {}

  std::uint32_t Pixel(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  std::uint32_t& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  std::uint32_t* Row(int y) { return pixels.data() + std::size_t(y) * width; }
  const std::uint32_t* Row(int y) const { return pixels.data() + std::size_t(y) * width; }

  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

}  // namespace lumivel::test
