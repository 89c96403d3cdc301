// JPEG files: the encodings cameras and editors write, the colour models, and
// the Exif orientation.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/picture_fixture.h"

namespace lumivel::test {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Four flat quarters, each 32 x 32 so that no quarter shares a block or a
// chroma sample with another.
const std::uint32_t kQuarters[4] = {0xD02010, 0x20C040, 0x2040D0, 0xE0E0E0};
const std::uint32_t kGreyQuarters[4] = {0x303030, 0x909090, 0x606060, 0xE0E0E0};

PixelRows Quarters(const std::uint32_t (&colours)[4]) {
  PixelRows rows(64, std::vector<std::uint32_t>(64));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) rows[y][x] = colours[(y / 32) * 2 + x / 32];
  return rows;
}

// The frame header's marker (0xC0 baseline, 0xC2 progressive, 0xC9
// arithmetic) and its component count.
std::pair<int, int> FrameOf(const std::string& jpeg) {
  for (std::size_t i = 2; i + 9 < jpeg.size();) {
    if (std::uint8_t(jpeg[i]) != 0xFF) return {0, 0};
    const int marker = std::uint8_t(jpeg[i + 1]);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {marker, std::uint8_t(jpeg[i + 9])};
    i += 2 + (std::uint8_t(jpeg[i + 2]) << 8 | std::uint8_t(jpeg[i + 3]));
  }
  return {0, 0};
}

void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  EXPECT_EQ(actual & kOpaque, kOpaque);
  for (int shift : {16, 8, 0}) {
    const int a = int((actual >> shift) & 0xFF);
    const int e = int((expected >> shift) & 0xFF);
    EXPECT_LE(std::abs(a - e), tolerance) << std::hex << actual << " vs " << expected;
  }
}

struct EncodedCase {
  const char* name;
  JpegOptions how;
  int frame_marker;
  int components;
};

TEST(JpegDecode, CompressorWrittenEncodings) {
  using Model = JpegOptions::Model;
  const EncodedCase cases[] = {
      {"baseline 4:2:0", {}, 0xC0, 3},
      {"baseline 4:2:2", {.luma_v = 1}, 0xC0, 3},
      {"baseline 4:4:4", {.luma_h = 1, .luma_v = 1}, 0xC0, 3},
      {"progressive", {.progressive = true}, 0xC2, 3},
      {"restart markers", {.restart_rows = 1}, 0xC0, 3},
      {"arithmetic coding", {.arithmetic = true}, 0xC9, 3},
      {"RGB, no colour transform", {.model = Model::Rgb}, 0xC0, 3},
      {"greyscale", {.model = Model::Grey}, 0xC0, 1},
      {"progressive greyscale", {.model = Model::Grey, .progressive = true}, 0xC2, 1},
  };
  PictureFolder folder;
  for (const EncodedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool grey = c.how.model == Model::Grey;
    const PixelRows source = Quarters(grey ? kGreyQuarters : kQuarters);
    const std::string bytes = JpegBytes(source, c.how);
    ASSERT_EQ(FrameOf(bytes), std::make_pair(c.frame_marker, c.components));
    const PicturePtr picture = folder.PutAndLoad("photo.jpg", bytes);
    ASSERT_EQ(picture->WidthPixels(), 64);
    ASSERT_EQ(picture->HeightPixels(), 64);
    for (int q = 0; q < 4; ++q) {
      const std::uint32_t expected = source[(q / 2) * 32][(q % 2) * 32];
      for (auto [dx, dy] : {std::pair{4, 4}, {16, 16}, {27, 27}})
        ExpectNear(picture->Pixel((q % 2) * 32 + dx, (q / 2) * 32 + dy), expected, 6);
    }
  }
}

