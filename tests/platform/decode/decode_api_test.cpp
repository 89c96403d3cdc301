// What DecodePicture does beyond the formats: a read error stays that error,
// and pixel memory comes from the pool and goes back to it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "platform/files/file_opener.h"
#include "tests/platform/decode/decode_fixture.h"

namespace lumivel::test {
namespace {

// The bytes of `bytes` up to `fail_at`, then a read error.
class FailingReader final : public ByteReader {
 public:
  // The reader keeps a reference to `bytes`, so the string must outlive it.
  FailingReader(const std::string& bytes, std::size_t fail_at) : bytes_(bytes), fail_at_(fail_at) {}
  std::size_t Read(void* into, std::size_t max_bytes) override {
    // Checked before copying, so the read that reaches `fail_at_` still hands over its bytes and
    // the next one throws. With `fail_at` 20, a first read of 64 gives 20 bytes and the second
    // throws.
    if (at_ >= fail_at_) throw RuntimeError("Fichier illisible : photo");
    // `at_` passes neither `fail_at_` nor the end, so the unsigned subtractions cannot wrap. If
    // the string ends before `fail_at_`, reads return 0, a plain end of file.
    const std::size_t n = std::min({max_bytes, fail_at_ - at_, bytes_.size() - at_});
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  std::size_t fail_at_;
  std::size_t at_ = 0;
};

// Noise compresses badly: several chunks of the decoder's reads.
PixelRows Noise(int w, int h) {
  PixelRows rows(std::size_t(h), std::vector<std::uint32_t>(std::size_t(w), 0));
  // A fixed start gives the same pixels on every run. The state wraps at 32 bits, and the shift by
  // 8 keeps its upper 24 as 0xRRGGBB.
  std::uint32_t state = 12345;
  for (auto& row : rows)
    for (auto& v : row) v = (state = state * 1664525u + 1013904223u) >> 8;
  return rows;
}

TEST(DecodePicture, AReadErrorIsThatErrorNeverAPicture) {
  const std::string bmp =
      MakeBmp({256, 256, 24, 0, false, {}, {}, PackBmpRows(Noise(256, 256), 24)});
  const std::string jpeg = JpegBytes(Noise(384, 384), {.quality = 100});
  const std::string progressive = JpegBytes(Noise(384, 384), {.quality = 100, .progressive = true});
  // Above 196608 bytes, the cut at three quarters falls beyond 147456, so several reads succeed
  // before one fails.
  ASSERT_GT(jpeg.size(), 3 * 64 * 1024u) << "past the first of the decoder's reads";
  struct Case {
    const char* what;
    const std::string& bytes;
    std::size_t fail_at;
  } cases[] = {
      {"BMP, in its headers", bmp, 20},
      {"BMP, in its pixels", bmp, bmp.size() / 2},
      {"JPEG, in its headers", jpeg, 100},
      {"JPEG, in its scan", jpeg, jpeg.size() * 3 / 4},
      {"progressive JPEG, in a later scan", progressive, progressive.size() - 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingReader in(c.bytes, c.fail_at);
    // `Decode` leaves the error empty when it gets a picture, so a partial picture made from the
    // bytes already read fails here.
    EXPECT_EQ(Decode(in, "photo").error, "Fichier illisible : photo");
  }
}

TEST(DecodePicture, PixelMemoryComesFromThePoolAndGoesBack) {
  // A row is 64 * 3 = 192 bytes, already a multiple of 4, so the data needs no row padding.
  const std::string bytes =
      MakeBmp({64, 48, 24, 0, false, {}, {}, std::string(64 * 48 * 3, '\x20')});
  auto pool = std::make_shared<PixelPool>();
  // The spare has exactly the picture's 3072 pixels, with a pattern that would show if the decoder
  // left it there.
  pool->Give(std::vector<std::uint32_t>(64 * 48, 0x12345678u));
  {
    MemoryByteReader in(bytes);
    const PicturePtr picture = DecodePicture(in, "gris.bmp", pool.get());
    EXPECT_EQ(pool->Reused(), 1u);
    EXPECT_EQ(pool->SpareBytes(), 0u);
    EXPECT_EQ(picture->Pixel(63, 47), 0xFF202020u);
  }
  EXPECT_EQ(pool->SpareBytes(), 64u * 48 * 4) << "the picture gone, its memory is the spare";

  // A pool that no shared_ptr holds lends memory, and cannot take it back.
  PixelPool plain;
  MemoryByteReader in(bytes);
  // Declared after `plain`, the picture is destroyed first, while its pool still exists.
  const PicturePtr picture = DecodePicture(in, "gris.bmp", &plain);
  EXPECT_EQ(picture->Pixel(0, 0), 0xFF202020u);
}

// Files in memory: what the decoder reads comes from its opener alone.
class MemoryFiles final : public FileOpener {
 public:
  std::map<std::string, std::string> files;
  mutable std::vector<std::string> opened;

  std::unique_ptr<ByteReader> Open(const std::string& host_path,
                                   const std::string& shown_name) const override {
    // Noted before the lookup, so a path that is not found is listed too.
    opened.push_back(host_path);
    const auto file = files.find(host_path);
    if (file == files.end()) throw RuntimeError("Fichier introuvable : " + shown_name);
    return std::make_unique<MemoryByteReader>(file->second);
  }
};

TEST(MakePictureDecoder, ReadsWhatItsOpenerGivesWithItsErrors) {
  MemoryFiles files;
  files.files["/m/gris.bmp"] =
      MakeBmp({4, 2, 24, 0, false, {}, {}, std::string(4 * 2 * 3, '\x20')});
  // An empty file opens without error and fails only in decoding, unlike the absent one, whose
  // error comes from `Open`.
  files.files["/m/vide.jpg"] = "";
  const struct {
    const char* host_path;
    const char* shown_name;
    Outcome expected;
  } cases[] = {
      {"/m/gris.bmp", "gris.bmp", {PixelRows(2, std::vector<std::uint32_t>(4, 0xFF202020u)), ""}},
      {"/m/vide.jpg", "vide.jpg", {{}, "Image incorrecte : vide.jpg"}},
      {"/m/absente.jpg", "absente.jpg", {{}, "Fichier introuvable : absente.jpg"}},
  };
  const auto decoder = MakePictureDecoder(files);
  std::vector<std::string> paths;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host_path);
    Outcome got;
    try {
      got.pixels = RowsOf(*decoder->Decode(c.host_path, c.shown_name));
    } catch (const RuntimeError& e) {
      got.error = e.what();
    }
    EXPECT_EQ(got, c.expected);
    paths.push_back(c.host_path);
  }
  // One open for each decode, in order and by host path, the failed ones included.
  EXPECT_EQ(files.opened, paths);
}

}  // namespace
}  // namespace lumivel::test
