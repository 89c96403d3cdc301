#pragma once
// The program's own picture decoder: BMP and JPEG, told apart by their
// content, whatever the file is called.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/files/byte_reader.h"
#include "platform/files/file_opener.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/pixel_pool.h"

namespace lumivel {

namespace decode {
class BandWorkers;
}

enum class PictureFormat { Bmp, Jpeg };

struct PictureHeader {
  PictureFormat format;
  int width;  // as shown: a JPEG's Exif orientation may swap the stored sides
  int height;
};

// What the headers say, with the errors DecodePicture gives from them; reads
// only the headers.
PictureHeader ReadPictureHeader(ByteReader& in, const std::string& shown_name);

// The picture in `in`. Bytes that are no picture give "Image incorrecte :
// <shown_name>", one over the size limits "Image trop grande : <shown_name>"
// before any pixel memory is taken, and a failed allocation "Mémoire
// insuffisante pour l'image : <shown_name>". Pixel memory comes from `pool`
// when there is one, and goes back to it with the picture when the pool is
// held by a shared_ptr. With `workers`, a large BMP's rows are read in bands
// on their threads at once (from a reader that reads at positions).
PicturePtr DecodePicture(ByteReader& in, const std::string& shown_name, PixelPool* pool,
                         decode::BandWorkers* workers = nullptr);
// The same from bytes in memory, with only `first` decoded before it returns
// and the rest left to Picture::DecodeParts, which decodes it from `bytes`.
// A run-length coded BMP, a progressive JPEG, or parts that cover the whole
// picture, are decoded whole at once.
PicturePtr DecodePictureInParts(std::shared_ptr<const std::string> bytes,
                                const std::string& shown_name, PixelPool* pool,
                                const PictureDecoder::FirstParts& first,
                                std::shared_ptr<decode::BandWorkers> workers = nullptr);

// A PictureDecoder that reads the host files `files` opens, with their errors;
// `files` must outlive it.
std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files,
                                                   std::shared_ptr<PixelPool> pool);
// With a pool of its own.
std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files);

// How a decoder splits a large BMP's rows: between `threads` threads at most,
// the caller's among them (1: the caller's alone), bands of least_band_bytes
// of the file or more (0: the decoder's own least size). Without it,
// DefaultBandThreads() and that least size.
struct BandSplit {
  int threads = 1;
  std::size_t least_band_bytes = 0;
};
int DefaultBandThreads();
std::unique_ptr<PictureDecoder> MakePictureDecoder(const FileOpener& files,
                                                   std::shared_ptr<PixelPool> pool,
                                                   const BandSplit& split);

}  // namespace lumivel
