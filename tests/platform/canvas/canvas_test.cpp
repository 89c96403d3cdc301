#include "platform/canvas/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <tuple>

#include "tests/support/reference_draw_fixture.h"
#include "tests/support/show_fixture.h"

namespace lumivel {
namespace {

using test::DrawPictureReference;
using test::PatternPicture;
using test::PatternPixel;

constexpr std::uint32_t kBlack = 0xFF000000u;

// The rectangles of a region in a fixed order.
std::vector<PixelRect> Rects(const PixelRegion& region) {
  std::vector<PixelRect> rects(region.begin(), region.end());
  std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
    return std::tie(a.y0, a.x0, a.y1, a.x1) < std::tie(b.y0, b.x0, b.y1, b.x1);
  });
  return rects;
}

std::vector<std::uint32_t> Snapshot(const Canvas& c) {
  return {c.Pixels(), c.Pixels() + std::size_t(c.WidthPixels()) * c.HeightPixels()};
}

struct Draw {
  const char* what;
  double x, y, w, h, sx, sy, sw, sh;
  RasterOp op;
};

// The fast paths against the plain per-pixel form, on a canvas that already
// holds a pattern so that SRCERASE has something to combine with.
class CanvasAgainstReference : public ::testing::TestWithParam<Draw> {};

