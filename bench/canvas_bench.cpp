// The canvas's draws against the plain memory operation that bounds each:
// memcpy or memset of the same bytes to the same places (row by row where the
// draw's rows do not span the canvas), or a plain loop over the same pixels
// for the one-pixel columns and rows.
// Both sides run in turns inside one benchmark, so that they meet the same
// caches; each figure is the median over repetitions of the time per draw. The ratio is the
// reference's time divided by ours: 1.00x is as fast as the bound, the target is 0.80x or more.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/canvas/canvas.h"

namespace lumivel {
namespace {

constexpr int kStepPixels = 24;  // step_pixels at the default animation delay

struct ScreenSize {
  int w, h;
  std::string Name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
constexpr ScreenSize kSizes[] = {{1920, 1080}, {3840, 2160}};

// Photo-like enough that no draw can take a shortcut on the content.
PicturePtr NoisePicture(int w, int h, std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(std::size_t(w) * h);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint32_t& p : pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    p = 0xFF000000u | (state & 0x00FFFFFFu);
  }
  return Picture::FromPixels(w, h, std::move(pixels));
}

struct Stage {
  explicit Stage(ScreenSize s)
      : size(s),
        canvas(s.w, s.h),
        full(NoisePicture(s.w, s.h, 1)),
        half(NoisePicture(s.w / 2, s.h / 2, 2)),
        ground(NoisePicture(s.w, s.h, 3)) {}
  ScreenSize size;
  Canvas canvas;
  PicturePtr full, half, ground;
  Float32 ScreenWidthTwips() const { return canvas.WidthTwips(); }
  Float32 ScreenHeightTwips() const { return canvas.HeightTwips(); }
};

Stage& StageFor(ScreenSize s) {
  static std::vector<std::unique_ptr<Stage>> stages;
  for (auto& stage : stages)
    if (stage->size.w == s.w && stage->size.h == s.h) return *stage;
  stages.push_back(std::make_unique<Stage>(s));
  return *stages.back();
}

// The references are kept out of line and plain, as anyone would write them.
[[gnu::noinline]] void CopyColumn(std::uint32_t* dst, std::size_t dst_stride,
                                  const std::uint32_t* src, std::size_t src_stride, int rows) {
  for (int y = 0; y < rows; ++y) dst[y * dst_stride] = src[y * src_stride];
}
[[gnu::noinline]] void EraseColumn(std::uint32_t* dst, std::size_t dst_stride,
                                   const std::uint32_t* src, std::size_t src_stride, int rows) {
  for (int y = 0; y < rows; ++y) {
    std::uint32_t& t = dst[y * dst_stride];
    t = (src[y * src_stride] & ~t) | kAlphaBits;
  }
}
[[gnu::noinline]] void FillColumn(std::uint32_t* dst, std::size_t dst_stride, std::uint32_t c,
                                  int rows) {
  for (int y = 0; y < rows; ++y) dst[y * dst_stride] = c;
}
[[gnu::noinline]] void CopyRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
  for (int x = 0; x < n; ++x) dst[x] = src[x];
}
[[gnu::noinline]] void EraseRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
  for (int x = 0; x < n; ++x) dst[x] = (src[x] & ~dst[x]) | kAlphaBits;
}

struct Case {
  std::string what;
  std::string reference;  // what the reference does
  std::function<void(Stage&)> ours;
  // The reference, given the rectangle our draw wrote.
  std::function<void(Stage&, const PixelRect&)> bound;
};

