// The rows of a BMP read in bands on several threads at once against the one
// thread's plain path: every plain coding, both row orders, cut files, files
// that shrink between the headers and the rows, read errors in one band, the
// decode in parts; and the workers that run the bands.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/byte_reader.h"
#include "platform/decode/bmp_reader.h"
#include "platform/decode/decode_support.h"
#include "platform/decode/picture_decoder.h"
#include "platform/base/errors.h"
#include "platform/real_system.h"
#include "tests/support/file_fixture.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::decode {
namespace {

// Values unlike their neighbours, fitting `bits` (indexes, 16-bit words, 0xRRGGBB).
test::PixelRows Values(int w, int h, int bits, unsigned seed) {
  // A xorshift generator, so the same arguments give the same rows on each call. The + 1 keeps
  // seed 0 from starting at state 0, from which xorshift never leaves.
  test::PixelRows rows(std::size_t(h), std::vector<std::uint32_t>(std::size_t(w), 0));
  std::uint32_t state = seed * 2654435761u + 1;
  // 32-bit pixels also get 24-bit values, since shifting 1u by 32 would be undefined. For 4 bits
  // the mask is 15, which keeps each index inside the 16-colour palette.
  const std::uint32_t mask = bits >= 24 ? 0xFFFFFFu : (1u << bits) - 1;
  for (auto& row : rows)
    for (auto& v : row) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      v = state & mask;
    }
  return rows;
}

// One way of coding pixels; the masks stay empty unless the compression is 3.
struct Kind {
  int bits;
  int compression;  // 0 plain, 3 bit fields
  std::vector<std::uint32_t> masks;
  const char* what;
};

// The tests below pick entries by index, for instance 5 for 24 bits and 6 for plain 32 bits, so a
// new kind belongs at the end.
const Kind kKinds[] = {
    {1, 0, {}, "1 bit"},
    {4, 0, {}, "4 bits"},
    {8, 0, {}, "8 bits"},
    {16, 0, {}, "16 bits, 5-5-5"},
    {16, 3, {0xF800, 0x07E0, 0x001F, 0}, "16 bits, 5-6-5"},
    {24, 0, {}, "24 bits"},
    {32, 0, {}, "32 bits"},
    {32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}, "32 bits, 10-10-10"},
};

// Builds a whole BMP in memory with a repeatable pattern seeded from its size and depth. A gap
// other than 0 moves the pixels that many bytes past the headers, so readers must go by the offset
// in the header and not assume that rows follow directly.
std::string BmpFile(int w, int h, const Kind& kind, bool top_down, long long gap = 0) {
  test::BmpLayout layout;
  layout.width = w;
  layout.height = h;
  layout.bits = kind.bits;
  layout.compression = kind.compression;
  layout.masks = kind.masks;
  layout.top_down = top_down;
  if (kind.bits <= 8)
    for (int i = 0; i < (1 << kind.bits); ++i)
      layout.palette.push_back(std::uint32_t(i * 0x030507 + 0x102030) & 0xFFFFFF);
  layout.data =
      test::PackBmpRows(Values(w, h, kind.bits, unsigned(w + h + kind.bits)), kind.bits, top_down);
  if (gap) {
    // The headers' size, from a file that has them alone.
    test::BmpLayout headers = layout;
    headers.data.clear();
    // With a gap of 13, a 24-bit file whose headers take 54 bytes has its pixels at 67, which is
    // not a multiple of four.
    layout.offset = (long long)test::MakeBmp(headers).size() + gap;
  }
  return test::MakeBmp(layout);
}

// Positional reads of uneven sizes, the file's end at `size`; Read gives the
// whole file, as the headers saw it before it shrank.
class ChoppyReader final : public ByteReader {
 public:
  // Keeps a reference to the bytes, so the string must outlive the reader. Without a size,
  // positional reads end where the bytes do.
  explicit ChoppyReader(const std::string& bytes, std::size_t size = std::string::npos)
      : bytes_(bytes), size_(std::min(size, bytes.size())) {}
  std::size_t Read(void* into, std::size_t max_bytes) override {
    const std::size_t n = std::min(max_bytes, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool ReadsAt() const override { return true; }
  // Called from several bands at once. It leaves at_ alone and touches only constant data and the
  // atomic counter, whereas Read moves at_ without a lock and must stay on one thread.
  std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t max_bytes) override {
    if (offset >= size_) return 0;
    // Between 1 and 4099 bytes, depending only on the offset: a read at 54 gives at most 1331.
    // Callers must therefore go on after a short read, and as the step is never 0, a result of 0
    // for a non-empty request means the end.
    const std::size_t step = std::size_t(offset * 7919 % 4099) + 1;
    const std::size_t n = std::min({max_bytes, size_ - std::size_t(offset), step});
    std::memcpy(into, bytes_.data() + offset, n);
    reads_at_ += 1;
    return n;
  }
  int ReadsAtMade() const { return reads_at_; }

 private:
  const std::string& bytes_;
  const std::size_t size_;
  std::size_t at_ = 0;
  std::atomic<int> reads_at_{0};
};

// A decode's pixels, or its error.
struct Result {
  std::vector<std::uint32_t> pixels;
  std::string error;
  bool operator==(const Result&) const = default;
};

// Lets a failed comparison print the pixel count or the error instead of every pixel.
std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << (r.error.empty() ? std::to_string(r.pixels.size()) + " pixels" : r.error);
}

