// The writers that make the picture files of the tests, the benchmarks and
// the demo, read back through the decoder the program itself uses.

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
}

TEST_F(PictureWritersTest, JpegComesBackCloseToItsPixelsInEveryMode) {
  const RgbImage image = Gradient(96, 64);
  const struct {
    JpegOptions options;
    unsigned char frame_marker;  // baseline C0, progressive C2
  } cases[] = {
      {{.quality = 90}, 0xC0},
      {{.quality = 85, .optimize_coding = true}, 0xC0},
      {{.quality = 85, .progressive = true, .optimize_coding = true}, 0xC2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.frame_marker));
    const std::string bytes = JpegBytes(image, c.options);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    EXPECT_NE(bytes.find(std::string("\xFF") + char(c.frame_marker)), std::string::npos);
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

TEST_F(PictureWritersTest, JpegOptionsChangeTheFile) {
  const RgbImage image = Pattern(64, 48);
  const std::size_t plain = JpegBytes(image, {.quality = 90}).size();
  EXPECT_LT(JpegBytes(image, {.quality = 90, .optimize_coding = true}).size(), plain);
  EXPECT_LT(JpegBytes(image, {.quality = 50}).size(), plain);
}

TEST_F(PictureWritersTest, JpegOfNoPixelsIsRefused) {
  EXPECT_THROW(JpegBytes(RgbImage(0, 10)), std::runtime_error);
  EXPECT_THROW(JpegBytes(RgbImage(70000, 1)), std::runtime_error);
}

TEST_F(PictureWritersTest, WrittenFileReplacesTheOldOneWhole) {
  const std::string path = dir_.File("sub/p.bmp");
  WriteFileBytes(path, "first version, longer");
  WriteFileBytes(path, "second");
  EXPECT_EQ(ReadAll(path), "second");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

}  // namespace
}  // namespace lumivel::test
