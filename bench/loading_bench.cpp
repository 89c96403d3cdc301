// Picture loading: the program's own loader (LoadPictureFile through our
// decoder) against `djpeg -bmp`, run as a process with its output going to
// /dev/null, decoding the same file in the same run, in turns; each figure is
// the median of several turns. For BMP there is no djpeg: the reference is
// reading the file into memory (read() into a buffer already in use, that is
// a memcpy of the file's size out of the page cache).
//
// Then the reuse of picture memory: a show of 6000 x 4000 JPEGs in its steady
// state (one picture on screen while the next is decoded, the one before let
// go), with the decoder's pixel pool and without it.
//
// The pictures are made once per run in a temporary folder with the tests'
// fixture writers: gradients, waves and noise, so that they compress like
// photographs; JPEG quality 90, 4:2:0.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/decode/picture_decoder.h"
#include "platform/file_system.h"
#include "platform/picture_file.h"
#include "platform/pixel_pool.h"
#include "platform/posix/posix_system.h"
#include "tests/support/picture_writer_fixture.h"

extern char** environ;

namespace lumivel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

test::RgbImage PhotoLike(int w, int h, std::uint32_t seed) {
  test::RgbImage image(w, h);
  std::uint32_t state = seed * 2654435761u + 12345u;
  const double phase = seed * 0.7;
  std::vector<double> across(std::size_t(w), 0.0);
  for (int x = 0; x < w; ++x) across[std::size_t(x)] = std::sin(23.0 * x / w + phase);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = image.Row(y);
    const double down = std::cos(17.0 * y / h - phase);
    for (int x = 0; x < w; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = int(state % 33) - 16;
      const double u = double(x) / w, v = double(y) / h;
      const double wave = across[std::size_t(x)] * down;
      auto channel = [&](double c) { return std::uint32_t(std::clamp(int(c) + noise, 0, 255)); };
      row[x] = 0xFF000000u | channel(40 + 180 * u + 30 * wave) << 16 |
               channel(60 + 150 * v - 40 * wave) << 8 | channel(128 + 90 * wave);
    }
  }
  return image;
}

class PictureFiles {
 public:
  PictureFiles() {
    std::string pattern = (fs::temp_directory_path() / "lumivel-loading-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    dir_ = pattern;
  }
  ~PictureFiles() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Make(int w, int h, std::uint32_t seed, const char* format) {
    const std::string path = (dir_ / (std::to_string(w) + "x" + std::to_string(h) + "_" +
                                      std::to_string(seed) + "." + format))
                                 .string();
    const test::RgbImage image = PhotoLike(w, h, seed);
    try {
      test::WriteFileBytes(path, std::string(format) == "jpg"
                                     ? test::JpegBytes(image, {.quality = 90})
                                     : test::BmpBytes(image));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      std::exit(1);
    }
    return path;
  }

 private:
  fs::path dir_;
};

// The show's own path to a host file: C: is the root folder.
std::string WindowsPath(const std::string& host_path) {
  std::string p = "C:" + host_path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

double TimeLoad(const FileSystem& files, PictureDecoder& decoder, const std::string& path) {
  const auto start = Clock::now();
  PicturePtr picture = LoadPictureFile(files, decoder, WindowsPath(path));
  const double seconds = bench::SecondsSince(start);
  if (!picture || picture->IsSolid()) std::exit(1);
  return seconds;  // the picture goes here, as the show lets the one before go
}

double TimeDjpeg(const std::string& path) {
  const char* argv[] = {"djpeg", "-bmp", "-outfile", "/dev/null", path.c_str(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "djpeg cannot be started (package libjpeg-turbo-progs)\n");
    std::exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = bench::SecondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "djpeg failed on %s\n", path.c_str());
    std::exit(1);
  }
  return seconds;
}

double TimeRead(const std::string& path, std::vector<char>& buffer) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t done = 0;
  for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data() + done, buffer.size() - done)) > 0;)
    done += std::size_t(n);
  if (fd >= 0) ::close(fd);
  const double seconds = bench::SecondsSince(start);
  benchmark::DoNotOptimize(buffer.data());
  return seconds;
}

// The steady state of a show: the picture on screen stays while the next is
// decoded, then takes its place, and the one before is let go.
std::vector<double> ShowSequence(const FileSystem& files, PictureDecoder& decoder,
                                 const std::vector<std::string>& paths, int loads) {
  std::vector<double> times;
  PicturePtr on_screen;
  for (int i = 0; i < loads + 2; ++i) {
    const auto start = Clock::now();
    PicturePtr incoming = LoadPictureFile(files, decoder, WindowsPath(paths[i % paths.size()]));
    const double seconds = bench::SecondsSince(start);
    if (i >= 2) times.push_back(seconds);  // from the third on, a picture was let go before
    on_screen = std::move(incoming);
  }
  return times;
}