// Reads the headers and then the rows through one ByteSource, as the rows go on from what the
// header read has already taken in. Null workers mean no bands. Only RuntimeError becomes a
// Result; any other exception fails the test.
Result DecodeWith(ByteReader& reader, BandWorkers* workers, RowPath path) {
  try {
    ByteSource in(reader);
    const BmpHeader header = ReadBmpHeader(in, "x.bmp");
    return {DecodeBmp(in, header, nullptr, "x.bmp", path, workers).pixels, {}};
  } catch (const RuntimeError& e) {
    return {{}, e.what()};
  }
}

// The one thread's plain rows, the reference.
Result OneThread(const std::string& file) {
  MemoryByteReader reader(file);
  return DecodeWith(reader, nullptr, RowPath::Plain);
}

Result Banded(ByteReader& reader, BandWorkers& workers, RowPath path = RowPath::Fast) {
  return DecodeWith(reader, &workers, path);
}

TEST(BmpBands, GiveTheOneThreadsPixelsForEveryCodingOrderCutAndSplit) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1, 1}, {3, 7}, {37, 19}, {130, 64}};
  // Where the file ends, as a share of its pixel bytes in thousandths: whole,
  // inside a band, inside a row, nothing of the pixels.
  const int cuts[] = {1000, 731, 250, 3, 0};
  struct Split {
    int threads;
    std::size_t least_band_bytes;
  };
  // The first three splits accept bands of a single byte, so that even tiny pictures can be
  // divided. The last one asks for 200 bytes a band, which the smallest pictures do not have.
  const Split splits[] = {{2, 1}, {3, 1}, {5, 1}, {4, 200}};
  for (const Kind& kind : kKinds)
    for (const Size size : sizes)
      for (const bool top_down : {false, true})
        for (const long long gap : {0LL, 13LL}) {
          const std::string whole = BmpFile(size.w, size.h, kind, top_down, gap);
          // Counts back from the file's end, which holds whatever the headers and gap take up.
          // Rows are padded to four bytes: 37 pixels of 24 bits are 888 bits, rounded up to 28
          // words or 112 bytes, so 19 rows take 2128.
          const std::size_t pixels_at =
              whole.size() - std::size_t((std::size_t(size.w) * std::size_t(kind.bits) + 31) / 32 *
                                         4 * std::size_t(size.h));
          for (const int cut : cuts) {
            // For those 2128 bytes, a cut of 731 keeps 1555: thirteen whole rows and 99 bytes of
            // the fourteenth.
            const std::string file =
                whole.substr(0, pixels_at + (whole.size() - pixels_at) * std::size_t(cut) / 1000);
            // The reference depends on the cut file alone, so one decode serves all the splits.
            const Result expected = OneThread(file);
            for (const Split split : splits) {
              SCOPED_TRACE(std::string(kind.what) + ", " + std::to_string(size.w) + " x " +
                           std::to_string(size.h) + (top_down ? ", top down" : "") + ", gap " +
                           std::to_string(gap) + ", cut at " + std::to_string(cut) + "/1000, " +
                           std::to_string(split.threads) + " threads");
              BandWorkers workers(split.threads, split.least_band_bytes);
              ChoppyReader reader(file);
              ASSERT_EQ(Banded(reader, workers), expected);
              // The same bands again from memory and on the plain row path, so that neither the
              // reader nor the row path may change a pixel.
              MemoryByteReader memory(file);
              ASSERT_EQ(Banded(memory, workers, RowPath::Plain), expected);
            }
          }
        }
}

