/*
 * Turns the bytes of a BMP or a JPEG into a Picture, choosing the reader by the leading bytes. A
 * whole decode gives its finished pixels to Picture::FromPixels. A decode in parts fills only the
 * rectangles asked for and gives Picture::FromParts a PartDecoder that shares the bytes, so the
 * rest can be decoded after the call has returned. A failed allocation while decoding becomes an
 * error that carries the shown name.
 */
#include "platform/decode/picture_decoder.h"

#include <algorithm>
#include <new>
#include <thread>

#include "platform/decode/bmp_reader.h"
#include "platform/decode/decode_support.h"
#include "platform/decode/jpeg_reader.h"

namespace lumivel {

namespace {

using decode::Fail;

// The content decides, not the name: a BMP called .jpg is still a picture.
PictureFormat FormatOf(decode::ByteSource& bytes, const std::string& shown_name) {
  // Fewer than three bytes may come back, so each test checks the count before it looks at the
  // bytes.
  const std::size_t n = bytes.Want(3);
  const unsigned char* p = bytes.Data();
  if (n >= 2 && p[0] == 'B' && p[1] == 'M') return PictureFormat::Bmp;
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return PictureFormat::Jpeg;
  Fail(decode::kNotAPicture, shown_name);
}

// The later parts of a JPEG, each a pass of its own over the kept bytes.
class JpegParts final : public PartDecoder {
 public:
  JpegParts(std::shared_ptr<const std::string> bytes, std::string shown_name)
      : bytes_(std::move(bytes)), shown_name_(std::move(shown_name)) {}

  // Each call reads the headers again with a new JpegReader, because a reader gives its pixels
  // only once. The reader keeps a reference to the name, which as a member outlives it.
  void Decode(const std::vector<PixelRect>& parts, std::uint32_t* pixels) override {
    try {
      MemoryByteReader in(*bytes_);
      decode::ByteSource source(in);
      decode::JpegReader jpeg(source, shown_name_);
      jpeg.DecodeParts(parts, pixels);
    } catch (const std::bad_alloc&) {
      Fail(decode::kNoMemory, shown_name_);
    }
  }

 private:
  // Shared ownership keeps the file's bytes in memory for as long as later parts may be asked for,
  // even when the caller has let go of them.
  const std::shared_ptr<const std::string> bytes_;
  const std::string shown_name_;
};

// The same for the plain rows of a BMP.
class BmpParts final : public PartDecoder {
 public:
  BmpParts(std::shared_ptr<const std::string> bytes, std::string shown_name,
           std::shared_ptr<decode::BandWorkers> workers)
      : bytes_(std::move(bytes)),
        shown_name_(std::move(shown_name)),
        workers_(std::move(workers)) {}

  // Reads the header again from the start of the bytes, so nothing about the picture has to be
  // kept between calls. Without workers the null pointer is passed on.
  void Decode(const std::vector<PixelRect>& parts, std::uint32_t* pixels) override {
    try {
      MemoryByteReader in(*bytes_);
      decode::ByteSource source(in);
      const decode::BmpHeader header = decode::ReadBmpHeader(source, shown_name_);
      decode::DecodeBmpParts(source, header, parts, pixels, workers_.get());
    } catch (const std::bad_alloc&) {
      Fail(decode::kNoMemory, shown_name_);
    }
  }

 private:
  const std::shared_ptr<const std::string> bytes_;
  const std::string shown_name_;
  const std::shared_ptr<decode::BandWorkers> workers_;
};

// Gives null for no pool and for a pool that no shared_ptr holds; weak_from_this().lock() does so
// without throwing, where shared_from_this() would throw.
std::shared_ptr<PixelPool> OwnerOf(PixelPool* pool) {
  return pool ? pool->weak_from_this().lock() : nullptr;
}

// One part alone must cover the picture. A left half and a right half together do not count, and
// the picture then still goes the way of parts, with both halves decoded first.
bool CoversAll(const std::vector<PixelRect>& parts, int w, int h) {
  for (const PixelRect& part : parts)
    if (part.Intersect({0, 0, w, h}) == PixelRect{0, 0, w, h}) return true;
  return false;
}

class FilePictureDecoder final : public PictureDecoder {
 public:
  // One thread needs no workers, so the pointer stays null and the rows are read on the caller's
  // thread. A least band size of 0 stands for kLeastBandBytes.
  FilePictureDecoder(const FileOpener& files, std::shared_ptr<PixelPool> pool,
                     const BandSplit& split)
      : files_(files),
        pool_(std::move(pool)),
        workers_(split.threads > 1 ? std::make_shared<decode::BandWorkers>(
                                         split.threads, split.least_band_bytes
                                                            ? split.least_band_bytes
                                                            : decode::BandWorkers::kLeastBandBytes)
                                   : nullptr) {}

  // The opened file is held here until DecodePicture has returned, since the pixels are read from
  // it during that call.
  PicturePtr Decode(const std::string& host_path, const std::string& shown_name) override {
    const std::unique_ptr<ByteReader> file = files_.Open(host_path, shown_name);
    return DecodePicture(*file, shown_name, pool_.get(), workers_.get());
  }
  PicturePtr DecodeBytes(std::shared_ptr<const std::string> bytes, const std::string& shown_name,
                         const FirstParts& first) override {
    return DecodePictureInParts(std::move(bytes), shown_name, pool_.get(), first, workers_);
  }