// What a fresh buffer of a 6000 x 4000 picture costs against one in use.
double TimeFreshBuffer(std::size_t pixels) {
  const auto start = Clock::now();
  std::vector<std::uint32_t> fresh(pixels, 0xFF000000u);
  benchmark::DoNotOptimize(fresh.data());
  return bench::SecondsSince(start);
}

}  // namespace
}  // namespace lumivel

int main(int argc, char** argv) {
  using namespace lumivel;
  int turns = 7;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--turns=", 0) == 0) turns = std::atoi(argv[i] + 8);

  PictureFiles pictures;
  const FileSystem files(DriveTable::Default(), posix::System());
  auto pool = std::make_shared<PixelPool>();
  const auto decoder = MakePictureDecoder(posix::Opener(), pool);
  const auto without_pool = MakePictureDecoder(posix::Opener(), nullptr);

  struct Size {
    int w, h;
  };
  std::vector<bench::SummaryRow> rows;
  std::vector<char> buffer;
  for (const Size size : {Size{1920, 1080}, Size{6000, 4000}}) {
    const std::string name = std::to_string(size.w) + "x" + std::to_string(size.h);
    const int n = size.w >= 6000 ? turns : turns * 3;
    {
      const std::string jpeg = pictures.Make(size.w, size.h, 1, "jpg");
      std::vector<double> ours, djpeg;
      TimeLoad(files, *decoder, jpeg);  // the file into the page cache, the pool in use
      TimeDjpeg(jpeg);
      for (int i = 0; i < n; ++i) {
        ours.push_back(TimeLoad(files, *decoder, jpeg));
        djpeg.push_back(TimeDjpeg(jpeg));
      }
      const double o = bench::Median(ours), d = bench::Median(djpeg);
      std::printf("JPEG %s (%lld KB): ours %s, djpeg -bmp %s, ratio %.2f\n", name.c_str(),
                  (long long)(fs::file_size(jpeg) / 1024), bench::Duration(o).c_str(),
                  bench::Duration(d).c_str(), o / d);
      rows.push_back({"loading", "JPEG, quality 90", name, bench::Duration(o),
                      "djpeg -bmp " + bench::Duration(d), bench::Ratio(o / d),
                      "<= 1.00x (our time / djpeg's)", bench::Met(o <= d)});
    }
    {
      const std::string bmp = pictures.Make(size.w, size.h, 1, "bmp");
      buffer.assign(std::size_t(fs::file_size(bmp)), 0);
      std::vector<double> ours, read;
      TimeLoad(files, *decoder, bmp);
      TimeRead(bmp, buffer);
      for (int i = 0; i < n; ++i) {
        ours.push_back(TimeLoad(files, *decoder, bmp));
        read.push_back(TimeRead(bmp, buffer));
      }
      const double o = bench::Median(ours), r = bench::Median(read);
      std::printf("BMP %s: ours %s, reading the file %s, ratio %.2f\n", name.c_str(),
                  bench::Duration(o).c_str(), bench::Duration(r).c_str(), o / r);
      rows.push_back({"loading", "BMP, 24 bits (no djpeg: against reading the file)", name,
                      bench::Duration(o), "read() " + bench::Duration(r), bench::Ratio(o / r),
                      "<= 1.50x (our time / reading's)", bench::Met(o <= 1.5 * r)});
    }
  }

  // Reuse of picture memory.
  std::vector<std::string> sequence;
  for (std::uint32_t seed = 2; seed <= 4; ++seed)
    sequence.push_back(pictures.Make(6000, 4000, seed, "jpg"));
  std::vector<double> with, without;
  for (int round = 0; round < 2; ++round) {
    for (double t : ShowSequence(files, *decoder, sequence, turns)) with.push_back(t);
    for (double t : ShowSequence(files, *without_pool, sequence, turns)) without.push_back(t);
  }
  const double w = bench::Median(with), wo = bench::Median(without);
  std::vector<double> fresh;
  for (int i = 0; i < turns; ++i) fresh.push_back(TimeFreshBuffer(6000u * 4000u));
  std::printf(
      "Show of 6000x4000 JPEGs: %s per picture with the pool, %s without; a fresh 96 MB "
      "buffer alone costs %s; spare kept: %zu MB, reused %zu times\n",
      bench::Duration(w).c_str(), bench::Duration(wo).c_str(),
      bench::Duration(bench::Median(fresh)).c_str(), pool->SpareBytes() >> 20, pool->Reused());
  rows.push_back({"loading", "show of JPEGs, steady state, reusing picture memory", "6000x4000",
                  bench::Duration(w), "without reuse " + bench::Duration(wo), bench::Ratio(w / wo),
                  "< 1.00x (with / without)", bench::Met(w < wo)});
  rows.push_back({"loading", "a fresh buffer of 96 MB, filled (what reuse saves)", "6000x4000",
                  bench::Duration(bench::Median(fresh)), "-", "-", "-", "-"});
  bench::PrintSummary("Picture loading: median of " + std::to_string(turns) +
                          " or more turns, ours and the reference in turns",
                      rows);
  return 0;
}
