#pragma once
// Picture files written byte by byte, so that a test knows every pixel of
// them, besides the shared writers; and the decoder the program uses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picture_file.h"
#include "tests/support/file_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::test {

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
