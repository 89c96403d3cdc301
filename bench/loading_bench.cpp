// Picture loading: the program's own loader (LoadPictureFile through our
// decoder, its pixel pool in use as in a show) against `djpeg -bmp`, run as a
// process with its output going to /dev/null, decoding the same file in the
// same run, in turns; each figure is the median of several turns.
//
// For BMP there is no djpeg: the reference is read() of the whole file, opened
// and closed each turn as our loader does, into a buffer already in use: a copy
// of the file's size out of the page cache, which both find warm (each file is
// read once before the turns). The buffer starts on a page boundary, as the
// page cache's pages do: the kernel's copy runs several times slower on AMD
// processors into memory 8 to 31 bytes past the source's offset in a page,
// which is where malloc puts a large buffer, and a reference slowed that way
// measures nothing. 24-bit files stored both ways and 32-bit ones, each
// loaded by the decoder as the show has it (its rows in bands on a few
// threads at once) and by one that keeps to the caller's thread, in the same
// turns: the banded load against the one-thread one it replaces.
//
// Then the decode in parts of a picture larger than the screen, from its bytes
// in memory: the top-left 1920 x 1080 of a 6000 x 4000 JPEG (what a wipe or a
// slide's entry shows on such a screen) against `djpeg -crop` (to PPM: it crops no BMP), and its
// first 1080 rows (what a leftward slide's exit shows besides).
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
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/decode/picture_decoder.h"
#include "platform/files/file_system.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/pixel_pool.h"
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
  // A BMP of `bits` 24 or 32, written top row first where top_down.
  std::string MakeBmp(int w, int h, std::uint32_t seed, int bits, bool top_down) {
    const std::string path =
        (dir_ / (std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(bits) +
                 (top_down ? "_top_down" : "") + ".bmp"))
            .string();
    const test::RgbImage image = PhotoLike(w, h, seed);
    test::PixelRows rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) rows[std::size_t(y)].assign(image.Row(y), image.Row(y) + w);
    try {
      test::BmpLayout layout;
      layout.width = w;
      layout.height = h;
      layout.bits = bits;
      layout.top_down = top_down;
      layout.data = test::PackBmpRows(rows, bits, top_down);
      test::WriteFileBytes(path, test::MakeBmp(layout));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      std::exit(1);
    }
    return path;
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

double TimeDjpeg(const std::string& path, const char* crop = nullptr) {
  const char* whole[] = {"djpeg", "-bmp", "-outfile", "/dev/null", path.c_str(), nullptr};
  const char* cropped[] = {"djpeg",    "-crop",     crop,         "-ppm",
                           "-outfile", "/dev/null", path.c_str(), nullptr};
  const char** argv = crop ? cropped : whole;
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

// Memory for the reference's read(), from a page boundary on, every page
// touched before the turns.
class PageAlignedBuffer {
 public:
  explicit PageAlignedBuffer(std::size_t size)
      : size_(size), bytes_(static_cast<char*>(::operator new(size, kPage))) {
    std::memset(bytes_.get(), 1, size);
  }
  char* Data() { return bytes_.get(); }
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::align_val_t kPage{4096};
  struct Free {
    void operator()(char* p) const { ::operator delete(p, kPage); }
  };
  std::size_t size_;
  std::unique_ptr<char, Free> bytes_;
};

// The whole file in one read() where the kernel gives it so; the file must
// fill the buffer, or the turn compared nothing.
double TimeRead(const std::string& path, PageAlignedBuffer& buffer) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t done = 0;
  for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.Data() + done, buffer.Size() - done)) > 0;)
    done += std::size_t(n);
  if (fd >= 0) ::close(fd);
  const double seconds = bench::SecondsSince(start);
  benchmark::DoNotOptimize(buffer.Data());
  if (done != buffer.Size()) {
    std::fprintf(stderr, "reading %s gave %zu bytes of %zu\n", path.c_str(), done, buffer.Size());
    std::exit(1);
  }
  return seconds;
}