TEST_P(CanvasAgainstReference, SamePixels) {
  const Draw d = GetParam();
  const PicturePtr ground = PatternPicture(40, 30, 7);
  for (const PicturePtr& p : {PatternPicture(13, 9, 3), Picture::Solid(13, 9, 0xFF123456u)}) {
    Canvas canvas(40, 30);
    canvas.DrawPicture(*ground, 0, 0);
    std::vector<std::uint32_t> expected = Snapshot(canvas);
    DrawPictureReference(expected, 40, 30, *p, Float32(d.x), Float32(d.y), Float32(d.w),
                         Float32(d.h), Float32(d.sx), Float32(d.sy), Float32(d.sw), Float32(d.sh),
                         d.op);
    canvas.DrawPicture(*p, Float32(d.x), Float32(d.y), Float32(d.w), Float32(d.h), Float32(d.sx),
                       Float32(d.sy), Float32(d.sw), Float32(d.sh), d.op);
    EXPECT_EQ(Snapshot(canvas), expected) << d.what << (p->IsSolid() ? " (solid)" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Draws, CanvasAgainstReference,
    ::testing::Values(
        Draw{"whole pixels", 30, 45, 195, 135, 0, 0, 195, 135, RasterOp::SrcCopy},
        Draw{"half-pixel offset", 37.5, 22.5, 195, 135, 0, 0, 195, 135, RasterOp::SrcCopy},
        Draw{"odd twips", 3172, 2378, 195, 135, 0, 0, 195, 135, RasterOp::SrcCopy},
        Draw{"clipped left and top", -100, -61, 195, 135, 0, 0, 195, 135, RasterOp::SrcCopy},
        Draw{"clipped right and bottom", 520, 380, 195, 135, 0, 0, 195, 135, RasterOp::SrcErase},
        Draw{"source window", 90, 90, 60, 45, 45, 30, 60, 45, RasterOp::SrcCopy},
        Draw{"source beyond the picture", 90, 90, 60, 60, 165, 120, 60, 60, RasterOp::SrcCopy},
        Draw{"source before the picture", 90, 90, 60, 60, -30, -22, 60, 60, RasterOp::SrcErase},
        Draw{"stretched up", 10, 10, 400, 300, 0, 0, 195, 135, RasterOp::SrcCopy},
        Draw{"squeezed", 10, 10, 50, 20, 0, 0, 195, 135, RasterOp::SrcErase},
        Draw{"stretched, odd source", 7, 11, 333, 77, 14, 9, 101, 88, RasterOp::SrcCopy},
        Draw{"one-pixel column erase", 165, 45, 15, 135, 60, 0, 15, 135, RasterOp::SrcErase},
        Draw{"empty width", 10, 10, 0, 100, 0, 0, 195, 135, RasterOp::SrcCopy},
        Draw{"negative width", 10, 10, -50, 100, 0, 0, 195, 135, RasterOp::SrcCopy},
        Draw{"far outside", 1e9, -1e9, 195, 135, 0, 0, 195, 135, RasterOp::SrcCopy}));

TEST(Canvas, RandomDrawsMatchReference) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> pos(-300, 900), len(1, 500);
  const PicturePtr p = PatternPicture(17, 11, 5);
  Canvas canvas(50, 40);
  std::vector<std::uint32_t> expected = Snapshot(canvas);
  for (int i = 0; i < 2000; ++i) {
    // Positions are single precision in the show; round them the same way here.
    const Float32 x = Float32(pos(rng)), y = Float32(pos(rng)), w = Float32(len(rng)),
                  h = Float32(len(rng));
    const bool stretch = i % 3 == 0;
    const Float32 sx = Float32(pos(rng) / 4), sy = Float32(pos(rng) / 4);
    const Float32 sw = stretch ? Float32(len(rng)) : w, sh = stretch ? Float32(len(rng)) : h;
    const RasterOp op = i % 2 ? RasterOp::SrcErase : RasterOp::SrcCopy;
    DrawPictureReference(expected, 50, 40, *p, x, y, w, h, sx, sy, sw, sh, op);
    canvas.DrawPicture(*p, x, y, w, h, sx, sy, sw, sh, op);
    ASSERT_EQ(Snapshot(canvas), expected) << "draw " << i;
  }
}

// Blank fills skip what the canvas knows to be blank already. Whatever mix of
// draws comes, the pixels stay those of the plain form, and every pixel that
// differs from what was last presented lies inside the changed rectangle.
TEST(Canvas, BlankFillsSkipOnlyWhatIsBlankAlready) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-200, 800), len(1, 700);
  std::uniform_int_distribution<int> kind(0, 5);
  const PicturePtr p = PatternPicture(23, 17, 8);
  Canvas canvas(48, 36);
  const PicturePtr blank = canvas.BlankPicture();
  std::vector<std::uint32_t> expected = Snapshot(canvas);
  std::vector<std::uint32_t> presented = expected;
  canvas.TakeChanged();
  for (int i = 0; i < 3000; ++i) {
    const Float32 x = Float32(pos(rng)), y = Float32(pos(rng)), w = Float32(len(rng)),
                  h = Float32(len(rng));
    const int k = kind(rng);
    if (k <= 2) {  // the blank: unstretched as the slides draw it, or stretched as the bands
      const Float32 sw = k == 2 ? Float32(len(rng)) : w, sh = k == 2 ? Float32(len(rng)) : h;
      DrawPictureReference(expected, 48, 36, *blank, x, y, w, h, 0, 0, sw, sh, RasterOp::SrcCopy);
      canvas.DrawPicture(*blank, x, y, w, h, 0, 0, sw, sh);
    } else if (k == 5 && i % 50 == 0) {
      canvas.ClearCanvas();
      std::fill(expected.begin(), expected.end(), kBackgroundColour);
    } else {
      const RasterOp op = k == 4 ? RasterOp::SrcErase : RasterOp::SrcCopy;
      const PicturePtr& from = k == 5 ? blank : p;  // SRCERASE of the blank is no blank fill
      const RasterOp use = k == 5 ? RasterOp::SrcErase : op;
      DrawPictureReference(expected, 48, 36, *from, x, y, w, h, 0, 0, w, h, use);
      canvas.DrawPicture(*from, x, y, w, h, 0, 0, w, h, use);
    }
    ASSERT_EQ(Snapshot(canvas), expected) << "draw " << i;
    if (i % 3 == 0) {
      const PixelRegion changed = canvas.TakeChanged();
      for (int py = 0; py < 36; ++py)
        for (int px = 0; px < 48; ++px) {
          const std::size_t at = std::size_t(py) * 48 + px;
          const bool inside = std::any_of(changed.begin(), changed.end(), [&](const PixelRect& r) {
            return px >= r.x0 && px < r.x1 && py >= r.y0 && py < r.y1;
          });
          ASSERT_TRUE(inside || presented[at] == expected[at])
              << "draw " << i << " at " << px << "," << py;
        }
      presented = expected;
    }
  }
}

