// A JPEG decoded in parts, from bytes in memory, against the same file decoded
// whole: every part holds the whole decode's pixels, no pixel outside the parts
// asked for is written, and the parts together are the whole picture.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/decode/decode_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::test {
namespace {

// Colours that change every few pixels in both directions, so that a crop's
// edge that upsampled its chroma from other samples than the whole decode
// shows.
RgbImage Busy(int w, int h) {
  RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.At(x, y) = Rgb((x * 7 + y * 3) & 0xFF, (x * x + y * 5) & 0xFF, (x * 3 ^ y * 11) & 0xFF);
  return image;
}

struct PartCase {
  std::string name;
  JpegOptions how;
  int orientation = 1;
  std::size_t cut_at = 0;  // bytes kept of the file; 0: all
};

std::vector<PartCase> Cases() {
  std::vector<PartCase> cases = {
      {"baseline 4:2:0", {}},
      {"baseline 4:2:2", {.luma_v = 1}},
      {"baseline 4:4:4", {.luma_h = 1, .luma_v = 1}},
      {"grey", {.model = JpegOptions::Model::Grey}},
      {"cmyk", {.model = JpegOptions::Model::Cmyk}},
      {"ycck", {.model = JpegOptions::Model::Ycck}},
      {"rgb", {.model = JpegOptions::Model::Rgb}},
      {"arithmetic", {.arithmetic = true}},
      {"restart markers", {.restart_rows = 1}},
      {"optimized Huffman tables", {.optimize_coding = true}},
      {"progressive, decoded whole", {.progressive = true}},
      {"cut in its scan", {}, 1, 9000},
      {"cut above the first part", {.model = JpegOptions::Model::Grey}, 1, 2200},
      {"cut, a quarter turn", {}, 6, 9000},
  };
  for (int orientation = 2; orientation <= 8; ++orientation)
    cases.push_back({"orientation " + std::to_string(orientation), {}, orientation});
  return cases;
}

std::string BytesOf(const PartCase& c, int w, int h) {
  std::string jpeg = JpegBytes(Busy(w, h), c.how);
  if (c.orientation != 1) jpeg = WithMarker(jpeg, ExifMarker(c.orientation));
  if (c.cut_at != 0) jpeg.resize(c.cut_at);
  return jpeg;
}

// Pixels of `r` in a picture and in the whole decode differ: the first such.
std::string FirstDifference(const Picture& parts, const Picture& whole, const PixelRect& r) {
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      if (parts.Pixel(x, y) != whole.Pixel(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

// What the pool's spare holds before a decode: no decoder writes it.
constexpr std::uint32_t kUnwritten = 0x00C0FFEEu;

bool Untouched(const Picture& p, const std::vector<PixelRect>& decoded) {
  for (int y = 0; y < p.HeightPixels(); ++y)
    for (int x = 0; x < p.WidthPixels(); ++x) {
      bool inside = false;
      for (const PixelRect& r : decoded)
        inside = inside || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
      if (!inside && p.Pixel(x, y) != kUnwritten) return false;
    }
  return true;
}

// Decodes `bytes` in parts against the whole decode: a part first, then two
// that overlap it, then the rest; or whole at once where `whole_at_once`.
void CheckParts(const std::string& file, bool whole_at_once) {
  const auto bytes = std::make_shared<const std::string>(file);
  MemoryByteReader in(*bytes);
  const PicturePtr whole = DecodePicture(in, "a.jpg", nullptr);
  const int uw = whole->WidthPixels(), uh = whole->HeightPixels();
  const PixelRect first{37, 21, 101, 77};
  const auto pool = std::make_shared<PixelPool>();
  pool->Give(std::vector<std::uint32_t>(std::size_t(uw) * std::size_t(uh), kUnwritten));
  const PicturePtr parts = DecodePictureInParts(
      bytes, "a.jpg", pool.get(), [&](int, int) { return std::vector<PixelRect>{first}; });
  ASSERT_EQ(parts->WidthPixels(), uw);
  ASSERT_EQ(parts->HeightPixels(), uh);
  EXPECT_EQ(FirstDifference(*parts, *whole, first), "");
  if (whole_at_once) {
    EXPECT_TRUE(parts->Whole());
    EXPECT_EQ(FirstDifference(*parts, *whole, {0, 0, uw, uh}), "");
    return;
  }
  EXPECT_TRUE(parts->Holds(first));
  EXPECT_FALSE(parts->Holds({0, 0, uw, uh}));
  EXPECT_TRUE(Untouched(*parts, {first}));

  // Later parts: one beside the first across its rows, one below it,
  // overlapping what is decoded, then the rest.
  const std::vector<PixelRect> later = {{90, 0, uw, 40}, {0, 60, 50, uh}};
  parts->DecodeParts(later);
  EXPECT_TRUE(Untouched(*parts, {first, later[0], later[1]}));
  for (const PixelRect& r : later) EXPECT_EQ(FirstDifference(*parts, *whole, r), "");
  parts->DecodeParts({{0, 0, uw, uh}});
  EXPECT_TRUE(parts->Whole());
  EXPECT_EQ(FirstDifference(*parts, *whole, {0, 0, uw, uh}), "");
}

TEST(PartDecode, JpegPartsHoldTheWholeDecodesPixels) {
  for (const PartCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    CheckParts(BytesOf(c, 203, 151), c.how.progressive);  // no side a multiple of a block
  }
}

// Rows of a BMP lie where their offset says: the rows above a part are
// skipped, bottom-up or top-down, whatever the pixel's size. Runs are decoded
// whole.
TEST(PartDecode, BmpPartsHoldTheWholeDecodesPixels) {
  const int w = 131, h = 97;
  PixelRows indexes(std::size_t(h), std::vector<std::uint32_t>(std::size_t{131}));
  PixelRows colours = indexes;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      indexes[y][x] = std::uint32_t(x * 3 + y) & 0xFF;
      colours[y][x] = std::uint32_t(x * 0x10203 + y * 0x30102) & 0xFFFFFF;
    }
  PixelRows bits1 = indexes, bits4 = indexes;
  for (auto& row : bits1)
    for (auto& v : row) v &= 1;
  for (auto& row : bits4)
    for (auto& v : row) v &= 15;
  const auto plain = [&](int bits, const PixelRows& rows, bool top_down,
                         std::vector<std::uint32_t> palette = {}) {
    BmpLayout layout;
    layout.width = w;
    layout.height = h;
    layout.bits = bits;
    layout.top_down = top_down;
    layout.palette = std::move(palette);
    layout.data = PackBmpRows(rows, bits, top_down);
    return MakeBmp(layout);
  };
  BmpLayout runs;
  runs.width = 4;
  runs.height = 2;
  runs.bits = 8;
  runs.compression = 1;
  runs.palette = Palette(4);
  runs.data = std::string("\x04\x01\x00\x00\x04\x02\x00\x01", 8);
  const std::string rle8 = MakeBmp(runs);
  std::string cut = plain(24, colours, false);
  cut.resize(cut.size() * 2 / 3);
  const struct {
    const char* name;
    std::string file;
    bool whole_at_once;
  } cases[] = {
      {"24 bits", plain(24, colours, false), false},
      {"24 bits, top-down", plain(24, colours, true), false},
      {"32 bits", plain(32, colours, false), false},
      {"8 bits", plain(8, indexes, false, Palette(256)), false},
      {"4 bits", plain(4, bits4, false, Palette(16)), false},
      {"1 bit", plain(1, bits1, true, Palette(2)), false},
      {"cut", cut, false},
      {"RLE8, whole", rle8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name).starts_with("RLE")) {
      const auto bytes = std::make_shared<const std::string>(c.file);
      EXPECT_TRUE(DecodePictureInParts(bytes, "a.bmp", nullptr, [](int, int) {
                    return std::vector<PixelRect>{{0, 0, 1, 1}};
                  })->Whole());
      continue;
    }
    CheckParts(c.file, c.whole_at_once);
  }
}

// What the parts are asked of depends on the size the headers tell, upright;
// parts that cover the picture decode it whole at once.
TEST(PartDecode, AskedForTheUprightSizeAndWholeWhereThePartsCoverIt) {
  const auto bytes =
      std::make_shared<const std::string>(WithMarker(JpegBytes(Busy(64, 40)), ExifMarker(8)));
  int asked_w = 0, asked_h = 0;
  const PicturePtr p = DecodePictureInParts(bytes, "a.jpg", nullptr, [&](int pw, int ph) {
    asked_w = pw;
    asked_h = ph;
    return std::vector<PixelRect>{{-5, -5, pw + 5, ph + 5}};
  });
  EXPECT_EQ(asked_w, 40);
  EXPECT_EQ(asked_h, 64);
  EXPECT_TRUE(p->Whole());
}

// Bad bytes give the whole decode's error, before any part.
TEST(PartDecode, BadBytesGiveTheWholeDecodesError) {
  const auto any = [](int w, int h) { return std::vector<PixelRect>{{0, 0, w / 2, h / 2}}; };
  for (const std::string& bad :
       {std::string("not a picture"), JpegBytes(Busy(64, 64)).substr(0, 40),
        std::string("\xFF\xD8\xFF", 3)}) {
    MemoryByteReader in(bad);
    const Outcome whole = Decode(in, "b.jpg");
    ASSERT_NE(whole.error, "");
    try {
      DecodePictureInParts(std::make_shared<const std::string>(bad), "b.jpg", nullptr, any);
      ADD_FAILURE() << "no error for " << whole.error;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), whole.error);
    }
  }
}

}  // namespace
}  // namespace lumivel::test
