#include "tests/support/picture_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/posix/posix_system.h"
#include "platform/qt/decode/qt_picture_decoder.h"

namespace lumivel::test {

namespace {

void Put16(std::string& s, std::uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

void Put16BigEndian(std::string& s, int v) {
  s += char((v >> 8) & 0xFF);
  s += char(v & 0xFF);
}

class BitWriter {
 public:
  void Put(std::uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = (byte_ << 1) | ((bits >> i) & 1);
      if (++filled_ == 8) Flush();
    }
  }
  std::string Finish() {
    while (filled_ != 0) Put(1, 1);
    return out_;
  }

 private:
  void Flush() {
    out_ += char(byte_);
    if (byte_ == 0xFF) out_ += '\0';  // byte stuffing
    byte_ = 0;
    filled_ = 0;
  }
  std::string out_;
  std::uint32_t byte_ = 0;
  int filled_ = 0;
};

long long StatusField(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) {
      std::istringstream fields(line.substr(std::string(name).size()));
      long long kb = 0;
      fields >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

}  // namespace

std::string MakeBmp(const BmpSpec& layout) {
  const bool v5 = !layout.masks.empty();
  const std::uint32_t info_size = v5 ? 124 : 40;
  const std::uint32_t offset = 14 + info_size + 4 * std::uint32_t(layout.palette.size());
  std::string s = "BM";
  Put32(s, offset + std::uint32_t(layout.data.size()));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, info_size);
  Put32(s, std::uint32_t(layout.width));
  Put32(s, std::uint32_t(layout.top_down ? -layout.height : layout.height));
  Put16(s, 1);
  Put16(s, std::uint32_t(layout.bits));
  Put32(s, std::uint32_t(layout.compression));
  Put32(s, std::uint32_t(layout.data.size()));
  Put32(s, 2835);  // 72 dots per inch
  Put32(s, 2835);
  Put32(s, std::uint32_t(layout.palette.size()));
  Put32(s, 0);
  if (v5) {
    for (std::size_t i = 0; i < 4; ++i) Put32(s, i < layout.masks.size() ? layout.masks[i] : 0);
    Put32(s, 0x73524742);             // "sRGB"
    s += std::string(36 + 12, '\0');  // end points, gammas
    Put32(s, 4);                      // intent
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
  }
  for (std::uint32_t c : layout.palette) Put32(s, c & 0xFFFFFF);
  return s + layout.data;
}

std::string PackBmpRows(const PixelRows& rows, int bits, bool top_down) {
  std::string out;
  const int height = int(rows.size());
  for (int i = 0; i < height; ++i) {
    const auto& row = rows[top_down ? i : height - 1 - i];
    std::string packed;
    if (bits < 8) {
      const int per_byte = 8 / bits;
      for (std::size_t x = 0; x < row.size(); x += per_byte) {
        std::uint32_t byte = 0;
        for (int k = 0; k < per_byte; ++k) {
          const std::uint32_t v = x + k < row.size() ? row[x + k] : 0;
          byte |= v << (8 - bits * (k + 1));
        }
        packed += char(byte);
      }
    } else {
      for (std::uint32_t v : row)
        for (int b = 0; b < bits / 8; ++b) packed += char((v >> (8 * b)) & 0xFF);
    }
    while (packed.size() % 4) packed += '\0';
    out += packed;
  }
  return out;
}

std::string MakeFlatJpeg(const FlatJpeg& layout) {
  const int n = layout.components;
  std::string s = "\xFF\xD8";
  if (layout.adobe_marker) {
    s += "\xFF\xEE";
    Put16BigEndian(s, 14);
    s += "Adobe";
    Put16BigEndian(s, 100);
    Put16BigEndian(s, 0);
    Put16BigEndian(s, 0);
    s += '\0';  // no colour transform
  }
  // One quantisation table: 8 for DC, so that a coded DC value is level - 128.
  s += "\xFF\xDB";
  Put16BigEndian(s, 67);
  s += '\0';
  s += char(8);
  s += std::string(63, '\1');
  s += "\xFF\xC0";
  Put16BigEndian(s, 8 + 3 * n);
  s += char(8);
  Put16BigEndian(s, layout.height);
  Put16BigEndian(s, layout.width);
  s += char(n);
  for (int c = 0; c < n; ++c) {
    s += char(c + 1);
    s += char(0x11);
    s += '\0';
  }
  // DC: category 0 is "0", categories 1 to 8 are 10000 to 10111. AC: only the end of block, "0".
  s += "\xFF\xC4";
  Put16BigEndian(s, 2 + 17 + 9 + 17 + 1);
  s += '\0';
  std::string counts(16, '\0');
  counts[0] = 1;
  counts[4] = 8;
  s += counts;
  for (int v = 0; v <= 8; ++v) s += char(v);
  s += '\x10';
  counts.assign(16, '\0');
  counts[0] = 1;
  s += counts;
  s += '\0';
  s += "\xFF\xDA";
  Put16BigEndian(s, 6 + 2 * n);
  s += char(n);
  for (int c = 0; c < n; ++c) {
    s += char(c + 1);
    s += '\0';
  }
  s += '\0';
  s += char(63);
  s += '\0';
  if (layout.headers_only) return s;

  const long long blocks_across = (layout.width + 7) / 8;
  const long long blocks_down = (layout.height + 7) / 8;
  const long long blocks =
      layout.coded_blocks < 0 ? blocks_across * blocks_down : layout.coded_blocks;
  BitWriter bits;
  std::vector<int> predicted(n, 0);
  for (long long b = 0; b < blocks; ++b) {
    const auto& levels =
        layout.levels[std::size_t(std::min<long long>(b, layout.levels.size() - 1))];
    for (int c = 0; c < n; ++c) {
      const int value = levels[c] - 128;
      const int diff = value - predicted[c];
      predicted[c] = value;
      int category = 0;
      for (int a = diff < 0 ? -diff : diff; a != 0; a >>= 1) ++category;
      if (category == 0) {
        bits.Put(0, 1);
      } else {
        bits.Put(0x10 | std::uint32_t(category - 1), 5);
        bits.Put(std::uint32_t(diff >= 0 ? diff : diff + (1 << category) - 1), category);
      }
      bits.Put(0, 1);
    }
  }
  s += bits.Finish();
  if (layout.coded_blocks < 0) s += "\xFF\xD9";
  return s;
}

long long PeakResidentBytes() { return StatusField("VmHWM:"); }
long long ResidentBytes() { return StatusField("VmRSS:"); }

PictureFolder::PictureFolder()
    : files_(DriveTable{{{'C', dir_.path() + "/"}}}, posix::System()),
      decoder_(MakeQtPictureDecoder()) {}

std::string PictureFolder::Put(const std::string& name, const std::string& bytes) const {
  dir_.Write("photos/" + name, bytes);
  return "C:\\photos\\" + name;
}

PicturePtr PictureFolder::Load(const std::string& windows_path) const {
  return LoadPictureFile(files_, *decoder_, windows_path);
}

PixelRows RowsOf(const Picture& picture) {
  PixelRows rows(std::size_t(picture.HeightPixels()));
  for (int y = 0; y < picture.HeightPixels(); ++y)
    for (int x = 0; x < picture.WidthPixels(); ++x) rows[y].push_back(picture.Pixel(x, y));
  return rows;
}

void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace lumivel::test
