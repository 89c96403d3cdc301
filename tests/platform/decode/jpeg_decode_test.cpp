// JPEG files: the encodings cameras and editors write, and the colour models.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstdlib>

#include "tests/support/picture_fixture.h"

namespace lumivel::test {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Four flat quarters, each 32 x 32 so that no quarter shares a block or a
// chroma sample with another.
const std::uint32_t kQuarters[4] = {0xD02010, 0x20C040, 0x2040D0, 0xE0E0E0};

QImage Quarters(QImage::Format format) {
  QImage image(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.setPixel(x, y, kQuarters[(y / 32) * 2 + x / 32]);
  return image.convertToFormat(format);
}

std::string Encode(const QImage& image, bool progressive, int quality = 95) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image));
  return bytes.toStdString();
}

// The frame header: 0xC0 baseline, 0xC2 progressive; and its component count.
std::pair<int, int> FrameOf(const std::string& jpeg) {
  for (std::size_t i = 2; i + 9 < jpeg.size();) {
    if (std::uint8_t(jpeg[i]) != 0xFF) return {0, 0};
    const int marker = std::uint8_t(jpeg[i + 1]);
    if (marker >= 0xC0 && marker <= 0xC2) return {marker, std::uint8_t(jpeg[i + 9])};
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
  bool progressive;
  bool grey;
  int frame_marker;
  int components;
};

TEST(JpegDecode, QtWrittenEncodings) {
  PictureFolder folder;
  for (const EncodedCase& c : {EncodedCase{"baseline", false, false, 0xC0, 3},
                               EncodedCase{"progressive", true, false, 0xC2, 3},
                               EncodedCase{"greyscale", false, true, 0xC0, 1},
                               EncodedCase{"progressive greyscale", true, true, 0xC2, 1}}) {
    SCOPED_TRACE(c.name);
    const QImage source = Quarters(c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    const std::string bytes = Encode(source, c.progressive);
    ASSERT_EQ(FrameOf(bytes), std::make_pair(c.frame_marker, c.components));
    const PicturePtr picture = folder.PutAndLoad("photo.jpg", bytes);
    ASSERT_EQ(picture->WidthPixels(), 64);
    ASSERT_EQ(picture->HeightPixels(), 64);
    for (int q = 0; q < 4; ++q) {
      const std::uint32_t expected = source.pixel((q % 2) * 32, (q / 2) * 32);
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
  const PicturePtr picture =
      folder.PutAndLoad("ancienne.bmp", Encode(Quarters(QImage::Format_RGB32), false));
  ASSERT_EQ(picture->WidthPixels(), 64);
  ExpectNear(picture->Pixel(48, 48), kQuarters[3], 6);
}

// The show draws the pixels as they are stored; an orientation tag does not
// turn the picture.
TEST(JpegDecode, OrientationTagIsNotApplied) {
  std::string bytes = Encode(Quarters(QImage::Format_RGB32).copy(0, 0, 64, 32), false);
  // Exif, big-endian, one entry: orientation (0x0112) = 6, "turn 90 degrees clockwise".
  const std::string exif(
      "\xFF\xE1\x00\x22"
      "Exif\0\0"
      "MM\x00\x2A\x00\x00\x00\x08"
      "\x00\x01"
      "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
      "\x00\x00\x00\x00",
      36);
  bytes.insert(2, exif);
  QByteArray tagged = QByteArray::fromStdString(bytes);
  QBuffer buffer(&tagged);
  buffer.open(QIODevice::ReadOnly);
  ASSERT_EQ(QImageReader(&buffer).transformation(), QImageIOHandler::TransformationRotate90);

  PictureFolder folder;
  const PicturePtr picture = folder.PutAndLoad("portrait.jpg", bytes);
  EXPECT_EQ(picture->WidthPixels(), 64);
  EXPECT_EQ(picture->HeightPixels(), 32);
  ExpectNear(picture->Pixel(4, 4), kQuarters[0], 6);
  ExpectNear(picture->Pixel(60, 4), kQuarters[1], 6);
}

// Cut inside its scan, a JPEG shows what decodes, like other viewers: the
// blocks before the cut are exact.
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
}

}  // namespace
}  // namespace lumivel::test
