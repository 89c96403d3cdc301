// Any bytes as a picture file: LoadPictureFile gives a picture within the size
// limits, every pixel opaque, or a run-time error; never a crash, a leak, a
// hang, or memory taken for a size the checks should have refused. The same
// bytes handed over in short, uneven reads give the same outcome, and so do
// they decoded in parts from memory: a part first, then the rest. The file and
// the parts are read with BMP rows in bands on several threads, however small
// the picture, the short reads on one thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/byte_reader.h"
#include "platform/decode/decode_support.h"
#include "platform/decode/picture_decoder.h"
#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/pictures/picture_file.h"
#include "platform/posix/posix_system.h"
#include "tests/fuzz/fuzz_fixture.h"

namespace lumivel::fuzz {
namespace {

// A picture within the limits may rightly take over 1 GB (its pixels, and a
// progressive JPEG's coefficients besides), and a few hundred bytes of JPEG or
// RLE can claim that size. The run's memory bound is for pictures the checks
// must refuse; large valid ones are left to the benchmarks. 8 megapixels take
// about 100 MB beyond the fuzzer's own memory.
constexpr long long kLargestTried = 8LL * 1024 * 1024;

// The size the headers claim, as the decoder reads it.
bool ValidButLarge(const std::uint8_t* data, std::size_t size) {
  MemoryByteReader in(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const PictureHeader header = ReadPictureHeader(in, "picture.jpg");
    return (long long)header.width * header.height > kLargestTried;
  } catch (const RuntimeError&) {
    return false;
  }
}

// Reads of 1 to 61 bytes, as a pipe or a network file system may give them.
class TrickleReader final : public ByteReader {
 public:
  TrickleReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t Read(void* into, std::size_t max_bytes) override {
    step_ = step_ * 7 % 61 + 1;
    const std::size_t n = std::min({max_bytes, size_ - at_, step_});
    if (n != 0) std::memcpy(into, data_ + at_, n);
    at_ += n;
    return n;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::size_t step_ = 1;
};

// The picture, or the error's text.
struct Outcome {
  PicturePtr picture;
  std::string error;
};

bool SamePixels(const Picture& a, const Picture& b) {
  if (a.WidthPixels() != b.WidthPixels() || a.HeightPixels() != b.HeightPixels()) return false;
  for (int y = 0; y < a.HeightPixels(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), std::size_t(a.WidthPixels()) * 4) != 0) return false;
  return true;
}

// The first part from the picture's size and the input's last byte: any
// corner or middle, of any size.
std::vector<PixelRect> FirstPart(int w, int h, std::uint8_t knob) {
  const int x0 = w * (knob & 3) / 4, y0 = h * ((knob >> 2) & 3) / 4;
  const int x1 = x0 + 1 + w * ((knob >> 4) & 3) / 3, y1 = y0 + 1 + h * (knob >> 6) / 3;
  return {{x0, y0, x1, y1}};
}

// Bands of a byte or more: every plain BMP of a few rows is split.
constexpr BandSplit kBands{3, 1};

Outcome InParts(const std::uint8_t* data, std::size_t size) {
  static const auto workers =
      std::make_shared<decode::BandWorkers>(kBands.threads, kBands.least_band_bytes);
  Outcome o;
  const auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  const std::uint8_t knob = size ? data[size - 1] : 0;
  try {
    o.picture = DecodePictureInParts(
        bytes, "C:\\picture.jpg", nullptr, [&](int w, int h) { return FirstPart(w, h, knob); },
        workers);
    o.picture->DecodeParts({{0, 0, o.picture->WidthPixels(), o.picture->HeightPixels()}});
    if (!o.picture->Whole()) Finding("decoded all its parts, not whole");
  } catch (const RuntimeError& e) {
    o.error = e.what();
  }
  return o;
}

struct Setup {
  std::string file = ScratchFolder() + "/picture.jpg";
  FileSystem files{DriveTable{{{'C', ScratchFolder()}}}, posix::System()};
  std::unique_ptr<PictureDecoder> decoder =
      MakePictureDecoder(posix::Opener(), std::make_shared<PixelPool>(), kBands);
};

}  // namespace
}  // namespace lumivel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivel;
  using namespace lumivel::fuzz;
  static Setup setup;
  if (ValidButLarge(data, size)) return -1;
  WriteFile(setup.file, data, size);

  Outcome from_file, trickled;
  try {
    from_file.picture = LoadPictureFile(setup.files, *setup.decoder, "C:\\picture.jpg");
  } catch (const RuntimeError& e) {
    from_file.error = e.what();
  }
  try {
    TrickleReader in(data, size);
    trickled.picture = DecodePicture(in, "C:\\picture.jpg", nullptr);
  } catch (const RuntimeError& e) {
    trickled.error = e.what();
  }
  if (from_file.error != trickled.error)
    Finding("read whole: " + Quoted(from_file.error) +
            ", read in short pieces: " + Quoted(trickled.error));
  const Outcome in_parts = InParts(data, size);
  if (from_file.error != in_parts.error)
    Finding("read whole: " + Quoted(from_file.error) +
            ", decoded in parts: " + Quoted(in_parts.error));
  if (!from_file.error.empty()) return 0;

  const PicturePtr& picture = from_file.picture;
  if (!picture || !trickled.picture) Finding("no picture and no error");
  if (!SamePixels(*picture, *trickled.picture)) Finding("other pixels when read in short pieces");
  if (!in_parts.picture || !SamePixels(*picture, *in_parts.picture))
    Finding("other pixels when decoded in parts");
  const long long w = picture->WidthPixels();
  const long long h = picture->HeightPixels();
  if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    Finding("a picture of " + std::to_string(w) + " x " + std::to_string(h));
  if (picture->IsSolid()) Finding("a decoded picture without pixels");
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = picture->Row(y);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) != 0xFF) Finding("a pixel that is not opaque");
    }
  }
  return 0;
}
