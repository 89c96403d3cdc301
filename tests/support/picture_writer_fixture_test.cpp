// The writers that make the picture files of the tests, the benchmarks, the
// demo and the tools, read back through the decoder the program itself uses.

#include "tests/support/picture_writer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/headless/headless_platform.h"
#include "tests/support/file_fixture.h"

namespace lumivel::test {
namespace {

// Every channel different and every pixel different, so that a swapped
// channel, a flipped row order or a misplaced row shows.
RgbImage Pattern(int w, int h) {
  RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.At(x, y) = 0xFF000000u | std::uint32_t(20 + x * 7 % 200) << 16 |
                       std::uint32_t(40 + y * 11 % 180) << 8 | std::uint32_t(90 + (x + y) % 100);
  return image;
}

// Smooth in every channel, as JPEG keeps it well.
RgbImage Gradient(int w, int h) {
  RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.At(x, y) = 0xFF000000u | std::uint32_t(30 + 190 * x / w) << 16 |
                       std::uint32_t(200 - 150 * y / h) << 8 |
                       std::uint32_t(60 + 100 * (x + y) / (w + h));
  return image;
}

class PictureWritersTest : public ::testing::Test {
 protected:
  PicturePtr Decode(const std::string& name, const std::string& bytes) {
    return program_.decoder->Decode(dir_.Write(name, bytes), name);
  }

  TempDir dir_;
  headless::HeadlessProgram program_{"/s", DriveTable{{{'C', dir_.path() + "/"}}}};
};

TEST_F(PictureWritersTest, BmpKeepsEveryPixelWhateverTheRowPadding) {
  for (int w : {1, 2, 3, 4, 5, 13}) {
    SCOPED_TRACE(w);
    const RgbImage image = Pattern(w, 7);
    const std::string bytes = BmpBytes(image);
    EXPECT_EQ(bytes.size(), 54u + std::size_t((w * 3 + 3) / 4 * 4) * 7);
    const PicturePtr picture = Decode("p.bmp", bytes);
    ASSERT_EQ(picture->WidthPixels(), w);
    ASSERT_EQ(picture->HeightPixels(), 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(picture->Pixel(x, y), image.Pixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(BmpBytes(3, 2, 0x123456), BmpBytes(RgbImage(3, 2, 0xFF123456u)));
}

TEST_F(PictureWritersTest, JpegComesBackCloseToItsPixelsInEveryMode) {
  const RgbImage image = Gradient(96, 64);
  const struct {
    JpegOptions options;
    unsigned char frame_marker;   // baseline C0, progressive C2
    unsigned char luma_sampling;  // the frame header's: 0x22 is 2 x 2
  } cases[] = {
      {{.quality = 90}, 0xC0, 0x22},
      {{.quality = 85, .optimize_coding = true}, 0xC0, 0x22},
      {{.quality = 85, .progressive = true, .optimize_coding = true}, 0xC2, 0x22},
      {{.quality = 90, .luma_h = 1, .luma_v = 1}, 0xC0, 0x11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.frame_marker) << " " << int(c.luma_sampling));
    const std::string bytes = JpegBytes(image, c.options);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    const std::size_t frame = bytes.find(std::string("\xFF") + char(c.frame_marker));
    ASSERT_NE(frame, std::string::npos);
    // Marker, length, precision, height, width, component count, then the
    // first component's number and sampling.
    ASSERT_GT(bytes.size(), frame + 11);
    EXPECT_EQ(std::uint8_t(bytes[frame + 11]), c.luma_sampling);
    const PicturePtr picture = Decode("p.jpg", bytes);
    ASSERT_EQ(picture->WidthPixels(), 96);
    ASSERT_EQ(picture->HeightPixels(), 64);
    int worst = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x)
        for (int shift : {0, 8, 16}) {
          const int got = int(picture->Pixel(x, y) >> shift & 0xFF);
          const int want = int(image.Pixel(x, y) >> shift & 0xFF);
          worst = std::max(worst, std::abs(got - want));
        }
    EXPECT_LE(worst, 8);
  }
}

// Four flat quarters, red, green, blue and grey, with colour at full
// resolution as the tools write it: what comes back stays within a few levels
// of them at quality 90.
TEST_F(PictureWritersTest, JpegInFullColourKeepsFlatQuarters) {
  constexpr int w = 64, h = 48;
  RgbImage image(w, h);
  const std::uint32_t quarters[] = {Rgb(220, 30, 20), Rgb(30, 200, 40), Rgb(20, 40, 210),
                                    Rgb(128, 128, 128)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = quarters[(y >= h / 2) * 2 + (x >= w / 2)];
  const PicturePtr back =
      Decode("quarters.jpg", JpegBytes(image, {.quality = 90, .luma_h = 1, .luma_v = 1}));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->WidthPixels(), w);
  ASSERT_EQ(back->HeightPixels(), h);
  // Away from the edges between the quarters, where the blocks blur them.
  for (int y : {4, h - 5})
    for (int x : {4, w - 5}) {
      const std::uint32_t want = image.Pixel(x, y), got = back->Pixel(x, y);
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 6) << x << "," << y;
    }
}

TEST_F(PictureWritersTest, JpegOptionsChangeTheFile) {
  const RgbImage image = Pattern(64, 48);
  const std::size_t plain = JpegBytes(image, {.quality = 90}).size();
  EXPECT_LT(JpegBytes(image, {.quality = 90, .optimize_coding = true}).size(), plain);
  EXPECT_LT(JpegBytes(image, {.quality = 50}).size(), plain);

  RgbImage busy(96, 96);
  for (int y = 0; y < busy.height; ++y)
    for (int x = 0; x < busy.width; ++x) busy.At(x, y) = Rgb(x * 2, (x * y) & 0xFF, y * 2);
  EXPECT_LT(JpegBytes(busy, {.quality = 30, .luma_h = 1, .luma_v = 1}).size(),
            JpegBytes(busy, {.quality = 90, .luma_h = 1, .luma_v = 1}).size());
}

// What the writer or libjpeg refuses is an error, not the end of the program,
// and the writer works on afterwards.
TEST_F(PictureWritersTest, JpegOfNoPixelsIsRefused) {
  const struct {
    const char* what;
    RgbImage image;
  } cases[] = {
      {"no pixels at all", RgbImage()},
      {"no column", RgbImage(0, 10)},
      // libjpeg's own error, brought back as an exception.
      {"wider than a JPEG can be", RgbImage(70000, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      JpegBytes(c.image);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("JPEG"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(JpegBytes(PixelRows{{1, 2, 3}, {4, 5}}), std::runtime_error);
  EXPECT_FALSE(JpegBytes(RgbImage(8, 8), {.quality = 90}).empty());
}

TEST_F(PictureWritersTest, WrittenFileReplacesTheOldOneWhole) {
  const std::string path = dir_.Write("sub/p.bmp", "an older and longer picture");
  WriteFileBytes(path, "first version, longer");
  WriteFileBytes(path, "second");
  EXPECT_EQ(ReadAll(path), "second");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_THROW(WriteFileBytes(dir_.File("no such folder/p.bmp"), "x"), std::runtime_error);
}

}  // namespace
}  // namespace lumivel::test
