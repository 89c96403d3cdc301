/*
 * Checks how pixel memory passes from one picture to the next through a pool that keeps at most
 * one spare buffer. Give stores a buffer, Take hands it out filled with one value, and
 * TakeForWriting hands it out with its old contents. The first test goes through a decoder and the
 * life of its pictures; the others call the pool directly. Reuse is shown by equal addresses and
 * by the Reused count.
 */
#include "platform/pictures/pixel_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/decode/picture_decoder.h"
#include "platform/real_system.h"
#include "tests/support/picture_fixture.h"

namespace lumivel {
namespace {

// The fill differs from the 0x12345678 in the given buffers, so a leftover pixel lowers the count.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// The show's own use: the picture that leaves the screen lends its memory to
// the next one decoded, whose pixels are all its own.
TEST(PixelPool, ThePictureThatIsGoneLendsItsMemoryToTheNext) {
  auto pool = std::make_shared<PixelPool>();
  const test::PictureFolder folder;
  auto flat = [](char level) {
    // A row is 64 * 3 = 192 bytes, already a multiple of four, so the BMP needs no row padding.
    return test::MakeBmp({64, 48, 24, 0, false, {}, {}, std::string(64 * 48 * 3, level)});
  };
  folder.Put("dark.bmp", flat('\x40'));
  folder.Put("grey.bmp", flat('\x20'));
  const auto decoder = MakePictureDecoder(RealFileOpener(), pool);
  PicturePtr first = decoder->Decode(folder.HostPath("dark.bmp"), "dark.bmp");
  const std::uint32_t* memory = first->Row(0);
  // Dropping the picture returns its 12288 bytes to the pool; the saved pointer is only compared
  // afterwards, never read through.
  first.reset();
  EXPECT_EQ(pool->SpareBytes(), 64u * 48 * 4);

  const PicturePtr second = decoder->Decode(folder.HostPath("grey.bmp"), "grey.bmp");
  EXPECT_EQ(second->Row(0), memory);
  EXPECT_EQ(pool->Reused(), 1u);
  EXPECT_EQ(pool->SpareBytes(), 0u);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(second->Pixel(x, y), 0xFF202020u) << x << "," << y;
}

TEST(PixelPool, KeepsOneSpareThatFits) {
  // The limit is a quarter over the wanted size: for 1000 pixels a spare of 1250 still fits and
  // 1251 does not.
  struct Case {
    const char* what;
    std::size_t spare, wanted;
    bool reused;
  } cases[] = {
      {"same size", 1000, 1000, true},
      {"a quarter larger", 1250, 1000, true},
      {"more than a quarter larger", 1251, 1000, false},
      {"smaller", 999, 1000, false},
  };
  for (const Case& c : cases) {
    PixelPool pool;
    std::vector<std::uint32_t> given(c.spare, 0x12345678u);
    const std::uint32_t* memory = given.data();
    pool.Give(std::move(given));
    const std::vector<std::uint32_t> taken = pool.Take(c.wanted, kOpaqueBlack);
    // Without reuse the address proves nothing, since the allocator may hand out a freed block
    // again; the count decides.
    if (c.reused) {
      EXPECT_EQ(taken.data(), memory) << c.what;
    }
    EXPECT_EQ(pool.Reused(), c.reused ? 1u : 0u) << c.what;
    ASSERT_EQ(taken.size(), c.wanted) << c.what;
    EXPECT_EQ(std::count(taken.begin(), taken.end(), kOpaqueBlack), std::ptrdiff_t(c.wanted))
        << c.what << ": nothing of the earlier picture shows through";
    EXPECT_EQ(pool.SpareBytes(), 0u) << c.what << ": a spare that does not fit is let go";
  }
}

// For a decoder that writes every pixel: the same memory, with no pass over it.
TEST(PixelPool, TakeForWritingLendsTheSpareAsItIs) {
  PixelPool pool;
  std::vector<std::uint32_t> given(1200, 0x12345678u);
  const std::uint32_t* memory = given.data();
  pool.Give(std::move(given));
  const std::vector<std::uint32_t> taken = pool.TakeForWriting(1000);
  EXPECT_EQ(taken.data(), memory);
  EXPECT_EQ(taken.size(), 1000u);
  // The last pixel still has its old value, so no fill took place.
  EXPECT_EQ(taken[999], 0x12345678u);
  EXPECT_EQ(pool.Reused(), 1u);
  EXPECT_EQ(pool.TakeForWriting(500).size(), 500u) << "no spare: new memory";
}

TEST(PixelPool, AtMostOneSpare) {
  PixelPool pool;
  pool.Give(std::vector<std::uint32_t>(1000));
  pool.Give(std::vector<std::uint32_t>(3000));
  // The later buffer replaces the earlier one: 12000 bytes, not 16000.
  EXPECT_EQ(pool.SpareBytes(), 3000u * 4);
}

// The worker decodes while the show lets pictures go.
TEST(PixelPool, TakeAndGiveFromTwoThreads) {
  auto pool = std::make_shared<PixelPool>();
  auto work = [&](std::uint32_t value) {
    for (int i = 0; i < 2000; ++i) {
      // Each thread fills with its own value, so a buffer lent to both at once could show the
      // other's value at either end.
      std::vector<std::uint32_t> pixels = pool->Take(256, value);
      ASSERT_EQ(pixels.size(), 256u);
      ASSERT_EQ(pixels.front(), value);
      ASSERT_EQ(pixels.back(), value);
      pool->Give(std::move(pixels));
    }
  };
  std::thread worker(work, 1u);
  work(2u);
  worker.join();
  // Both threads may hold a buffer at once, yet only one of the two may remain as the spare.
  EXPECT_LE(pool->SpareBytes(), 256u * 4);
}

}  // namespace
}  // namespace lumivel
