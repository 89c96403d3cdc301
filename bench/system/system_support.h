#pragma once
// What the system measurements share: photo-like test pictures made once and
// kept, a settings file as the dialog writes it, the process's memory as the
// kernel counts it, and medians.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/picture_writer_fixture.h"

namespace lumivel::bench {

// A small repeatable generator, so that the same seed makes the same file.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double Unit() { return double(Next() >> 8) / double(1u << 24); }

 private:
  std::uint32_t state_;
};

// Smooth value noise over a coarse lattice, several octaves: the large soft
// shapes and the fine texture that make a JPEG cost what a photograph costs.
class Landscape {
 public:
  Landscape(int w, int h, std::uint32_t seed) : w_(w), h_(h) {
    Noise noise(seed);
    for (int o = 0; o < kOctaves; ++o) {
      const int cells = 6 << o;
      Octave oct;
      oct.n = cells + 2;
      oct.scale = double(cells) / std::max(w, h);
      oct.values.resize(std::size_t(oct.n) * oct.n * 3);
      for (double& v : oct.values) v = noise.Unit() * 2 - 1;
      octaves_.push_back(std::move(oct));
    }
  }

  // The colour of a pixel, every channel kept well away from black and from
  // the show's near-black background, so that a probe can tell it apart.
  std::uint32_t At(int x, int y, Noise& grain) const {
    double c[3] = {0, 0, 0};
    double amplitude = 1;
    for (const Octave& o : octaves_) {
      const double fx = x * o.scale, fy = y * o.scale;
      const int ix = int(fx), iy = int(fy);
      const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
      for (int k = 0; k < 3; ++k) {
        auto v = [&](int a, int b) { return o.values[(std::size_t(b) * o.n + a) * 3 + k]; };
        const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
        const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
        c[k] += amplitude * (top + (bottom - top) * ty);
      }
      amplitude *= 0.62;
    }
    // A sky above a horizon that wanders, as in most landscapes.
    const double horizon = h_ * (0.45 + 0.08 * std::sin(x * 6.0 / w_) + 0.05 * c[1]);
    const bool sky = y < horizon;
    const double base[3] = {sky ? 110.0 : 95.0, sky ? 150.0 : 120.0, sky ? 200.0 : 70.0};
    std::uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
      const double g = double(int(grain.Next() % 21) - 10);
      const double v = std::clamp(base[k] + 60 * c[k] + g, 32.0, 225.0);
      out |= std::uint32_t(v) << (16 - 8 * k);
    }
    return out;
  }

 private:
  static constexpr int kOctaves = 9;
  struct Octave {
    int n = 0;
    double scale = 0;
    std::vector<double> values;
  };
  static double Smooth(double t) { return t * t * (3 - 2 * t); }
  int w_, h_;
  std::vector<Octave> octaves_;
};

inline bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Writes a photo-like picture, JPEG (quality 90) or BMP by the name's ending,
// unless the file is there already, and the folders on the way.
inline void MakePhoto(const std::string& path, int w, int h, std::uint32_t seed) {
  if (FileExists(path)) return;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  test::RgbImage image(w, h);
  const Landscape land(w, h, seed);
  Noise grain(seed + 7);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = image.Row(y);
    for (int x = 0; x < w; ++x) row[x] = land.At(x, y, grain);
  }
  test::WriteFileBytes(path, path.ends_with(".bmp") ? test::BmpBytes(image)
                                                    : test::JpegBytes(image, {.quality = 90}));
}

// The folders of test pictures: each holds only its own pictures, as the show
// lists every picture of its folder.
struct PictureSet {
  const char* folder;
  const char* extension;
  int w, h, count;
  std::uint32_t seed;
};
inline constexpr PictureSet kPictureSets[] = {
    {"jpeg6000", "jpg", 6000, 4000, 3, 1},  // the pictures of a modern camera
    {"one6000", "jpg", 6000, 4000, 1, 1},   // one of them alone (the same content as the first)
    {"jpeg1920", "jpg", 1920, 1080, 2, 11}, {"one1920", "jpg", 1920, 1080, 1, 11},
    {"one3840", "jpg", 3840, 2160, 1, 31},  // a slide across a 3840 x 2160 screen
    {"bmp6000", "bmp", 6000, 4000, 2, 21},
    {"one64", "bmp", 64, 64, 1, 41},  // a small picture: the start-up alone
};

inline std::string PictureFolder(const std::string& root, const PictureSet& set) {
  return root + "/" + set.folder;
}
inline std::string PicturePath(const std::string& root, const PictureSet& set, int i) {
  return PictureFolder(root, set) + "/" + char('a' + i) + "." + set.extension;
}

// "/tmp/x/" as the show names it: drive C: is the root folder.
inline std::string WindowsFolder(std::string host_folder) {
  if (host_folder.empty() || host_folder.back() != '/') host_folder += '/';
  std::string p = "C:";
  for (char c : host_folder) p += c == '/' ? '\\' : c;
  return p;
}

// Lumivel.par in a folder, as the settings dialog writes it.
inline void WriteSettings(const std::string& folder, int interval,
                          const std::string& picture_folder, int transition, int delay) {
  std::ofstream out(folder + "/Lumivel.par", std::ios::binary);
  out << ' ' << interval << " \r\n"
      << WindowsFolder(picture_folder) << "\r\n"
      << transition << "\r\n " << delay << " \r\n";
  if (!out) throw std::runtime_error("cannot write the settings in " + folder);
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumivel-sys-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A field of /proc/self/status in kB (VmRSS, VmHWM).
inline long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// "1,2,3" as numbers.
inline std::vector<int> ParseList(const char* s) {
  std::vector<int> v;
  for (const char* p = s; *p;) {
    v.push_back(std::atoi(p));
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  return v;
}

// What the shows in process take on their command line, each option a name
// and a value: [--cycles N] [--screen WxH] [--types 1,7] [--pictures FOLDER]
// [--sets jpeg6000,bmp6000]. A name it does not know is passed over with its value.
struct ShowOptions {
  int cycles = 0;
  int screen_w = 0, screen_h = 0;
  std::vector<int> types = {};
  std::string pictures = LUMIVEL_BENCH_PICTURES;
  std::string sets = {};
};

inline ShowOptions ReadShowOptions(int argc, char** argv, ShowOptions options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--cycles")
      options.cycles = std::atoi(argv[i + 1]);
    else if (a == "--screen")
      std::sscanf(argv[i + 1], "%dx%d", &options.screen_w, &options.screen_h);
    else if (a == "--types")
      options.types = ParseList(argv[i + 1]);
    else if (a == "--pictures")
      options.pictures = argv[i + 1];
    else if (a == "--sets")
      options.sets = argv[i + 1];
  }
  return options;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace lumivel::bench