// Flat blocks decode exactly, so here the colour models are checked to the unit.
TEST(JpegDecode, GreyAndCmykLevelsAreExact) {
  PictureFolder folder;

  FlatJpeg grey;
  grey.width = 32;
  grey.levels = {{0}, {100}, {200}, {255}};
  const PicturePtr g = folder.PutAndLoad("gris.jpg", MakeFlatJpeg(grey));
  EXPECT_EQ(RowsOf(*g)[3],
            (std::vector<std::uint32_t>{
                0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                0xFF000000, 0xFF646464, 0xFF646464, 0xFF646464, 0xFF646464, 0xFF646464, 0xFF646464,
                0xFF646464, 0xFF646464, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFC8C8C8,
                0xFFC8C8C8, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));

  // CMYK as print software writes it: inverted, with an Adobe marker. Full cyan,
  // full magenta, full yellow, then 50 % black.
  FlatJpeg cmyk;
  cmyk.width = 32;
  cmyk.components = 4;
  cmyk.adobe_marker = true;
  cmyk.levels = {{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 128}};
  const PicturePtr c = folder.PutAndLoad("quadri.jpg", MakeFlatJpeg(cmyk));
  const std::uint32_t expected[4] = {0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00, 0xFF808080};
  for (int block = 0; block < 4; ++block)
    for (int y : {0, 7}) EXPECT_EQ(c->Pixel(block * 8 + 3, y), expected[block]) << block;
}

// A JPEG under a BMP name is still read as a JPEG.
TEST(JpegDecode, ContentDecidesNotTheName) {
  PictureFolder folder;
  const PicturePtr picture = folder.PutAndLoad("ancienne.bmp", JpegBytes(Quarters(kQuarters), {}));
  ASSERT_EQ(picture->WidthPixels(), 64);
  ExpectNear(picture->Pixel(48, 48), kQuarters[3], 6);
}

// A camera stores the picture as its sensor saw it and says in an Exif tag how
// to turn it; the show draws it upright. The blocks of a flat picture stored as
//   A B C
//   D E F
// end up where each of the eight orientations puts them, to the pixel.
TEST(JpegDecode, OrientationTagShowsThePictureUpright) {
  enum : int { A = 10, B = 60, C = 110, D = 160, E = 210, F = 250 };
  FlatJpeg layout;
  layout.width = 24;
  layout.height = 16;
  layout.levels = {{A}, {B}, {C}, {D}, {E}, {F}};
  const std::string stored = MakeFlatJpeg(layout);
  struct Case {
    int orientation;
    std::vector<std::vector<int>> blocks;  // as shown
  };
  const Case cases[] = {
      {1, {{A, B, C}, {D, E, F}}},    // as stored
      {2, {{C, B, A}, {F, E, D}}},    // mirrored
      {3, {{F, E, D}, {C, B, A}}},    // half a turn
      {4, {{D, E, F}, {A, B, C}}},    // upside down
      {5, {{A, D}, {B, E}, {C, F}}},  // mirrored, a quarter turn anticlockwise
      {6, {{D, A}, {E, B}, {F, C}}},  // a quarter turn clockwise
      {7, {{F, C}, {E, B}, {D, A}}},  // mirrored, a quarter turn clockwise
      {8, {{C, F}, {B, E}, {A, D}}},  // a quarter turn anticlockwise
  };
  PictureFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    const PicturePtr picture =
        folder.PutAndLoad("portrait.jpg", WithMarker(stored, ExifMarker(c.orientation)));
    PixelRows expected;
    for (const auto& band : c.blocks) {
      std::vector<std::uint32_t> row;
      for (const int level : band)
        row.insert(row.end(), 8, kOpaque | std::uint32_t(level) * 0x010101u);
      expected.insert(expected.end(), 8, row);
    }
    EXPECT_EQ(RowsOf(*picture), expected);
  }
}

// Cut inside its scan, a JPEG shows what decodes, like other viewers: the
// blocks before the cut are exact, and the rows the data never reached stay
// black.
TEST(JpegDecode, TruncatedScanShowsWhatDecodes) {
  FlatJpeg layout;
  layout.width = 64;
  layout.height = 16;
  layout.levels = {{10}, {60}, {110}, {160}, {210}};
  layout.coded_blocks = 5;
  PictureFolder folder;
  const PicturePtr picture = folder.PutAndLoad("coupee.jpg", MakeFlatJpeg(layout));
  ASSERT_EQ(picture->WidthPixels(), 64);
  ASSERT_EQ(picture->HeightPixels(), 16);
  for (int block = 0; block < 5; ++block)
    EXPECT_EQ(picture->Pixel(block * 8 + 4, 4),
              kOpaque | std::uint32_t(10 + 50 * block) * 0x010101u);
  const PixelRows rows = RowsOf(*picture);
  for (int y = 8; y < 16; ++y) EXPECT_EQ(rows[y], std::vector<std::uint32_t>(64, kOpaque)) << y;
}

}  // namespace
}  // namespace lumivel::test