TEST(BmpBands, AFileThatShrinksAfterItsHeadersShowsTheRowsItStillHolds) {
  const Kind& kind = kKinds[5];  // 24 bits
  for (const bool top_down : {false, true}) {
    const std::string file = BmpFile(200, 90, kind, top_down);
    // The file is 54054 bytes long. The last size, 60, leaves six bytes after the 54 of headers,
    // two pixels of the row stored first: the bottom row, or the top one when top down.
    for (const std::size_t shrunk_to : {file.size() / 3, file.size() / 2 + 101, std::size_t(60)}) {
      SCOPED_TRACE(std::to_string(shrunk_to) + (top_down ? ", top down" : ""));
      BandWorkers workers(4, 1);
      ChoppyReader reader(file, shrunk_to);
      // Read still offers the full length while ReadAt ends at shrunk_to. The result must equal
      // that of a file that was this short from the start, so the bands have to go by what ReadAt
      // finds.
      EXPECT_EQ(Banded(reader, workers), OneThread(file.substr(0, shrunk_to)));
      EXPECT_GT(reader.ReadsAtMade(), 0) << "the rows came from positional reads";
    }
  }
}

// Reads that fail from byte `fail_at` on, as a disk or a network file system
// may; the headers come before it.
class FailingFrom final : public ByteReader {
 public:
  FailingFrom(const std::string& bytes, std::size_t fail_at) : bytes_(bytes), fail_at_(fail_at) {}
  // A read that would cross fail_at is cut short just before it, and the next one throws. The
  // bytes ahead of the failure thus still arrive, as they do through ReadAt.
  std::size_t Read(void* into, std::size_t max_bytes) override {
    if (at_ >= fail_at_) throw RuntimeError("Fichier illisible : photo");
    const std::size_t n = std::min(max_bytes, std::min(fail_at_, bytes_.size()) - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool ReadsAt() const override { return true; }
  std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t max_bytes) override {
    // Throwing first also keeps the subtraction below from wrapping round. The message is the same
    // as in Read, so the two ways of reading can be compared by their error.
    if (offset >= fail_at_) throw RuntimeError("Fichier illisible : photo");
    const std::size_t n =
        std::min(max_bytes, std::min(fail_at_, bytes_.size()) - std::size_t(offset));
    std::memcpy(into, bytes_.data() + offset, n);
    return n;
  }

 private:
  const std::string& bytes_;
  const std::size_t fail_at_;
  std::size_t at_ = 0;
};

TEST(BmpBands, AReadErrorInAnyBandIsTheOneErrorOfTheDecode) {
  const std::string file = BmpFile(300, 200, kKinds[5], false);
  // The same workers go through all the failing decodes, so a band left running or an error kept
  // from one picture would show in the next.
  BandWorkers workers(4, 1);
  // In the first band, the last one, and the last row.
  for (const std::size_t fail_at :
       {std::size_t(20000), file.size() / 4 + 1000, file.size() * 3 / 4 + 10, file.size() - 5}) {
    SCOPED_TRACE(fail_at);
    FailingFrom one_thread(file, fail_at);
    const std::string expected = DecodeWith(one_thread, nullptr, RowPath::Fast).error;
    EXPECT_EQ(expected, "Fichier illisible : photo");
    FailingFrom banded(file, fail_at);
    EXPECT_EQ(DecodeWith(banded, &workers, RowPath::Fast).error, expected);
  }
  // The workers serve the next picture as before.
  MemoryByteReader reader(file);
  EXPECT_EQ(Banded(reader, workers), OneThread(file));
}

TEST(BmpBands, TheDecodeInPartsWritesTheSamePixelsAndNoOther) {
  constexpr std::uint32_t kUntouched = 0x12345678u;
  const int w = 120, h = 80;
  // The whole picture, a block in the middle, two opposite corners, and a single pixel on the last
  // row, as far edges are excluded.
  const std::vector<std::vector<PixelRect>> part_sets = {
      {{0, 0, 120, 80}},
      {{10, 5, 50, 70}},
      {{0, 0, 30, 20}, {90, 60, 120, 80}},
      {{60, 79, 61, 80}},
  };
  for (const Kind& kind : {kKinds[2], kKinds[5], kKinds[7]})
    for (const bool top_down : {false, true}) {
      const std::string whole = BmpFile(w, h, kind, top_down);
      // Even a fifth of the file keeps its headers whole: at 8 bits that is 2135 of 10678 bytes,
      // with 1078 taken by headers and palette.
      for (const std::size_t size : {whole.size(), whole.size() * 2 / 3, whole.size() / 5})
        for (const auto& parts : part_sets) {
          SCOPED_TRACE(std::string(kind.what) + (top_down ? ", top down" : "") + ", " +
                       std::to_string(size) + " bytes, " + std::to_string(parts.size()) +
                       " parts from " + std::to_string(parts[0].x0) + ", " +
                       std::to_string(parts[0].y0));
          const std::string file = whole.substr(0, size);
          // The buffer has room for the whole picture and is filled with a marker first. Parts are
          // written at their own place in it, not packed together, so any stray write shows as a
          // changed marker.
          const auto decode = [&](ByteReader& reader, BandWorkers* workers) {
            std::vector<std::uint32_t> pixels(std::size_t(w * h), kUntouched);
            ByteSource in(reader);
            const BmpHeader header = ReadBmpHeader(in, "x.bmp");
            DecodeBmpParts(in, header, parts, pixels.data(), workers);
            return pixels;
          };
          MemoryByteReader plain(file);
          const std::vector<std::uint32_t> expected = decode(plain, nullptr);
          BandWorkers workers(3, 1);
          ChoppyReader banded(file);
          EXPECT_EQ(decode(banded, &workers), expected);
          // Only the parts' pixels, and they as the whole decode gives them.
          const std::vector<std::uint32_t> all = OneThread(file).pixels;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              bool inside = false;
              for (const PixelRect& part : parts)
                inside = inside || (x >= part.x0 && x < part.x1 && y >= part.y0 && y < part.y1);
              const std::size_t i = std::size_t(y * w + x);
              ASSERT_EQ(expected[i], inside ? all[i] : kUntouched) << "at " << x << ", " << y;
            }
        }
    }
}

