// BMP files of every depth and compression the show meets, pixel for pixel.

#include <gtest/gtest.h>

#include "tests/platform/decode/decode_fixture.h"

namespace lumivel::test {
namespace {

struct BmpCase {
  std::string name;
  BmpLayout layout;
  PixelRows expected;
};

std::vector<BmpCase> Cases() {
  std::vector<BmpCase> cases;
  const PixelRows bits1 = {{0, 1, 0, 1, 1, 0, 0, 1, 1}, {1, 1, 1, 0, 0, 0, 1, 0, 0}};
  for (auto palette : {std::vector<std::uint32_t>{0x000080, 0xFFFF00},
                       // Light colour first: Qt swaps the two internally.
                       std::vector<std::uint32_t>{0xFFFFFF, 0x000000}}) {
    BmpLayout layout{9, 2, 1, 0, false, palette, {}, PackBmpRows(bits1, 1)};
    cases.push_back(
        {"1 bit, colour 0 = " + std::to_string(palette[0]), layout, Coloured(palette, bits1)});
  }

  const PixelRows bits4 = {{0, 1, 2, 3, 15}, {4, 5, 6, 7, 8}, {9, 10, 11, 12, 13}};
  cases.push_back({"4 bit",
                   {5, 3, 4, 0, false, Palette(16), {}, PackBmpRows(bits4, 4)},
                   Coloured(Palette(16), bits4)});

  const PixelRows bits8 = {{0, 17, 34, 255, 128}, {200, 3, 4, 5, 6}, {7, 8, 9, 10, 250}};
  cases.push_back({"8 bit",
                   {5, 3, 8, 0, false, Palette(256), {}, PackBmpRows(bits8, 8)},
                   Coloured(Palette(256), bits8)});
  const PixelRows short8 = {{0, 1, 2, 3, 4}, {5, 4, 3, 2, 1}, {1, 1, 5, 5, 0}};
  cases.push_back({"8 bit, 6 colours",
                   {5, 3, 8, 0, false, Palette(6), {}, PackBmpRows(short8, 8)},
                   Coloured(Palette(6), short8)});

  // Runs, an odd absolute run with its padding, line ends, a skip and the end mark.
  // The two pixels the skip jumps over take colour 0.
  const std::string rle8(
      "\x02\x01"
      "\x00\x03\x02\x03\x04\x00"
      "\x00\x00"
      "\x05\x05"
      "\x00\x00"
      "\x00\x02\x02\x00"
      "\x03\x03"
      "\x00\x01",
      22);
  cases.push_back({"8 bit RLE",
                   {5, 3, 8, 1, false, Palette(6), {}, rle8},
                   Coloured(Palette(6), {{0, 0, 3, 3, 3}, {5, 5, 5, 5, 5}, {1, 1, 2, 3, 4}})});
  const std::string rle4(
      "\x05\x12"
      "\x00\x00"
      "\x00\x03\x34\x50"
      "\x02\x66"
      "\x00\x01",
      12);
  cases.push_back({"4 bit RLE",
                   {5, 2, 4, 2, false, Palette(16), {}, rle4},
                   Coloured(Palette(16), {{3, 4, 5, 6, 6}, {1, 2, 1, 2, 1}})});

  // 5 bits a channel, widened the way the system's own drawing does (31 -> 248).
  const PixelRows words = {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, 0x4210}};
  cases.push_back({"16 bit",
                   {3, 2, 16, 0, false, {}, {}, PackBmpRows(words, 16)},
                   {{0xFFF80000, 0xFF00F800, 0xFF0000F8}, {0xFFF8F8F8, 0xFF000000, 0xFF808080}}});

  const PixelRows rgb = {{0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xFEDCBA},
                         {0x000000, 0xFFFFFF, 0x808080, 0x010203, 0xA0B0C0},
                         {0xFF8000, 0x0080FF, 0x80FF00, 0x7F7F7F, 0x050000}};
  cases.push_back({"24 bit", {5, 3, 24, 0, false, {}, {}, PackBmpRows(rgb, 24)}, Opaque(rgb)});
  cases.push_back(
      {"24 bit top-down", {5, 3, 24, 0, true, {}, {}, PackBmpRows(rgb, 24, true)}, Opaque(rgb)});