// Rows are copied from their end where the target lies just past the source
// modulo 4 KB; across 1100 places every distance modulo 4 KB occurs.
TEST(Canvas, WideCopiesAtEveryPlaceMatchReference) {
  const PicturePtr p = PatternPicture(300, 3, 6);
  Canvas canvas(1400, 3);
  std::vector<std::uint32_t> expected = Snapshot(canvas);
  for (int x = 0; x < 1100; ++x) {
    DrawPictureReference(expected, 1400, 3, *p, x * 15.0, 0, 4500, 45, 0, 0, 4500, 45,
                         RasterOp::SrcCopy);
    canvas.DrawPicture(*p, Float32(x * 15), 0);
    ASSERT_EQ(Snapshot(canvas), expected) << "at " << x;
  }
}

TEST(Canvas, WritesThroughMutablePixelsAreNotMistakenForBlank) {
  Canvas canvas(8, 4);
  canvas.ClearCanvas();
  canvas.MutablePixels()[9] = kBlack;
  canvas.DrawPicture(*canvas.BlankPicture(), 0, 0);
  EXPECT_EQ(canvas.Pixel(1, 1), kBackgroundColour);
}

// A pixel is written when its centre (p + 0.5) x 15 lies in [x, x + w).
TEST(Canvas, PixelCentreRule) {
  struct Case {
    double x, w;
    int first, end;
  } cases[] = {
      {0, 15, 0, 1},           {7.5, 15, 0, 1},  {7.6, 15, 1, 2}, {8, 7, 1, 1},
      {-7.5, 15, 0, 0},        {-7.4, 15, 0, 1}, {-8, 15, 0, 0},  {2865, 15, 191, 192},
      {2872.5, 0.1, 191, 192}, {0, 7.5, 0, 0},   {0, 7.6, 0, 1},  {30, 45, 2, 5},
  };
  const PicturePtr white = Picture::Solid(100, 1, 0xFFFFFFFFu);
  for (const Case& c : cases) {
    Canvas canvas(8 + 200, 1);
    canvas.DrawPicture(*white, Float32(c.x), 0, Float32(c.w), 15, 0, 0, Float32(c.w), 15);
    int first = -1, end = -1;
    for (int px = 0; px < canvas.WidthPixels(); ++px) {
      if (canvas.Pixel(px, 0) == 0xFFFFFFFFu) {
        if (first < 0) first = px;
        end = px + 1;
      }
    }
    if (c.first == c.end) {
      EXPECT_EQ(first, -1) << "x=" << c.x << " w=" << c.w;
    } else {
      EXPECT_EQ(first, c.first) << "x=" << c.x << " w=" << c.w;
      EXPECT_EQ(end, c.end) << "x=" << c.x << " w=" << c.w;
    }
  }
}

TEST(Canvas, SrcEraseCombinesColourBits) {
  const PicturePtr p = Picture::Solid(1, 1, 0xFF5A3CF0u);
  struct Case {
    std::uint32_t target, expected;
  } cases[] = {
      {0xFF5A3CF0u, kBlack},                          // the picture over itself
      {kBlack, 0xFF5A3CF0u},                          // black paints the picture back
      {kBackgroundColour, 0xFF5A3CF0u & ~0x050000u},  // less the background's bits
      {0xFFFFFFFFu, kBlack},
  };
  for (const Case& c : cases) {
    Canvas canvas(1, 1);
    canvas.DrawPicture(*Picture::Solid(1, 1, c.target), 0, 0);
    canvas.DrawPicture(*p, 0, 0, 15, 15, 0, 0, 15, 15, RasterOp::SrcErase);
    EXPECT_EQ(canvas.Pixel(0, 0), c.expected) << std::hex << c.target;
  }
}

// A column drawn again where the whole picture stands lands on the same
// pixels: erasing column by column leaves true black, also at odd twips.
TEST(Canvas, ColumnsEraseThePictureTheyCameFrom) {
  for (double left : {0.0, 45.0, 52.0, 59.5, 100.25}) {
    const PicturePtr p = PatternPicture(20, 6, 9);
    Canvas canvas(40, 10);
    canvas.DrawPicture(*p, Float32(left), 15);
    for (int col = 0; col < 20; ++col) {
      canvas.DrawPicture(*p, Float32(left + col * 15), 15, 15, 90, Float32(col * 15), 0, 15, 90,
                         RasterOp::SrcErase);
    }
    for (int y = 1; y < 7; ++y)
      for (int x = 0; x < 40; ++x) {
        const std::uint32_t px = canvas.Pixel(x, y);
        EXPECT_TRUE(px == kBlack || px == kBackgroundColour) << "left " << left << " at " << x;
      }
  }
}

