#include "platform/decode/picture_decoder.h"

#include <new>

#include "platform/decode/bmp_reader.h"
#include "platform/decode/decode_support.h"
#include "platform/decode/jpeg_reader.h"

namespace lumivel {

namespace {

using decode::Fail;

// The content decides, not the name: a BMP called .jpg is still a picture.
PictureFormat FormatOf(decode::ByteSource& bytes, const std::string& shown_name) {
  const std::size_t n = bytes.Want(3);
  const unsigned char* p = bytes.Data();
  if (n >= 2 && p[0] == 'B' && p[1] == 'M') return PictureFormat::Bmp;
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return PictureFormat::Jpeg;
  Fail(decode::kNotAPicture, shown_name);
}

class FilePictureDecoder final : public PictureDecoder {
 public:
  FilePictureDecoder(const FileOpener& files, std::shared_ptr<PixelPool> pool)
      : files_(files), pool_(std::move(pool)) {}

  PicturePtr Decode(const std::string& host_path, const std::string& shown_name) override {
    const std::unique_ptr<ByteReader> file = files_.Open(host_path, shown_name);
    return DecodePicture(*file, shown_name, pool_.get());
  }

 private:
  const FileOpener& files_;
  const std::shared_ptr<PixelPool> pool_;
};

}  // namespace

PictureHeader ReadPictureHeader(ByteReader& in, const std::string& shown_name) {
  try {
    decode::ByteSource bytes(in);
    if (FormatOf(bytes, shown_name) == PictureFormat::Bmp) {
      const decode::BmpHeader header = decode::ReadBmpHeader(bytes, shown_name);
      return {PictureFormat::Bmp, header.width, header.height};
    }
    const decode::JpegReader jpeg(bytes, shown_name);
    return {PictureFormat::Jpeg, jpeg.Width(), jpeg.Height()};
  } catch (const std::bad_alloc&) {
    Fail(decode::kNoMemory, shown_name);
  }
}

PicturePtr DecodePicture(ByteReader& in, const std::string& shown_name, PixelPool* pool) {
  try {
    decode::ByteSource bytes(in);
    decode::DecodedPixels decoded;
    if (FormatOf(bytes, shown_name) == PictureFormat::Bmp) {
      const decode::BmpHeader header = decode::ReadBmpHeader(bytes, shown_name);
      decoded = decode::DecodeBmp(bytes, header, pool, shown_name);
    } else {
      decode::JpegReader jpeg(bytes, shown_name);
      decoded = jpeg.Decode(pool);
    }
    std::shared_ptr<PixelPool> owner = pool ? pool->weak_from_this().lock() : nullptr;
    return Picture::FromPixels(decoded.width, decoded.height, std::move(decoded.pixels),
                               std::move(owner));
  } catch (const std::bad_alloc&) {
    Fail(decode::kNoMemory, shown_name);
  }
}

std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files,
                                                   std::shared_ptr<PixelPool> pool) {
  return std::make_unique<FilePictureDecoder>(files, std::move(pool));
}

std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files) {
  return MakePictureDecoder(files, std::make_shared<PixelPool>());
}

}  // namespace lumivel
