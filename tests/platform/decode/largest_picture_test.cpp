// The largest picture the limits allow: 16384 x 16384, 256 megapixels, a
// gigabyte of pixels. It must fit the address space and load whole, on every
// system the program is built for.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/pictures/picture_file.h"
#include "tests/support/picture_fixture.h"

namespace lumivel::test {
namespace {

TEST(PictureLimits, FullPixelCountLoads) {
  constexpr int kSide = 16384;
  static_assert(static_cast<long long>(kSide) * kSide == kMaxPicturePixels);
  PictureFolder folder;
  FlatJpeg layout;
  layout.width = kSide;
  layout.height = kSide;
  // Block rows alternate between two levels, so that a row lost or repeated anywhere shows.
  const int blocks_per_row = kSide / 8;
  layout.levels.clear();
  for (int row = 0; row < 4; ++row)
    layout.levels.insert(layout.levels.end(), blocks_per_row, {row % 2 ? 200 : 40});
  layout.levels.push_back({90});  // every block after the fourth block row
  const PicturePtr picture = folder.PutAndLoad("immense.jpg", MakeFlatJpeg(layout));
  ASSERT_EQ(picture->WidthPixels(), kSide);
  ASSERT_EQ(picture->HeightPixels(), kSide);
  EXPECT_EQ(picture->Pixel(0, 0), 0xFF282828u);
  EXPECT_EQ(picture->Pixel(kSide - 1, 8), 0xFFC8C8C8u);
  EXPECT_EQ(picture->Pixel(kSide / 2, 16), 0xFF282828u);
  EXPECT_EQ(picture->Pixel(0, 32), 0xFF5A5A5Au);
  EXPECT_EQ(picture->Pixel(kSide - 1, kSide - 1), 0xFF5A5A5Au);
}

}  // namespace
}  // namespace lumivel::test