TEST(Canvas, BlankPictureCoversFromItsCornerToTheCanvasEdges) {
  Canvas canvas(30, 20);
  canvas.DrawPicture(*PatternPicture(30, 20, 1), 0, 0);
  canvas.DrawPicture(*canvas.BlankPicture(), 150, 75);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(canvas.Pixel(x, y) == kBackgroundColour, x >= 10 && y >= 5) << x << "," << y;
}

TEST(Canvas, TracksTheChangedRegion) {
  Canvas canvas(100, 80);
  EXPECT_EQ(Rects(canvas.TakeChanged()), (std::vector<PixelRect>{{0, 0, 100, 80}}));  // all new
  EXPECT_TRUE(canvas.TakeChanged().Empty());
  const PicturePtr p = PatternPicture(10, 10, 2);
  canvas.DrawPicture(*p, 150, 300);
  canvas.DrawPicture(*p, 600, 45, 15, 15, 0, 0, 15, 15);
  // Apart: presented apart, not as the box around both.
  EXPECT_EQ(Rects(canvas.TakeChanged()),
            (std::vector<PixelRect>{{40, 3, 41, 4}, {10, 20, 20, 30}}));
  canvas.DrawPicture(*p, -1000, -1000);  // nothing visible
  EXPECT_TRUE(canvas.TakeChanged().Empty());
  // Clearing rewrites what is not blank already: at least both pictures.
  canvas.ClearCanvas();
  const PixelRect cleared = canvas.TakeChanged().Bounds();
  EXPECT_EQ(cleared.Union({10, 3, 41, 30}), cleared);
  canvas.ClearCanvas();  // blank already: nothing changes
  EXPECT_TRUE(canvas.TakeChanged().Empty());
}

TEST(Canvas, ResizeKeepsWhatOverlapsAndFillsTheRest) {
  Canvas canvas(4, 3);
  canvas.DrawPicture(*PatternPicture(4, 3, 4), 0, 0);
  canvas.Resize(6, 2);
  EXPECT_EQ(canvas.Pixel(3, 1), PatternPixel(4, 3, 1));
  EXPECT_EQ(canvas.Pixel(4, 0), kBackgroundColour);
  EXPECT_EQ(canvas.BlankPicture()->WidthPixels(), 6);
  EXPECT_EQ(canvas.BlankPicture()->HeightPixels(), 2);
}

}  // namespace
}  // namespace lumivel

namespace lumivel {
namespace {

// Memory of the test's own, as a screen gives it, that says when the canvas
// waits for its readers and when it goes.
struct Log {
  std::vector<std::pair<int, int>> made;
  int waits = 0;
  int gone = 0;
};

class WatchedMemory final : public CanvasMemory {
 public:
  WatchedMemory(std::vector<std::uint32_t>& pixels, Log& log)
      : CanvasMemory(pixels.data()), log_(log) {}
  ~WatchedMemory() override { ++log_.gone; }

 private:
  void WaitForReaders() override { ++log_.waits; }
  Log& log_;
};

class WatchedSource final : public CanvasMemorySource {
 public:
  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int w, int h) override {
    log.made.push_back({w, h});
    if (plain) return nullptr;
    blocks.emplace_back(std::size_t(w) * h, 0xDEADBEEFu);
    return std::make_unique<WatchedMemory>(blocks.back(), log);
  }
  Log log;
  bool plain = false;
  std::deque<std::vector<std::uint32_t>> blocks;
};

TEST(CanvasMemory, ComesFromTheSourceAtEachSizeAndKeepsWhatOverlaps) {
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "the source has none: plain memory" : "the source's memory");
    WatchedSource source;
    source.plain = plain;
    Canvas canvas(&source);
    canvas.Resize(4, 3);
    canvas.DrawPicture(*PatternPicture(4, 3, 4), 0, 0);
    canvas.Resize(6, 2);
    EXPECT_EQ(source.log.made, (std::vector<std::pair<int, int>>{{4, 3}, {6, 2}}));
    if (!plain) {
      EXPECT_EQ(canvas.Pixels(), source.blocks.back().data());
      EXPECT_EQ(source.log.gone, 1);  // the first block, once copied
    }
    EXPECT_EQ(canvas.Pixel(3, 1), PatternPixel(4, 3, 1));
    EXPECT_EQ(canvas.Pixel(5, 0), kBackgroundColour);  // not what the block held
    EXPECT_EQ(canvas.Pixel(4, 1), kBackgroundColour);
  }
}

