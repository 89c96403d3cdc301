// A canvas pixel in the formats of other TrueColor screens: each channel cut
// to its top bits where it has fewer than 8, widened where it has more.

#include "platform/x11/x_pixel_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lumivel {
namespace {

using x11::WindowPixelFormat;

TEST(WindowPixelFormat, ConvertsEachChannelIntoItsMask) {
  const WindowPixelFormat canvas;
  const WindowPixelFormat rgb565{16, 32, 0xF800, 0x07E0, 0x001F};
  const WindowPixelFormat rgb555{16, 32, 0x7C00, 0x03E0, 0x001F};
  const WindowPixelFormat bgr888{32, 32, 0x0000FF, 0x00FF00, 0xFF0000};
  const WindowPixelFormat rgb101010{32, 32, 0x3FF00000, 0x000FFC00, 0x000003FF};
  const struct {
    const WindowPixelFormat& format;
    std::uint32_t canvas_pixel;
    std::uint32_t expected;
  } cases[] = {
      {canvas, 0xFFC86432, 0xC86432},
      {rgb565, 0xFFFFFFFF, 0xFFFF},
      {rgb565, 0xFFC86432, (0xC8 >> 3) << 11 | (0x64 >> 2) << 5 | 0x32 >> 3},
      {rgb565, 0xFF050000, 0x0000},  // the show's background is black there
      {rgb555, 0xFFFFFFFF, 0x7FFF},
      {rgb555, 0xFF808080, 0x10 << 10 | 0x10 << 5 | 0x10},
      {bgr888, 0xFF123456, 0x563412},
      {rgb101010, 0xFFFFFFFF, 0x3FFFFFFF},
      {rgb101010, 0xFF000000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.format.Convert(c.canvas_pixel), c.expected) << std::hex << c.canvas_pixel;
}

TEST(WindowPixelFormat, OnlyTheCanvasOwnLayoutGoesUnconverted) {
  EXPECT_TRUE(WindowPixelFormat{}.IsCanvasFormat());
  EXPECT_FALSE((WindowPixelFormat{16, 32, 0xF800, 0x07E0, 0x001F}.IsCanvasFormat()));
  EXPECT_FALSE((WindowPixelFormat{32, 32, 0xFF, 0xFF00, 0xFF0000}.IsCanvasFormat()));
  WindowPixelFormat swapped;
  swapped.most_significant_first = true;
  EXPECT_FALSE(swapped.IsCanvasFormat());
}

}  // namespace
}  // namespace lumivel
