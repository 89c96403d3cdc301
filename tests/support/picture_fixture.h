#pragma once
// Picture files written byte by byte, so that a test knows every pixel of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/picture.h"
#include "platform/picture_file.h"
#include "tests/support/file_fixture.h"

namespace lumivel::test {

using PixelRows = std::vector<std::vector<std::uint32_t>>;  // top row first

struct BmpSpec {
  int width = 0;
  int height = 0;  // as shown; top_down stores it negative
  int bits = 24;
  int compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  bool top_down = false;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  // Bit fields: red, green, blue and alpha masks, written in a version 5 header
  // unless header_size says otherwise.
  std::vector<std::uint32_t> masks;
  std::string data;  // the pixel bytes as stored
  // 0: 40 bytes, or 124 with masks. 12 is the old header (16-bit sizes, 3-byte
  // colours), 64 the second one of its kind; below 108 the masks follow it.
  int header_size = 0;
  long long colours_used = -1;  // as written; -1: the palette's size
  long long offset = -1;        // of the pixels; -1: right after the headers
  int planes = 1;
};

std::string MakeBmp(const BmpSpec& layout);

// Rows of values (palette indexes, 16-bit words, 0xRRGGBB or 0xAARRGGBB) packed
// as a BMP stores them: bottom row first unless top_down, each row padded to 4 bytes.
std::string PackBmpRows(const PixelRows& rows, int bits, bool top_down = false);

// A baseline JPEG whose 8x8 blocks are flat: only their DC coefficient is coded,
// so a decoder gives back every level exactly.
struct FlatJpeg {
  int width = 8;  // what the frame header claims
  int height = 8;
  int components = 1;  // 1 grey, 3 YCbCr, 4 CMYK (stored inverted, as with an Adobe marker)
  bool adobe_marker = false;
  // The Adobe marker's colour transform: 0 none (3 components are then RGB,
  // 4 CMYK), 1 YCbCr, 2 YCCK.
  int adobe_transform = 0;
  // Levels of each block, blocks in raster order, one level per component; the
  // last entry holds for the blocks after it.
  std::vector<std::vector<int>> levels = {{128}};
  // Only this many blocks are coded and the end marker is left out, as in a
  // truncated file; -1 codes them all.
  long long coded_blocks = -1;
  bool headers_only = false;  // stop after the scan header
  // A progressive frame: a DC scan, then a scan of the other coefficients of
  // each component (a cut file has only its DC scan).
  bool progressive = false;
};

std::string MakeFlatJpeg(const FlatJpeg& layout);

// A JPEG written by libjpeg's compressor, as cameras and editors write them.
struct JpegEncoding {
  enum class Model { YCbCr, Grey, Rgb, Cmyk, Ycck };
  Model model = Model::YCbCr;
  int quality = 95;
  bool progressive = false;
  bool arithmetic = false;
  int luma_h = 2;  // sampling of the first component: 2 x 2 is 4:2:0, 1 x 1 is 4:4:4
  int luma_v = 2;
  int restart_rows = 0;
};

// `pixels` (top row first): 0xRRGGBB; the low byte of each for Grey; for Cmyk
// and Ycck the bytes C, M, Y, K from the top one down, stored inverted as
// Adobe software does (255 is no ink).
std::string EncodeJpeg(const std::uint32_t* pixels, int width, int height, const JpegEncoding& how);
std::string EncodeJpeg(const PixelRows& rows, const JpegEncoding& how);

// The APP1 marker of an Exif block whose first directory holds only an
// orientation tag of `value`, in big-endian or little-endian order.
std::string ExifMarker(int value, bool big_endian = true);
// `jpeg` with `marker` right after its start-of-image marker.
std::string WithMarker(const std::string& jpeg, const std::string& marker);

// A valid PNG file of one colour (0xRRGGBB), stored without compression.
std::string MakePng(int width, int height, std::uint32_t rgb);

// Peak resident memory of the process in bytes, and a fresh start for it (the
// peak is reset to the current size where the system allows it).
long long PeakResidentBytes();
long long ResidentBytes();
void ResetPeakResident();

// A drive C: in a temporary folder, and the decoder the program uses.
class PictureFolder {
 public:
  PictureFolder();
  // Writes the bytes to C:\photos\<name>, and returns that path.
  std::string Put(const std::string& name, const std::string& bytes) const;
  std::string HostPath(const std::string& name) const { return dir_.File("photos/" + name); }
  PicturePtr Load(const std::string& windows_path) const;
  // Writes the bytes and loads them back.
  PicturePtr PutAndLoad(const std::string& name, const std::string& bytes) const {
    return Load(Put(name, bytes));
  }
  PictureDecoder& Decoder() const { return *decoder_; }

 private:
  TempDir dir_;
  FileSystem files_;
  std::unique_ptr<PictureDecoder> decoder_;
};

PixelRows RowsOf(const Picture& picture);

}  // namespace lumivel::test
