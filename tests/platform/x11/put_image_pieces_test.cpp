// Hack mode's PutImage requests: none longer than the server takes, together
// covering the changed rectangle exactly.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/x11/xcb_presenter.h"

namespace lumivel {
namespace {

TEST(PutImagePieces, EachFitsOneRequestAndTogetherTheyCoverThePartOnce) {
  const struct {
    PixelRect part;
    std::size_t max_bytes;
    std::size_t pieces;
  } cases[] = {
      {{0, 0, 1024, 768}, 16 * 1024 * 1024, 1},   // BIG-REQUESTS: the whole screen at once
      {{0, 0, 3840, 2160}, 16 * 1024 * 1024, 2},  // 33 MB: bands of 1092 rows
      {{0, 0, 1024, 768}, 256 * 1024, 13},        // without BIG-REQUESTS: 63 rows a band
      {{100, 7, 1124, 8}, 256 * 1024, 1},
      {{0, 0, 70000, 2}, 256 * 1024, 4},  // a row longer than a request: parts of rows
      {{5, 5, 5, 9}, 256 * 1024, 0},
      {{0, 0, 3, 3}, 24 + 4, 9},  // one pixel a request
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.part.Width() << "x" << c.part.Height() << " in " << c.max_bytes << " bytes");
    const std::vector<PixelRect> pieces = x11::PutImagePieces(c.part, c.max_bytes);
    EXPECT_EQ(pieces.size(), c.pieces);
    std::vector<int> covered(std::size_t(c.part.Area()), 0);
    for (const PixelRect& piece : pieces) {
      EXPECT_FALSE(piece.Empty());
      EXPECT_LE(24 + std::size_t(piece.Area()) * 4, c.max_bytes);
      EXPECT_EQ(piece.Intersect(c.part), piece);
      for (int y = piece.y0; y < piece.y1; ++y)
        for (int x = piece.x0; x < piece.x1; ++x)
          ++covered[std::size_t(y - c.part.y0) * c.part.Width() + (x - c.part.x0)];
    }
    for (int n : covered) ASSERT_EQ(n, 1);
  }
}

}  // namespace
}  // namespace lumivel
