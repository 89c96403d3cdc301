#pragma once
// A picture in memory as the tests, the benchmarks, the demo's maker and the
// tools make or read it: rows top first, each pixel 0xFFRRGGBB, the canvas's
// own layout.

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

  // Copies `from` with its top-left corner at (x, y); it must fit.
  void Paste(const RgbImage& from, int x, int y) {
    for (int row = 0; row < from.height; ++row)
      for (int col = 0; col < from.width; ++col) At(x + col, y + row) = from.Pixel(col, row);
  }

  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

inline constexpr std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

}  // namespace lumivel::test
