#include "tools/jpeg_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/picture_fixture.h"

namespace lumivel::tools {
namespace {

int Channel(std::uint32_t p, int shift) { return int(p >> shift & 0xFF); }

// Four flat quarters, red, green, blue and grey: what comes back through the
// show's decoder stays within a few levels of them at quality 90.
TEST(JpegWriter, WritesWhatTheShowsDecoderReadsBack) {
  constexpr int w = 64, h = 48;
  Image image(w, h);
  const std::uint32_t quarters[] = {Rgb(220, 30, 20), Rgb(30, 200, 40), Rgb(20, 40, 210),
                                    Rgb(128, 128, 128)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = quarters[(y >= h / 2) * 2 + (x >= w / 2)];
  test::PictureFolder folder;
  const PicturePtr back = folder.PutAndLoad("quarters.jpg", JpegBytes(image, 90));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->WidthPixels(), w);
  ASSERT_EQ(back->HeightPixels(), h);
  const test::PixelRows rows = test::RowsOf(*back);
  // Away from the edges between the quarters, where the blocks blur them.
  for (int y : {4, h - 5})
    for (int x : {4, w - 5}) {
      const std::uint32_t want = image.Pixel(x, y), got = rows[std::size_t(y)][std::size_t(x)];
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 6) << x << "," << y;
    }
}

TEST(JpegWriter, ALowerQualityMakesFewerBytes) {
  Image image(96, 96);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.At(x, y) = Rgb(x * 2, (x * y) & 0xFF, y * 2);
  EXPECT_LT(JpegBytes(image, 30).size(), JpegBytes(image, 90).size());
}

TEST(JpegWriter, WhatLibjpegRefusesIsAnErrorNotTheEndOfTheProgram) {
  EXPECT_THROW(JpegBytes(Image(), 90), std::runtime_error);
  // Wider than a JPEG can be: libjpeg's own error, brought back as an exception.
  try {
    JpegBytes(Image(70000, 1), 90);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("JPEG"), std::string::npos) << e.what();
  }
  // And the writer works on afterwards.
  EXPECT_FALSE(JpegBytes(Image(8, 8), 90).empty());
}

TEST(JpegWriter, WriteFileBytesReplacesTheFileWhole) {
  test::TempDir dir;
  const std::string path = dir.File("sheet.jpg");
  dir.Write("sheet.jpg", "an older and longer picture");
  WriteFileBytes(path, "new");
  EXPECT_EQ(test::ReadAll(path), "new");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_THROW(WriteFileBytes(dir.File("no such folder/sheet.jpg"), "x"), std::runtime_error);
}

}  // namespace
}  // namespace lumivel::tools