// A file opened through the system's reader that another program cuts once
// its headers are read: the bands' reads find the file shorter.
class CutOnFirstReadAt final : public ByteReader {
 public:
  CutOnFirstReadAt(std::unique_ptr<ByteReader> file, std::string path, std::size_t cut_to)
      : file_(std::move(file)), path_(std::move(path)), cut_to_(cut_to) {}
  std::size_t Read(void* into, std::size_t max_bytes) override {
    return file_->Read(into, max_bytes);
  }
  bool ReadsAt() const override { return file_->ReadsAt(); }
  std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t max_bytes) override {
    // Bands may arrive here together. call_once holds the others back until the file has been cut,
    // so no positional read sees it at its old length.
    std::call_once(cut_, [&] { std::filesystem::resize_file(path_, cut_to_); });
    return file_->ReadAt(offset, into, max_bytes);
  }

 private:
  std::unique_ptr<ByteReader> file_;
  const std::string path_;
  const std::size_t cut_to_;
  std::once_flag cut_;
};

TEST(BmpBands, AFileOnDiskCutWhileItsBandsAreReadGivesTheRowsLeft) {
  const test::TempDir folder;
  // Larger than a chunk, so that the headers' first read leaves rows unread.
  const std::string whole = BmpFile(400, 300, kKinds[6], true);
  // Half the file, little more than the headers' first read may take, and the full size, where the
  // resize changes nothing and the whole picture must come out.
  for (const std::size_t cut_to : {whole.size() / 2 + 7, std::size_t(70000), whole.size()}) {
    SCOPED_TRACE(cut_to);
    // Written anew on each pass, because the reader of the pass before has cut it.
    folder.Write("cut.bmp", whole);
    const std::string path = folder.File("cut.bmp");
    CutOnFirstReadAt reader(RealFileOpener().Open(path, "cut.bmp"), path, cut_to);
    // Without positional reads the file would never be cut, and the comparison below would test
    // something else.
    ASSERT_TRUE(reader.ReadsAt());
    BandWorkers workers(4, 1);
    EXPECT_EQ(Banded(reader, workers), OneThread(whole.substr(0, cut_to)));
  }
}