double TimeParts(const std::shared_ptr<const std::string>& bytes, PixelPool& pool,
                 const PixelRect& part) {
  const auto start = Clock::now();
  PicturePtr picture = DecodePictureInParts(bytes, "bench.jpg", &pool,
                                            [&](int, int) { return std::vector<PixelRect>{part}; });
  const double seconds = bench::SecondsSince(start);
  if (!picture || picture->IsSolid()) std::exit(1);
  return seconds;
}

std::shared_ptr<const std::string> BytesOf(const std::string& path) {
  std::string bytes(std::size_t(fs::file_size(path)), '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::exit(1);
  std::fclose(f);
  return std::make_shared<const std::string>(std::move(bytes));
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

// What a fresh buffer of the largest picture costs against one in use.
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
  // --smoke: one turn of each on small pictures, for the tests: the figures
  // mean nothing, but every measurement still runs and checks its outcome.
  // --threads=N: the banded decoder's threads, in place of DefaultBandThreads().
  int turns = 7;
  bool smoke = false;
  int threads = DefaultBandThreads();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--turns=", 0) == 0) turns = std::atoi(argv[i] + 8);
    if (arg.rfind("--threads=", 0) == 0) threads = std::max(1, std::atoi(argv[i] + 10));
    if (arg == "--smoke") smoke = true;
  }
  if (smoke) turns = 1;

  PictureFiles pictures;
  const FileSystem files(DriveTable::Default(), posix::System());
  auto pool = std::make_shared<PixelPool>();
  // The smoke run's pictures are small: bands of 64 KB still split them.
  const auto decoder =
      MakePictureDecoder(posix::Opener(), pool, {threads, smoke ? std::size_t(64) << 10 : 0});
  const auto one_thread = MakePictureDecoder(posix::Opener(), pool, {1, 0});
  const auto without_pool = MakePictureDecoder(posix::Opener(), nullptr);

  struct Size {
    int w, h;
  };
  const std::vector<Size> sizes = smoke ? std::vector<Size>{{64, 48}, {600, 400}}
                                        : std::vector<Size>{{1920, 1080}, {6000, 4000}};
  const Size largest = sizes.back();
  const std::string largest_name = std::to_string(largest.w) + "x" + std::to_string(largest.h);
  std::printf(
      "BMP: our load (open, headers, pixels into the pool's memory, the picture let go; in bands "
      "on "
      "%d threads, and on one) against read() of the whole file into a page-aligned buffer in "
      "use; the same file, its pages cached for all, in turns\n",
      threads);
  std::vector<bench::SummaryRow> rows;
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.w) + "x" + std::to_string(size.h);
    const int n = &size == &sizes.back() ? turns : turns * 3;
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
      if (size.w == largest.w) {
        // The screen of 1920 x 1080; a third of the picture each way in the smoke run.
        const int sw = std::min(1920, size.w / 3), sh = std::min(1080, size.h / 3);
        const std::string screen = std::to_string(sw) + "x" + std::to_string(sh);
        const auto bytes = BytesOf(jpeg);
        std::vector<double> visible, band, cropped;
        for (int i = 0; i < n; ++i) {
          visible.push_back(TimeParts(bytes, *pool, {0, 0, sw, sh}));
          band.push_back(TimeParts(bytes, *pool, {0, 0, size.w, sh}));
          cropped.push_back(TimeDjpeg(jpeg, (screen + "+0+0").c_str()));
        }
        const double v = bench::Median(visible), b = bench::Median(band);
        const double c = bench::Median(cropped);
        std::printf("JPEG %s in parts: top-left %s %s (djpeg -crop %s), its first %d rows %s\n",
                    name.c_str(), screen.c_str(), bench::Duration(v).c_str(),
                    bench::Duration(c).c_str(), sh, bench::Duration(b).c_str());
        rows.push_back({"loading", "JPEG, its top-left " + screen + " only, from memory", name,
                        bench::Duration(v), "djpeg -crop " + bench::Duration(c),
                        bench::Ratio(v / c), "<= 1.00x (our time / djpeg's)", bench::Met(v <= c)});
        rows.push_back({"loading", "JPEG, its first " + std::to_string(sh) + " rows, from memory",
                        name, bench::Duration(b), "whole " + bench::Duration(o),
                        bench::Ratio(b / o), "measured", "-"});
      }
    }
    struct BmpKind {
      int bits;
      bool top_down;
      const char* what;
    };
    for (const BmpKind kind :
         {BmpKind{24, false, "BMP, 24 bits"}, BmpKind{24, true, "BMP, 24 bits, top row first"},
          BmpKind{32, false, "BMP, 32 bits"}}) {
      // The 24-bit file stored bottom row first is the one the figures of
      // earlier versions were measured on.
      const std::string bmp = kind.bits == 24 && !kind.top_down
                                  ? pictures.Make(size.w, size.h, 1, "bmp")
                                  : pictures.MakeBmp(size.w, size.h, 1, kind.bits, kind.top_down);
      PageAlignedBuffer buffer(std::size_t(fs::file_size(bmp)));
      std::vector<double> ours, single, read;
      TimeLoad(files, *decoder, bmp);
      TimeLoad(files, *one_thread, bmp);
      TimeRead(bmp, buffer);
      for (int i = 0; i < n; ++i) {
        ours.push_back(TimeLoad(files, *decoder, bmp));
        single.push_back(TimeLoad(files, *one_thread, bmp));
        read.push_back(TimeRead(bmp, buffer));
      }
      const double o = bench::Median(ours), s = bench::Median(single), r = bench::Median(read);
      std::printf(
          "%s %s (%lld KB): ours %s (one thread %s), read() of the file %s, ratio %.2f (one "
          "thread %.2f)\n",
          kind.what, name.c_str(), (long long)(buffer.Size() / 1024), bench::Duration(o).c_str(),
          bench::Duration(s).c_str(), bench::Duration(r).c_str(), o / r, s / r);
      rows.push_back({"loading", std::string(kind.what) + " (no djpeg: against read())", name,
                      bench::Duration(o), "read() " + bench::Duration(r), bench::Ratio(o / r),
                      "<= 1.50x (our time / read()'s)", bench::Met(o <= 1.5 * r)});
      rows.push_back({"loading", std::string(kind.what) + ", on one thread", name,
                      bench::Duration(s), "read() " + bench::Duration(r), bench::Ratio(s / r),
                      "measured", "-"});
    }
  }

  // Reuse of picture memory.
  std::vector<std::string> sequence;
  for (std::uint32_t seed = 2; seed <= 4; ++seed)
    sequence.push_back(pictures.Make(largest.w, largest.h, seed, "jpg"));
  std::vector<double> with, without;
  for (int round = 0; round < 2; ++round) {
    for (double t : ShowSequence(files, *decoder, sequence, turns)) with.push_back(t);
    for (double t : ShowSequence(files, *without_pool, sequence, turns)) without.push_back(t);
  }
  const double w = bench::Median(with), wo = bench::Median(without);
  std::vector<double> fresh;
  const std::size_t largest_pixels = std::size_t(largest.w) * std::size_t(largest.h);
  char largest_mb[32];
  std::snprintf(largest_mb, sizeof largest_mb, "%.3g MB", double(largest_pixels) * 4 / 1e6);
  for (int i = 0; i < turns; ++i) fresh.push_back(TimeFreshBuffer(largest_pixels));
  std::printf(
      "Show of %s JPEGs: %s per picture with the pool, %s without; a fresh %s "
      "buffer alone costs %s; spare kept: %zu MB, reused %zu times\n",
      largest_name.c_str(), bench::Duration(w).c_str(), bench::Duration(wo).c_str(), largest_mb,
      bench::Duration(bench::Median(fresh)).c_str(), pool->SpareBytes() >> 20, pool->Reused());
  rows.push_back({"loading", "show of JPEGs, steady state, reusing picture memory", largest_name,
                  bench::Duration(w), "without reuse " + bench::Duration(wo), bench::Ratio(w / wo),
                  "< 1.00x (with / without)", bench::Met(w < wo)});
  rows.push_back({"loading",
                  std::string("a fresh buffer of ") + largest_mb + ", filled (what reuse saves)",
                  largest_name, bench::Duration(bench::Median(fresh)), "-", "-", "-", "-"});
  bench::PrintSummary("Picture loading: median of " + std::to_string(turns) +
                          " or more turns, ours and the reference in turns",
                      rows);
  return 0;
}
