// The fast path of the BMP reader against its plain one: rows of 24 and 32
// bits at every width up to a few vector steps and every alignment of the
// output, and whole pictures of both row orders, cut ones too; and where the
// read buffer sits against the file's bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/byte_reader.h"
#include "platform/decode/bmp_reader.h"
#include "platform/decode/decode_support.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::decode {
namespace {

// Bytes unlike their neighbours, none of them a pixel's whole value.
std::vector<unsigned char> Noise(std::size_t n, unsigned seed) {
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<unsigned char>(i * 73 + seed * 29 + 11);
  return bytes;
}

using RowFunction = void (*)(const unsigned char*, std::uint32_t*, int, RowPath);

TEST(BmpRows, FastPathGivesThePlainPixelsAtEveryWidthAndAlignment) {
  struct Case {
    const char* name;
    RowFunction row;
    int bytes_per_pixel;
  };
  const Case cases[] = {{"24 bits", Rgb24Row, 3}, {"32 bits", Rgb32Row, 4}};
  constexpr int kWidest = 72;
  constexpr std::uint32_t kUntouched = 0x12345678u;
  for (const Case& c : cases) {
    // The input ends where the row does, so that a read past it shows up
    // under the address sanitizer.
    for (int width = 1; width <= kWidest; ++width) {
      const std::vector<unsigned char> bytes =
          Noise(std::size_t(width) * std::size_t(c.bytes_per_pixel), unsigned(width));
      std::vector<std::uint32_t> plain(static_cast<std::size_t>(width));
      c.row(bytes.data(), plain.data(), width, RowPath::Plain);
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = bytes.data() + x * c.bytes_per_pixel;
        ASSERT_EQ(plain[std::size_t(x)],
                  0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0])
            << c.name << ", plain, width " << width << ", at " << x;
      }
      // Eight offsets: every alignment of the output against 32 bytes.
      for (int offset = 0; offset < 8; ++offset) {
        std::vector<std::uint32_t> memory(std::size_t(width + 16), kUntouched);
        std::uint32_t* out = memory.data() + offset;
        c.row(bytes.data(), out, width, RowPath::Fast);
        FenceRows();
        const std::vector<std::uint32_t> got(out, out + width);
        ASSERT_EQ(got, plain) << c.name << ", width " << width << ", offset " << offset;
        for (int i = 0; i < offset; ++i) ASSERT_EQ(memory[std::size_t(i)], kUntouched);
        for (std::size_t i = std::size_t(offset + width); i < memory.size(); ++i)
          ASSERT_EQ(memory[i], kUntouched) << c.name << ": written past the row";
      }
    }
  }
}

std::vector<std::uint32_t> DecodeWith(const std::string& file, RowPath path) {
  MemoryByteReader reader(file);
  ByteSource in(reader);
  const BmpHeader header = ReadBmpHeader(in, "x.bmp");
  return DecodeBmp(in, header, nullptr, "x.bmp", path).pixels;
}

// Each picture decoded by the fast path gives what the plain path gives, and
// that is what the file holds.
TEST(BmpRows, WholePicturesGiveThePlainPixels) {
  struct Case {
    int width, height, bits;
    bool top_down;
    std::size_t cut_to;  // pixel bytes kept; 0 for the whole file
  };
  const Case cases[] = {
      {641, 37, 24, false, 0},
      {641, 37, 24, true, 0},
      {1001, 21, 32, false, 0},
      {1001, 21, 32, true, 0},
      {641, 37, 24, false, 641 * 3 * 10 + 5},  // a row's padding cut too
      {1001, 21, 32, true, 1001 * 4 * 7 + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                 std::to_string(c.bits) + " bits" + (c.top_down ? ", top down" : "") +
                 (c.cut_to ? ", cut" : ""));
    test::PixelRows rows(static_cast<std::size_t>(c.height));
    const std::vector<unsigned char> noise =
        Noise(std::size_t(c.width) * std::size_t(c.height) * 4, unsigned(c.bits));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, noise.data() + 4 * (std::size_t(y) * std::size_t(c.width) + std::size_t(x)),
                    4);
        rows[std::size_t(y)].push_back(v);
      }
    test::BmpLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.bits = c.bits;
    layout.top_down = c.top_down;
    layout.data = test::PackBmpRows(rows, c.bits, c.top_down);
    if (c.cut_to) layout.data.resize(c.cut_to);
    const std::string file = test::MakeBmp(layout);

    const std::vector<std::uint32_t> plain = DecodeWith(file, RowPath::Plain);
    const std::size_t row_bytes = (std::size_t(c.width) * std::size_t(c.bits) + 31) / 32 * 4;
    const std::size_t whole_rows = c.cut_to ? c.cut_to / row_bytes : std::size_t(c.height);
    for (int y = 0; y < c.height; ++y) {
      const std::size_t stored = c.top_down ? std::size_t(y) : std::size_t(c.height - 1 - y);
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t expected =
            stored < whole_rows ? 0xFF000000u | (rows[std::size_t(y)][std::size_t(x)] & 0xFFFFFFu)
                                : 0xFF000000u;
        ASSERT_EQ(plain[std::size_t(y) * std::size_t(c.width) + std::size_t(x)], expected)
            << "plain, at " << x << ", " << y;
      }
    }
    EXPECT_TRUE(DecodeWith(file, RowPath::Fast) == plain);
  }
}

// Reads of uneven sizes that note, for each, how far into its page the
// destination was against how far into its page the file's byte was.
class NotingReads final : public ByteReader {
 public:
  explicit NotingReads(const std::string& bytes) : bytes_(bytes) {}
  std::size_t Read(void* into, std::size_t max_bytes) override {
    step_ = step_ * 7 % 5003 + 1;
    const std::size_t n = std::min({max_bytes, bytes_.size() - at_, step_});
    if (n == 0) return 0;
    const std::size_t page = ByteSource::kPage;
    if (reinterpret_cast<std::uintptr_t>(into) % page != at_ % page) ++misplaced;
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  int misplaced = 0;

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  std::size_t step_ = 1;
};

TEST(ByteSource, ReadsLandAtTheFilesOffsetInAPageAndGiveItsBytes) {
  const std::vector<unsigned char> noise = Noise(300000, 5);
  const std::string file(noise.begin(), noise.end());
  NotingReads reader(file);
  ByteSource in(reader);
  std::string got;
  // Wants that leave bytes at hand and move them, one larger than a chunk,
  // skips past what is at hand, and whole chunks.
  for (const std::size_t want : {3u, 5000u, 70000u, 17u, 4096u, 1u}) {
    const std::size_t n = in.Want(want);
    ASSERT_EQ(n, want);
    got.append(reinterpret_cast<const char*>(in.Data()), n / 2);
    in.Skip(n / 2);
  }
  const std::size_t skipped = got.size() + 100000;
  ASSERT_EQ(in.Discard(100000), 100000u);
  got.clear();
  ASSERT_EQ(in.Want(10), 10u);
  got.append(reinterpret_cast<const char*>(in.Data()), in.Available());
  in.Skip(in.Available());
  for (std::size_t n; (n = in.Refill()) != 0; in.Skip(n))
    got.append(reinterpret_cast<const char*>(in.Data()), n);
  EXPECT_TRUE(got == file.substr(skipped)) << "the bytes after the skip, in order";
  EXPECT_EQ(reader.misplaced, 0);
}

}  // namespace
}  // namespace lumivel::decode
