#include "platform/qt/decode/qt_picture_decoder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/errors.h"
#include "platform/posix/file_descriptor.h"

namespace lumivel {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
// Qt refuses by default to allocate more than 128 MB for one image; the largest
// picture we accept needs four bytes for each of its pixels.
constexpr int kAllocationLimitMb = int(kMaxPicturePixels * 4 / (1024 * 1024));

[[noreturn]] void Fail(const char* what, const std::string& shown_name) {
  throw RuntimeError(std::string(what) + " : " + shown_name);
}

// Only regular files: a folder or a device named x.jpg is no picture.
posix::FileDescriptor OpenPictureFile(const std::string& host_path, const std::string& shown_name) {
  posix::OpenedFile file = posix::OpenRegularFile(host_path);
  if (file.failure == posix::OpenFailure::NotFound) Fail("Fichier introuvable", shown_name);
  if (file.failure != posix::OpenFailure::None) Fail("Fichier illisible", shown_name);
  return std::move(file.fd);
}

bool OverLimits(long long width, long long height) {
  return width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels;
}

// Qt will not read the header of a BMP over 16384 x 16384 pixels and does not
// say why; the file's own header tells whether size was the reason.
bool BmpHeaderOverLimits(const QByteArray& head) {
  if (head.size() < 26 || !head.startsWith("BM")) return false;
  auto at = [&](int i) { return std::uint32_t(std::uint8_t(head[i])); };
  auto u16 = [&](int i) { return at(i) | at(i + 1) << 8; };
  auto i32 = [&](int i) { return std::int32_t(u16(i) | u16(i + 2) << 16); };
  if (i32(14) == 12) return OverLimits(u16(18), u16(20));
  const long long width = i32(18);
  const long long height = i32(22);
  return OverLimits(width < 0 ? -width : width, height < 0 ? -height : height);
}

void MakeOpaque(std::vector<std::uint32_t>& pixels) {
  for (std::uint32_t& p : pixels) p |= kOpaque;
}

// The pixels of an image Qt decoded into memory of its own, as 0xFFRRGGBB.
bool ConvertInto(const QImage& image, std::vector<std::uint32_t>& pixels) {
  const int w = image.width();
  const int h = image.height();
  std::uint32_t* out = pixels.data();
  auto with_table = [&](auto index_of) {
    std::uint32_t table[256];
    const QList<QRgb> colours = image.colorTable();
    for (int i = 0; i < 256; ++i) table[i] = i < colours.size() ? colours[i] | kOpaque : kOpaque;
    for (int y = 0; y < h; ++y) {
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < w; ++x) *out++ = table[index_of(row, x)];
    }
  };
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) *out++ = row[x] | kOpaque;
      }
      return true;
    case QImage::Format_Grayscale8:
      for (int y = 0; y < h; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < w; ++x) *out++ = kOpaque | std::uint32_t(row[x]) * 0x010101u;
      }
      return true;
    case QImage::Format_Indexed8:
      with_table([](const uchar* row, int x) { return row[x]; });
      return true;
    case QImage::Format_Mono:
      with_table([](const uchar* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; });
      return true;
    case QImage::Format_MonoLSB:
      with_table([](const uchar* row, int x) { return (row[x >> 3] >> (x & 7)) & 1; });
      return true;
    default: {
      const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
      if (rgb.isNull()) return false;
      return ConvertInto(rgb, pixels);
    }
  }
}

class QtPictureDecoder final : public PictureDecoder {
 public:
  explicit QtPictureDecoder(std::shared_ptr<PixelPool> pool) : pool_(std::move(pool)) {
    // Qt's limit is one setting for the whole process: set it once, before any
    // decoder can be in use on another thread.
    static const bool raised = [] {
      const int limit = QImageReader::allocationLimit();
      if (limit != 0 && limit < kAllocationLimitMb)
        QImageReader::setAllocationLimit(kAllocationLimitMb);
      return true;
    }();
    (void)raised;
  }

  PicturePtr Decode(const std::string& host_path, const std::string& shown_name) override {
    const posix::FileDescriptor fd = OpenPictureFile(host_path, shown_name);
    QFile file;
    if (!file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
      Fail("Fichier illisible", shown_name);

    const QByteArray head = file.peek(26);

    // The content decides, not the name: a BMP called .jpg is still a picture.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // Pixels are shown as stored: an orientation tag does not turn the picture.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "jpeg") Fail("Image incorrecte", shown_name);

    // From the header alone, before any pixel exists.
    QSize size = reader.size();
    if (format == "bmp") {
      // A BMP stored top row first has a negative height in its header, and in Qt's size.
      if (size.height() < 0 && size.height() != INT_MIN) size.setHeight(-size.height());
      if (!size.isValid() && BmpHeaderOverLimits(head)) Fail("Image trop grande", shown_name);
    }
    if (!size.isValid() || size.isEmpty()) Fail("Image incorrecte", shown_name);
    const int w = size.width();
    const int h = size.height();
    if (OverLimits(w, h)) Fail("Image trop grande", shown_name);

    // The picture's own pixels. Where Qt decodes to 32 bits it decodes straight
    // into them; rows a truncated file leaves unread stay black.
    std::vector<std::uint32_t> pixels;
    QImage image;
    try {
      const std::size_t count = std::size_t(w) * std::size_t(h);
      if (pool_) {
        pixels = pool_->Take(count, kOpaque);
      } else {
        pixels.assign(count, kOpaque);
      }
      const QImage::Format announced = reader.imageFormat();
      if (announced == QImage::Format_RGB32 || announced == QImage::Format_ARGB32) {
        image = QImage(reinterpret_cast<uchar*>(pixels.data()), w, h, qsizetype(w) * 4, announced);
      } else if (announced == QImage::Format_Indexed8 || announced == QImage::Format_Mono ||
                 announced == QImage::Format_MonoLSB || announced == QImage::Format_Grayscale8) {
        // Same reason: unread rows get colour 0, not what the memory held before.
        image = QImage(w, h, announced);
        if (!image.isNull()) image.fill(0);
      }
    } catch (const std::bad_alloc&) {
      Fail("Mémoire insuffisante pour l'image", shown_name);
    }

    if (!reader.read(&image) || image.size() != size) Fail("Image incorrecte", shown_name);
    if (image.constBits() == reinterpret_cast<const uchar*>(pixels.data())) {
      if (image.format() != QImage::Format_RGB32) MakeOpaque(pixels);
    } else if (!ConvertInto(image, pixels)) {
      Fail("Image incorrecte", shown_name);
    }
    image = QImage();
    return Picture::FromPixels(w, h, std::move(pixels), pool_);
  }

 private:
  const std::shared_ptr<PixelPool> pool_;
};

}  // namespace

std::unique_ptr<PictureDecoder> MakeQtPictureDecoder() {
  return MakeQtPictureDecoder(std::make_shared<PixelPool>());
}

std::unique_ptr<PictureDecoder> MakeQtPictureDecoder(std::shared_ptr<PixelPool> pool) {
  // Qt takes the first thread that touches it for its main thread. Pictures
  // may be decoded on a worker before the application object exists, so
  // touch it here, on the thread that will make that object.
  QThread::currentThread();
  return std::make_unique<QtPictureDecoder>(std::move(pool));
}

}  // namespace lumivel