  // The fourth byte of a plain 32-bit BMP is unused: zero here, opaque in the picture.
  cases.push_back({"32 bit", {5, 3, 32, 0, false, {}, {}, PackBmpRows(rgb, 32)}, Opaque(rgb)});
  // With an alpha mask the colour is still shown as stored, neither blended nor darkened.
  const PixelRows argb = {{0x80FF0000, 0x00123456, 0xFF00FF00},
                          {0x01FFFFFF, 0x7F0000FF, 0x00000000}};
  cases.push_back({"32 bit with alpha",
                   {3,
                    2,
                    32,
                    3,
                    false,
                    {},
                    {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                    PackBmpRows(argb, 32)},
                   Opaque(argb)});
  return cases;
}

TEST(BmpDecode, EveryDepthGivesTheStoredColours) {
  PictureFolder folder;
  for (const BmpCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    PicturePtr picture;
    try {
      picture = folder.PutAndLoad("image.bmp", MakeBmp(c.layout));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(picture->WidthPixels(), c.layout.width);
    EXPECT_EQ(picture->HeightPixels(), c.layout.height);
    EXPECT_EQ(RowsOf(*picture), c.expected);
  }
}

// A screen-sized picture under a name that says JPEG: the content decides,
// and every pixel comes back.
TEST(BmpDecode, ContentDecidesNotTheName) {
  PixelRows rows(480, std::vector<std::uint32_t>(641));
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 641; ++x)
      rows[y][x] = std::uint32_t(x & 0xFF) << 16 | std::uint32_t(y & 0xFF) << 8 |
                   std::uint32_t((x ^ y) & 0xFF);
  PictureFolder folder;
  const PicturePtr picture = folder.PutAndLoad(
      "vacances.jpg", MakeBmp({641, 480, 24, 0, false, {}, {}, PackBmpRows(rows, 24)}));
  ASSERT_EQ(picture->WidthPixels(), 641);
  ASSERT_EQ(picture->HeightPixels(), 480);
  EXPECT_EQ(RowsOf(*picture), Opaque(rows));
}

// A file cut inside its pixels shows what it holds, like other viewers; what
// the file never reached is black (32 bits) or colour 0 (palette), never
// whatever the memory held before.
TEST(BmpDecode, TruncatedPixelsShowTheRowsRead) {
  PictureFolder folder;
  const PixelRows rgb = {{0x111111, 0x222222, 0x333333, 0x444444},
                         {0x555555, 0x666666, 0x777777, 0x888888},
                         {0x999999, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC},
                         {0xDDDDDD, 0xEEEEEE, 0xFF0000, 0x00FF00}};
  BmpLayout full{4, 4, 24, 0, false, {}, {}, PackBmpRows(rgb, 24)};
  BmpLayout cut = full;
  cut.data.resize(12 + 6);  // the bottom row and half of the next one
  const PicturePtr picture = folder.PutAndLoad("coupee.bmp", MakeBmp(cut));
  PixelRows expected(4, std::vector<std::uint32_t>(4, kOpaque));
  expected[3] = Opaque(rgb)[3];
  EXPECT_EQ(RowsOf(*picture), expected);

  std::vector<std::uint32_t> palette = Palette(4);
  palette[0] = 0x008080;
  const PixelRows indexes = {{1, 2, 3, 1}, {2, 3, 1, 2}, {3, 1, 2, 3}, {1, 1, 2, 2}};
  BmpLayout cut8{4, 4, 8, 0, false, palette, {}, PackBmpRows(indexes, 8)};
  cut8.data.resize(4);
  const PicturePtr indexed = folder.PutAndLoad("coupee8.bmp", MakeBmp(cut8));
  PixelRows expected8(4, std::vector<std::uint32_t>(4, kOpaque | 0x008080));
  expected8[3] = Coloured(palette, indexes)[3];
  EXPECT_EQ(RowsOf(*indexed), expected8);
}

}  // namespace
}  // namespace lumivel::test
