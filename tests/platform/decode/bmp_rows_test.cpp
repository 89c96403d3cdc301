// 24-bit rows both ways the reader converts them (byte shuffles where the
// processor has them, words elsewhere), at every width up to a few steps and
// every alignment of the output.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/decode/bmp_reader.h"

namespace lumivel::decode {
namespace {

TEST(Rgb24Row, EveryWidthAndAlignmentGivesEachPixel) {
  std::vector<unsigned char> bytes(3 * 40);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 73 + 11);
  for (const bool shuffled : {false, true}) {
    for (int width = 1; width <= 40; ++width) {
      for (int offset = 0; offset < 4; ++offset) {
        std::vector<std::uint32_t> memory(std::size_t(width + offset + 1), 0x12345678u);
        std::uint32_t* out = memory.data() + offset;
        Rgb24Row(bytes.data(), out, width, shuffled);
        FenceRows();
        for (int x = 0; x < width; ++x) {
          const std::uint32_t expected = 0xFF000000u | std::uint32_t(bytes[3 * x + 2]) << 16 |
                                         std::uint32_t(bytes[3 * x + 1]) << 8 | bytes[3 * x];
          ASSERT_EQ(out[x], expected)
              << "shuffled " << shuffled << ", width " << width << ", at " << x;
        }
        EXPECT_EQ(out[width], 0x12345678u) << "written past the row";
      }
    }
  }
}

}  // namespace
}  // namespace lumivel::decode