 private:
  const FileOpener& files_;
  const std::shared_ptr<PixelPool> pool_;
  // Shared with the pictures decoded in parts, which may outlive the decoder.
  const std::shared_ptr<decode::BandWorkers> workers_;
};

}  // namespace

// Making the JpegReader reads the headers only, and its Width and Height are already the upright
// ones. No pixel memory is taken on either path.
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

// The format is settled before a reader is made, and both readers leave their result in the same
// DecodedPixels, so the Picture is built in one place. The pool's owner goes with the pixels.
PicturePtr DecodePicture(ByteReader& in, const std::string& shown_name, PixelPool* pool,
                         decode::BandWorkers* workers) {
  try {
    decode::ByteSource bytes(in);
    decode::DecodedPixels decoded;
    if (FormatOf(bytes, shown_name) == PictureFormat::Bmp) {
      const decode::BmpHeader header = decode::ReadBmpHeader(bytes, shown_name);
      decoded = decode::DecodeBmp(bytes, header, pool, shown_name, decode::RowPath::Fast, workers);
    } else {
      decode::JpegReader jpeg(bytes, shown_name);
      decoded = jpeg.Decode(pool);
    }
    return Picture::FromPixels(decoded.width, decoded.height, std::move(decoded.pixels),
                               OwnerOf(pool));
  } catch (const std::bad_alloc&) {
    Fail(decode::kNoMemory, shown_name);
  }
}

namespace {

// The BMP half of DecodePictureInParts, with `source` at the point where the format has been
// recognised. `bytes` is handed to the BmpParts only after the first parts have been read from
// `source`.
PicturePtr BmpInParts(std::shared_ptr<const std::string> bytes, decode::ByteSource& source,
                      const std::string& shown_name, PixelPool* pool,
                      const PictureDecoder::FirstParts& first,
                      std::shared_ptr<decode::BandWorkers> workers) {
  const decode::BmpHeader header = decode::ReadBmpHeader(source, shown_name);
  const int w = header.width, h = header.height;
  std::vector<PixelRect> parts = first(w, h);
  // The caller's rectangles may reach past the edges; cut to the picture, they cannot lead to a
  // write outside the pixel memory.
  for (PixelRect& part : parts) part = part.Intersect({0, 0, w, h});
  if (!decode::DecodesInParts(header) || CoversAll(parts, w, h)) {
    decode::DecodedPixels decoded =
        decode::DecodeBmp(source, header, pool, shown_name, decode::RowPath::Fast, workers.get());
    return Picture::FromPixels(w, h, std::move(decoded.pixels), OwnerOf(pool));
  }
  // The sides are widened before they are multiplied: 50000 x 50000 is 2500000000, more than a
  // 32-bit int holds.
  Picture::PartMemory memory = Picture::TakePartMemory(std::size_t(w) * std::size_t(h), pool);
  decode::DecodeBmpParts(source, header, parts, memory.Data(), workers.get());
  return Picture::FromParts(
      w, h, std::move(memory), OwnerOf(pool),
      std::make_unique<BmpParts>(std::move(bytes), shown_name, std::move(workers)), parts);
}

}  // namespace

// Reads the headers, asks `first` for its parts with the upright size, and only then chooses
// between a whole decode and one in parts. Either way the choice comes before any pixel is
// decoded.
PicturePtr DecodePictureInParts(std::shared_ptr<const std::string> bytes,
                                const std::string& shown_name, PixelPool* pool,
                                const PictureDecoder::FirstParts& first,
                                std::shared_ptr<decode::BandWorkers> workers) {
  try {
    MemoryByteReader in(*bytes);
    // An empty `first` means no parts are wanted: the picture is decoded whole and does not keep
    // the bytes.
    if (!first) return DecodePicture(in, shown_name, pool, workers.get());
    decode::ByteSource source(in);
    if (FormatOf(source, shown_name) == PictureFormat::Bmp)
      return BmpInParts(std::move(bytes), source, shown_name, pool, first, std::move(workers));
    decode::JpegReader jpeg(source, shown_name);
    const int w = jpeg.Width();
    const int h = jpeg.Height();
    std::vector<PixelRect> parts = first(w, h);
    for (PixelRect& part : parts) part = part.Intersect({0, 0, w, h});
    // Decode and DecodeParts exclude each other on one JpegReader, and each may run only once, so
    // the choice is final here.
    if (!jpeg.DecodesInParts() || CoversAll(parts, w, h)) {
      decode::DecodedPixels decoded = jpeg.Decode(pool);
      return Picture::FromPixels(w, h, std::move(decoded.pixels), OwnerOf(pool));
    }
    // Only the first parts are filled below. The same clipped list goes to FromParts, which thus
    // learns which pixels are there already.
    Picture::PartMemory memory = Picture::TakePartMemory(std::size_t(w) * std::size_t(h), pool);
    jpeg.DecodeParts(parts, memory.Data());
    return Picture::FromParts(w, h, std::move(memory), OwnerOf(pool),
                              std::make_unique<JpegParts>(std::move(bytes), shown_name), parts);
  } catch (const std::bad_alloc&) {
    Fail(decode::kNoMemory, shown_name);
  }
}

// hardware_concurrency() may return 0 when the number is unknown, which becomes 1 thread; 16
// becomes 4.
int DefaultBandThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files,
                                                   std::shared_ptr<PixelPool> pool,
                                                   const BandSplit& split) {
  return std::make_unique<FilePictureDecoder>(files, std::move(pool), split);
}

std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files,
                                                   std::shared_ptr<PixelPool> pool) {
  // The 0 leaves the least band size to the FilePictureDecoder constructor.
  return MakePictureDecoder(files, std::move(pool), {DefaultBandThreads(), 0});
}

std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files) {
  // The pool is made by make_shared so that OwnerOf finds an owner for it.
  return MakePictureDecoder(files, std::make_shared<PixelPool>());
}

}  // namespace lumivel