// Memory that the window system reads: every kind of write waits for it
// first, once, and only after a presentation marked it read.
TEST(CanvasMemory, TheFirstWriteAfterAPresentationWaitsForTheReaders) {
  const PicturePtr p = PatternPicture(10, 10, 3);
  const std::vector<std::pair<const char*, std::function<void(Canvas&)>>> writes = {
      {"a copy", [&](Canvas& c) { c.DrawPicture(*p, 0, 0); }},
      {"a stretched SRCERASE",
       [&](Canvas& c) { c.DrawPicture(*p, 0, 0, 300, 300, 0, 0, 150, 150, RasterOp::SrcErase); }},
      {"a blank fill",
       [&](Canvas& c) { c.DrawPicture(*c.BlankPicture(), 0, 0, 600, 600, 0, 0, 600, 600); }},
      {"clearing", [](Canvas& c) { c.ClearCanvas(); }},
      {"MutablePixels", [](Canvas& c) { c.MutablePixels()[0] = 0; }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    WatchedSource source;
    Canvas canvas(&source);
    canvas.Resize(40, 30);
    canvas.DrawPicture(*p, 15 * 20, 15 * 10);  // something for the blank to cover
    EXPECT_EQ(source.log.waits, 0) << "nobody read it yet";
    canvas.TakeChanged();
    canvas.Memory()->MarkRead();
    canvas.DrawPicture(*p, -1000, -1000);  // writes nothing
    EXPECT_EQ(source.log.waits, 0);
    write(canvas);
    write(canvas);
    EXPECT_EQ(source.log.waits, 1);
  }
}

TEST(CanvasMemory, ACopyIsASnapshotInMemoryOfItsOwn) {
  WatchedSource source;
  Canvas canvas(&source);
  canvas.Resize(8, 6);
  canvas.DrawPicture(*PatternPicture(8, 6, 5), 0, 0);
  Canvas copy = canvas;
  EXPECT_NE(copy.Pixels(), canvas.Pixels());
  EXPECT_EQ(Snapshot(copy), Snapshot(canvas));
  EXPECT_EQ(source.log.made.size(), 1u);
  canvas.ClearCanvas();
  EXPECT_EQ(copy.Pixel(7, 5), PatternPixel(5, 7, 5));
}

// Draws larger than the caches take a path of their own: the same pixels
// as the plain form, at every alignment of the target.
TEST(Canvas, LargeCopiesMatchThePlainForm) {
  const int w = 1031, h = 613;  // more pixels than the large path's threshold
  const PicturePtr ground = PatternPicture(w, h, 1);
  const PicturePtr p = PatternPicture(w + 7, h, 2);
  for (const int shift : {0, 1, 2, 3, 5, 17}) {
    SCOPED_TRACE(shift);
    Canvas canvas(w, h);
    canvas.DrawPicture(*ground, 0, 0);
    std::vector<std::uint32_t> expected = Snapshot(canvas);
    const Float32 x = Float32(shift * kTwipsPerPixel), sx = Float32(3 * kTwipsPerPixel);
    const Float32 tw = Float32((w - shift) * kTwipsPerPixel), th = Float32(h * kTwipsPerPixel);
    DrawPictureReference(expected, w, h, *p, x, 0, tw, th, sx, 0, tw, th, RasterOp::SrcCopy);
    canvas.DrawPicture(*p, x, 0, tw, th, sx, 0, tw, th);
    ASSERT_EQ(Snapshot(canvas), expected);
  }
}

}  // namespace
}  // namespace lumivel
