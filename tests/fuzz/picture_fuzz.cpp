// Any bytes as a picture file: LoadPictureFile gives a picture within the size
// limits, every pixel opaque, or a run-time error; never a crash, a leak, a
// hang, or memory taken for a size the checks should have refused.

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/picture_file.h"
#include "platform/posix/posix_system.h"
#include "platform/qt/decode/qt_picture_decoder.h"
#include "tests/fuzz/fuzz_fixture.h"

namespace lumivel::fuzz {
namespace {

// A picture within the limits may rightly take over 1 GB (its pixels, and a
// progressive JPEG's coefficients besides), and a few hundred bytes of JPEG or
// RLE can claim that size. The run's memory bound is for pictures the checks
// must refuse; large valid ones are left to the benchmarks. 8 megapixels take
// about 100 MB beyond the fuzzer's own memory.
constexpr long long kLargestTried = 8LL * 1024 * 1024;

bool ValidButLarge(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize claimed = reader.size();
  const long long w = claimed.width() < 0 ? -(long long)claimed.width() : claimed.width();
  const long long h = claimed.height() < 0 ? -(long long)claimed.height() : claimed.height();
  return w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels &&
         w * h > kLargestTried;
}

struct Setup {
  std::string file = ScratchFolder() + "/picture.jpg";
  FileSystem files{DriveTable{{{'C', ScratchFolder()}}}, posix::System()};
  std::unique_ptr<PictureDecoder> decoder = MakeQtPictureDecoder();
};

}  // namespace
}  // namespace lumivel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Qt's complaints about every broken file would cost more than decoding it.
  QLoggingCategory::setFilterRules("qt.gui.imageio*=false");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivel;
  using namespace lumivel::fuzz;
  static Setup setup;
  if (ValidButLarge(data, size)) return -1;
  WriteFile(setup.file, data, size);

  PicturePtr picture;
  try {
    picture = LoadPictureFile(setup.files, *setup.decoder, "C:\\picture.jpg");
  } catch (const RuntimeError&) {
    return 0;
  }
  if (!picture) Finding("no picture and no error");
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
