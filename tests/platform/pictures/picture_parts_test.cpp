// A picture decoded in parts: what it holds, what it asks its decoder for, and
// a decoder's failure.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/base/errors.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/pixel_pool.h"

namespace lumivel {
namespace {

// Writes each pixel of a part as its own position, and keeps what it was asked.
class Recorder final : public PartDecoder {
 public:
  Recorder(int width, std::vector<std::vector<PixelRect>>& asked, bool& fail)
      : width_(width), asked_(asked), fail_(fail) {}
  void Decode(const std::vector<PixelRect>& parts, std::uint32_t* pixels) override {
    asked_.push_back(parts);
    if (fail_) throw RuntimeError("Image incorrecte : a.jpg");
    for (const PixelRect& r : parts)
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) pixels[y * width_ + x] = std::uint32_t(y << 16 | x);
  }

 private:
  int width_;
  std::vector<std::vector<PixelRect>>& asked_;
  bool& fail_;
};

struct Parted {
  std::vector<std::vector<PixelRect>> asked;
  bool fail = false;
  PicturePtr picture;
  explicit Parted(PixelPool* pool = nullptr, const std::shared_ptr<PixelPool>& owner = nullptr) {
    // The part it starts with holds its pixels, as a first decode leaves them.
    Picture::PartMemory memory = Picture::TakePartMemory(40 * 30, pool);
    bool ok = false;
    Recorder(40, asked, ok).Decode({{0, 0, 20, 10}}, memory.Data());
    asked.clear();
    picture = Picture::FromParts(40, 30, std::move(memory), owner,
                                 std::make_unique<Recorder>(40, asked, fail), {{0, 0, 20, 10}});
  }
};

TEST(PictureParts, AsksOnlyForWhatItDoesNotHold) {
  Parted p;
  EXPECT_TRUE(p.picture->Holds({5, 5, 20, 10}));
  EXPECT_TRUE(p.picture->Holds({-5, -5, 20, 10}));  // outside the picture counts as held
  EXPECT_FALSE(p.picture->Holds({5, 5, 21, 10}));
  EXPECT_FALSE(p.picture->Whole());

  p.picture->DecodeParts({{0, 0, 30, 10}});  // half of it held already
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0], (std::vector<PixelRect>{{20, 0, 30, 10}}));
  p.picture->DecodeParts({{0, 0, 30, 10}, {100, 100, 120, 120}});  // nothing more to do
  EXPECT_EQ(p.asked.size(), 1u);

  p.picture->DecodeParts({{0, 0, 40, 30}});
  EXPECT_TRUE(p.picture->Whole());
  EXPECT_TRUE(p.picture->Holds({0, 0, 40, 30}));
  for (const auto& [x, y] : {std::pair{0, 0}, {25, 5}, {39, 29}, {10, 20}})
    EXPECT_EQ(p.picture->Pixel(x, y), std::uint32_t(y << 16 | x));
  const std::size_t asked = p.asked.size();
  p.picture->DecodeParts({{0, 0, 40, 30}});
  EXPECT_EQ(p.asked.size(), asked);
}

TEST(PictureParts, DecoderErrorComesOutEveryTimeAndNothingCountsAsHeld) {
  Parted p;
  p.fail = true;
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THROW(p.picture->DecodeParts({{0, 0, 40, 30}}), RuntimeError);
  EXPECT_EQ(p.asked.size(), 2u);
  EXPECT_FALSE(p.picture->Holds({0, 10, 1, 11}));
  p.fail = false;
  p.picture->DecodeParts({{0, 0, 40, 30}});
  EXPECT_TRUE(p.picture->Whole());
}

// A draw of pixels that no decode before it covered, as a release build runs
// it: the canvas decodes them first, at their own size and stretched, and a
// decoder's failure is the draw's.
TEST(PictureParts, DrawOfPixelsNotDecodedDecodesThemFirst) {
  const struct {
    const char* name;
    Float32 w, h;  // twips of the target, for a source of 10 x 10 pixels at (25, 15)
  } cases[] = {{"own size", 150, 150}, {"stretched", 300, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Parted p;
    Canvas canvas(20, 20);
    canvas.DrawPicture(*p.picture, 0, 0, c.w, c.h, 25 * 15, 15 * 15, 150, 150);
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_TRUE(p.picture->Holds({25, 15, 35, 25}));
    EXPECT_EQ(canvas.Pixel(0, 0), std::uint32_t(15 << 16 | 25));
    const int last = c.w == 150 ? 9 : 19;
    EXPECT_EQ(canvas.Pixel(last, last), std::uint32_t(24 << 16 | 34));
  }
  Parted failing;
  failing.fail = true;
  Canvas canvas(20, 20);
  EXPECT_THROW(canvas.DrawPicture(*failing.picture, 0, 0, 150, 150, 25 * 15, 15 * 15, 150, 150),
               RuntimeError);
}

// The pool's spare serves a picture decoded in parts and goes back to the pool
// with it; without a spare the picture has memory of its own.
TEST(PictureParts, MemoryFromThePoolGoesBackToIt) {
  const auto pool = std::make_shared<PixelPool>();
  { Parted fresh(pool.get(), pool); }
  EXPECT_EQ(pool->SpareBytes(), 0u);
  pool->Give(std::vector<std::uint32_t>(40 * 30));
  { Parted reusing(pool.get(), pool); }
  EXPECT_EQ(pool->Reused(), 1u);
  EXPECT_EQ(pool->SpareBytes(), 40u * 30u * 4u);
}

}  // namespace
}  // namespace lumivel