// The decoder the show makes, its files and its bytes decoded in parts,
// against the same kept to one thread.
TEST(BmpBands, TheDecoderGivesTheOneThreadsPicturesFromFilesAndFromItsBytesInParts) {
  const test::TempDir folder;
  // Three threads with bands of any size, against a single thread.
  const auto banded = MakePictureDecoder(RealFileOpener(), nullptr, {3, 1});
  const auto one_thread = MakePictureDecoder(RealFileOpener(), nullptr, {1, 0});
  for (const Kind& kind : {kKinds[5], kKinds[6], kKinds[3]})
    for (const bool top_down : {false, true}) {
      SCOPED_TRACE(std::string(kind.what) + (top_down ? ", top down" : ""));
      const std::string whole = BmpFile(150, 70, kind, top_down);
      const std::string file = folder.Write("p.bmp", whole.substr(0, whole.size() * 4 / 5));
      const test::PixelRows expected = test::RowsOf(*one_thread->Decode(file, "p.bmp"));
      EXPECT_EQ(test::RowsOf(*banded->Decode(file, "p.bmp")), expected);
      const auto bytes = std::make_shared<const std::string>(whole.substr(0, whole.size() * 4 / 5));
      // Whatever size it is told, the callback asks for one block in the middle, so only that is
      // wanted at first. DecodeParts then asks for the whole picture, which overlaps the block
      // already decoded, and Whole must hold before the rows are compared.
      const PicturePtr in_parts = banded->DecodeBytes(bytes, "p.bmp", [](int, int) {
        return std::vector<PixelRect>{{20, 10, 90, 60}};
      });
      in_parts->DecodeParts({{0, 0, 150, 70}});
      ASSERT_TRUE(in_parts->Whole());
      EXPECT_EQ(test::RowsOf(*in_parts), expected);
    }
}

TEST(PosixFileReader, ReadsAtAPositionWithoutMovingItsReads) {
  const test::TempDir folder;
  std::string bytes(10000, '\0');
  // As 31 is odd, 256 bytes in a row are all different, so a read that is off by a few bytes
  // cannot match by chance.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + 7);
  folder.Write("f", bytes);
  const auto reader = RealFileOpener().Open(folder.File("f"), "f");
  ASSERT_TRUE(reader->ReadsAt());
  char first[100];
  ASSERT_EQ(reader->Read(first, sizeof first), sizeof first);
  std::string got(3000, '\0');
  ASSERT_EQ(reader->ReadAt(5000, got.data(), got.size()), got.size());
  EXPECT_EQ(got, bytes.substr(5000, 3000));
  EXPECT_EQ(reader->ReadAt(9990, got.data(), got.size()), 10u) << "up to the end";
  EXPECT_EQ(reader->ReadAt(10000, got.data(), got.size()), 0u) << "at the end";
  // This offset is negative once taken as a signed 64-bit number. It must count as past the end,
  // not as a read error.
  EXPECT_EQ(reader->ReadAt(std::uint64_t(1) << 63, got.data(), got.size()), 0u) << "far past it";
  char next[100];
  ASSERT_EQ(reader->Read(next, sizeof next), sizeof next);
  EXPECT_EQ(std::string(next, sizeof next), bytes.substr(100, 100)) << "Read goes on where it was";
}

TEST(BandWorkers, RunEveryTaskOnceFromSeveralCallersAndPassOnTheFirstError) {
  BandWorkers workers(4, 1);
  // Two callers at once: one has the workers, the other does its bands alone.
  const auto many_runs = [&](int salt) {
    for (int run = 0; run < 200; ++run) {
      const int count = 1 + (run * 7 + salt) % 9;
      std::vector<std::atomic<int>> done(static_cast<std::size_t>(count));
      // Run may return only once all tasks are done: the counters they write to are destroyed at
      // the end of this pass.
      workers.Run(count, [&](int i) { done[std::size_t(i)]++; });
      for (int i = 0; i < count; ++i) ASSERT_EQ(done[std::size_t(i)].load(), 1) << run << ", " << i;
    }
  };
  std::thread other(many_runs, 3);
  many_runs(0);
  other.join();

  for (const int failing : {0, 2, 5}) {
    std::atomic<int> ran{0};
    try {
      // The exception may be thrown on a worker's thread, yet it must reach the caller of Run with
      // its type and message intact.
      workers.Run(6, [&](int i) {
        ++ran;
        if (i == failing) throw RuntimeError("band " + std::to_string(i));
      });
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), "band " + std::to_string(failing));
    }
    // Only the failing task is sure to have run, since the others may be dropped after an error.
    EXPECT_GE(ran.load(), 1);
  }
  EXPECT_EQ(workers.BandsFor(10, 100), 4) << "one per thread at most";
  EXPECT_EQ(workers.BandsFor(10, 3), 3) << "a row per band at least";
  // The arguments are bytes, then rows. 2999 bytes hold two full bands of 1000, and 999 hold none,
  // but there is still one band to do the work.
  EXPECT_EQ(BandWorkers(4, 1000).BandsFor(2999, 100), 2) << "bands of the least size or more";
  EXPECT_EQ(BandWorkers(4, 1000).BandsFor(999, 100), 1);
}

}  // namespace
}  // namespace lumivel::decode