std::vector<Case> Cases() {
  // The same rows of the picture to the same places: one memcpy per row of
  // the rectangle (one memcpy in all where the rows span the canvas).
  auto memcpy_of = [](PicturePtr Stage::*picture) {
    return [picture](Stage& s, const PixelRect& r) {
      const Picture& p = *(s.*picture);
      std::uint32_t* dst = s.canvas.MutablePixels();
      if (r.Width() == s.size.w && p.WidthPixels() == s.size.w) {
        std::memcpy(dst + std::size_t(r.y0) * s.size.w, p.Row(0), std::size_t(r.Area()) * 4);
        return;
      }
      for (int y = r.y0; y < r.y1; ++y)
        std::memcpy(dst + std::size_t(y) * s.size.w + r.x0, p.Row(y - r.y0),
                    std::size_t(r.Width()) * 4);
    };
  };
  // The same pixels at the same places: one memset per row of the rectangle
  // (one memset in all where the rows span the canvas).
  auto memset_of = [](Stage& s, const PixelRect& r) {
    std::uint32_t* p = s.canvas.MutablePixels();
    if (r.Width() == s.size.w) {
      std::memset(p + std::size_t(r.y0) * s.size.w, 0x05, std::size_t(r.Area()) * 4);
      return;
    }
    for (int y = r.y0; y < r.y1; ++y)
      std::memset(p + std::size_t(y) * s.size.w + r.x0, 0x05, std::size_t(r.Width()) * 4);
  };
  const Float32 dx = kStepPixels * kTwipsPerPixel;
  const Float32 dy = kStepPixels * kTwipsPerPixel;
  const Float32 g = (kStepPixels + 1) * kTwipsPerPixel;
  return {
      {"copy, picture of the screen's size", "memcpy",
       [](Stage& s) { s.canvas.DrawPicture(*s.full, 0, 0); }, memcpy_of(&Stage::full)},
      {"copy, picture of half the screen's size", "memcpy",
       [](Stage& s) {
         s.canvas.DrawPicture(*s.half, s.ScreenWidthTwips() / 4, s.ScreenHeightTwips() / 4);
       },
       memcpy_of(&Stage::half)},
      {"BlankPicture fill", "memset",
       [](Stage& s) { s.canvas.DrawPicture(*s.canvas.BlankPicture(), 0, 0); }, memset_of},
      {"SRCERASE, picture of the screen's size", "memcpy",
       [](Stage& s) {
         s.canvas.DrawPicture(*s.full, 0, 0, s.ScreenWidthTwips(), s.ScreenHeightTwips(), 0, 0,
                              s.ScreenWidthTwips(), s.ScreenHeightTwips(), RasterOp::SrcErase);
       },
       memcpy_of(&Stage::full)},
      {"stretched band SW+Dx by Dy (diagonal slide)", "memset",
       [=](Stage& s) {
         const Float32 x = s.ScreenWidthTwips() / 3, y = s.ScreenHeightTwips() / 3;
         s.canvas.DrawPicture(*s.canvas.BlankPicture(), x - dx, y - g, s.ScreenWidthTwips() + dx,
                              dy, 0, 0, s.ScreenWidthTwips(), dy);
       },
       memset_of},
      {"stretched band Dx by SH+Dy (diagonal slide)", "memset",
       [=](Stage& s) {
         const Float32 x = s.ScreenWidthTwips() / 3, y = s.ScreenHeightTwips() / 3;
         s.canvas.DrawPicture(*s.canvas.BlankPicture(), x - g, y - dy, dx,
                              s.ScreenHeightTwips() + dy, 0, 0, dx, s.ScreenHeightTwips());
       },
       memset_of},
      {"squeezed band, one row (opening curtain)", "memset",
       [](Stage& s) {
         s.canvas.DrawPicture(*s.canvas.BlankPicture(), 0, s.ScreenHeightTwips() / 2,
                              s.ScreenWidthTwips(), kTwipsPerPixel, 0, 0, s.ScreenWidthTwips(),
                              s.ScreenHeightTwips());
       },
       memset_of},
      {"squeezed band, one column (opening curtain)", "plain loop",
       [](Stage& s) {
         s.canvas.DrawPicture(*s.canvas.BlankPicture(), s.ScreenWidthTwips() / 2, 0, kTwipsPerPixel,
                              s.ScreenHeightTwips(), 0, 0, s.ScreenWidthTwips(),
                              s.ScreenHeightTwips());
       },
       [](Stage& s, const PixelRect&) {
         FillColumn(s.canvas.MutablePixels() + s.size.w / 2, s.size.w, kBackgroundColour, s.size.h);
       }},
      {"one-pixel column, copy", "plain loop",
       [](Stage& s) {
         const Float32 x = s.ScreenWidthTwips() / 2;
         s.canvas.DrawPicture(*s.full, x, 0, kTwipsPerPixel, s.ScreenHeightTwips(), x, 0,
                              kTwipsPerPixel, s.ScreenHeightTwips());
       },
       [](Stage& s, const PixelRect&) {
         const int x = s.size.w / 2;
         CopyColumn(s.canvas.MutablePixels() + x, s.size.w, s.full->Row(0) + x, s.size.w, s.size.h);
       }},
      {"one-pixel column, SRCERASE", "plain loop",
       [](Stage& s) {
         const Float32 x = s.ScreenWidthTwips() / 2;
         s.canvas.DrawPicture(*s.full, x, 0, kTwipsPerPixel, s.ScreenHeightTwips(), x, 0,
                              kTwipsPerPixel, s.ScreenHeightTwips(), RasterOp::SrcErase);
       },
       [](Stage& s, const PixelRect&) {
         const int x = s.size.w / 2;
         EraseColumn(s.canvas.MutablePixels() + x, s.size.w, s.full->Row(0) + x, s.size.w,
                     s.size.h);
       }},
      {"one-pixel row, copy", "plain loop",
       [](Stage& s) {
         const Float32 y = s.ScreenHeightTwips() / 2;
         s.canvas.DrawPicture(*s.full, 0, y, s.ScreenWidthTwips(), kTwipsPerPixel, 0, y,
                              s.ScreenWidthTwips(), kTwipsPerPixel);
       },
       [](Stage& s, const PixelRect&) {
         const std::size_t at = std::size_t(s.size.h / 2) * s.size.w;
         CopyRow(s.canvas.MutablePixels() + at, s.full->Row(0) + at, s.size.w);
       }},
      {"one-pixel row, SRCERASE", "plain loop",
       [](Stage& s) {
         const Float32 y = s.ScreenHeightTwips() / 2;
         s.canvas.DrawPicture(*s.full, 0, y, s.ScreenWidthTwips(), kTwipsPerPixel, 0, y,
                              s.ScreenWidthTwips(), kTwipsPerPixel, RasterOp::SrcErase);
       },
       [](Stage& s, const PixelRect&) {
         const std::size_t at = std::size_t(s.size.h / 2) * s.size.w;
         EraseRow(s.canvas.MutablePixels() + at, s.full->Row(0) + at, s.size.w);
       }},
  };
}

// The pixels one draw of the case writes: the rectangle it changes.
PixelRect PixelsWritten(Stage& s, const Case& c) {
  s.canvas.TakeChanged();
  c.ours(s);
  return s.canvas.TakeChanged().Bounds();
}

}  // namespace
}  // namespace lumivel

int main(int argc, char** argv) {
  using namespace lumivel;
  const std::vector<Case> cases = Cases();
  struct Pair {
    const Case* c;
    ScreenSize size;
    std::string name;
  };
  std::vector<Pair> pairs;
  for (const ScreenSize size : kSizes) {
    Stage& stage = StageFor(size);
    for (const Case& c : cases) {
      stage.canvas.DrawPicture(*stage.ground, 0, 0);
      const PixelRect pixels = PixelsWritten(stage, c);
      pairs.push_back({&c, size, "canvas/" + c.what + "/" + size.Name()});
      benchmark::RegisterBenchmark(
          pairs.back().name.c_str(), [&c, size, pixels](benchmark::State& st) {
            Stage& s = StageFor(size);
            // MutablePixels makes the canvas forget what it knows to be blank,
            // so that every blank fill is timed writing its pixels.
            const std::function<void()> ours = [&] {
              s.canvas.MutablePixels();
              c.ours(s);
            };
            const std::function<void()> bound = [&] { c.bound(s, pixels); };
            bench::TimeInTurns(st, bench::BatchFor(ours), ours, bound);
          });
    }
  }
  const bench::Medians medians = bench::RunBenchmarks(argc, argv, 5);

  std::vector<bench::SummaryRow> rows;
  for (const Pair& p : pairs) {
    const auto found = medians.counters.find(p.name);
    if (found == medians.counters.end()) continue;  // filtered out
    const double ours = found->second.at("ours");
    const double reference = found->second.at("reference");
    const double ratio = reference / ours;
    rows.push_back({"canvas", p.c->what, p.size.Name(), bench::Duration(ours),
                    p.c->reference + " " + bench::Duration(reference), bench::Ratio(ratio),
                    ">= 0.80x (reference time / ours)", bench::Met(ratio >= 0.8)});
  }
  bench::PrintSummary("Canvas draws: median time per draw against its bound, timed in turns", rows);
  return 0;
}
