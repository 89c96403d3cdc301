#include <gtest/gtest.h>

#include "tests/transitions/wipe_fixture.h"

namespace lumivel::test {
namespace {

struct BlindCase {
  const char* what;
  Int16 type;
  int along_px;
  Int32 pixel;  // twips_per_pixel_x or twips_per_pixel_y: one pass's step
  double pitch;
  Int32 limit;
  int passes;
};

void PrintTo(const BlindCase& c, std::ostream* os) { *os << c.what; }

class BlindPasses : public ::testing::TestWithParam<BlindCase> {};

// Every pass draws the 32 strips in order, strip k at S x k + offset, one
// pixel thick across the whole picture; the DelayWait ends each pass; the exit
// then clears the canvas and the entry stops.
TEST_P(BlindPasses, StripsAndPasses) {
  const BlindCase c = GetParam();
  for (const bool exit : {true, false}) {
    SCOPED_TRACE(exit ? "exit" : "entry");
    WipeShow w(c.type, 1024, 768);
    (w.a.x ? w.f.cycle.twips_per_pixel_x : w.f.cycle.twips_per_pixel_y) = c.pixel;
    const PicturePtr p = w.Picture(c.along_px, 100);
    exit ? w.OnScreen(p) : w.f.Incoming(p);
    const PictureHolder& from = exit ? w.f.show.on_screen : w.f.show.incoming;
    const double origin = w.a.Origin(w.f.cycle);
    exit ? w.Exit() : w.Entry();

    const auto& events = w.f.recording.events;
    const auto passes = w.f.recording.Frames(ShowEvent::DelayWait);
    ASSERT_EQ(passes.size(), std::size_t(c.passes));
    EXPECT_EQ(events.front().kind, ShowEvent::Draw) << "no DelayWait before the first pass";
    EXPECT_LE(Int32(c.pixel * (c.passes - 1)), c.limit);
    EXPECT_GT(Int32(c.pixel * c.passes), c.limit);
    for (int i = 0; i < c.passes; ++i) {
      ASSERT_EQ(passes[i].size(), 32u) << "pass " << i;
      const double d = double(c.pixel) * i;
      for (int k = 0; k < 32; ++k) {
        const ShowEvent& e = passes[i][k];
        SCOPED_TRACE(::testing::Message() << "pass " << i << ", strip " << k);
        ASSERT_EQ(e.from, &from);
        EXPECT_EQ(e.op, exit ? RasterOp::SrcErase : RasterOp::SrcCopy);
        EXPECT_EQ(w.a.Pos(e), Float32(c.pitch * k + (origin + d)));
        EXPECT_EQ(w.a.Src(e), Float32(c.pitch * k + d));
        EXPECT_EQ(w.a.Len(e), c.pixel);
        EXPECT_EQ(w.a.SrcLen(e), c.pixel);
        EXPECT_EQ(w.a.CrossPos(e), w.a.CrossOrigin(w.f.cycle));
        EXPECT_EQ(w.a.CrossSrc(e), 0);
        EXPECT_EQ(w.a.CrossLen(e), 1500);
        EXPECT_EQ(w.a.CrossSrcLen(e), 1500);
      }
    }
    const auto last_delay = std::find_if(events.rbegin(), events.rend(), [](const ShowEvent& e) {
      return e.kind == ShowEvent::DelayWait;
    });
    const std::size_t after = std::size_t(last_delay - events.rbegin());
    if (exit) {
      ASSERT_EQ(after, 1u);
      EXPECT_EQ(events.back().kind, ShowEvent::Clear);
    } else {
      EXPECT_EQ(after, 0u) << "the entry has no final draw";
    }
  }
}

// With one pixel of 15 twips a tie never changes the number of passes, so the
// ties run with a one-twip step, which makes every offset up to the limit a pass.
INSTANTIATE_TEST_SUITE_P(
    Blinds, BlindPasses,
    ::testing::Values(BlindCase{"vertical 9600", 7, 640, 15, 300, 300, 21},
                      BlindCase{"vertical 12150", 7, 810, 15, 379, 380, 26},
                      BlindCase{"vertical tie down 9360", 7, 624, 1, 292, 292, 293},
                      BlindCase{"vertical tie up 9840", 7, 656, 1, 307, 308, 309},
                      BlindCase{"horizontal 7200", 8, 480, 15, 225, 225, 16},
                      BlindCase{"horizontal 9600", 8, 640, 15, 300, 300, 21},
                      BlindCase{"horizontal 12150", 8, 810, 15, 379, 380, 26},
                      BlindCase{"horizontal tie down 9360", 8, 624, 1, 292, 292, 293},
                      BlindCase{"horizontal tie up 9840", 8, 656, 1, 307, 308, 309}),
    [](const auto& info) {
      return "type" + std::to_string(info.param.type) + "_" + std::to_string(info.param.along_px) +
             "px_step" + std::to_string(info.param.pixel);
    });

struct BlindExitCase {
  Int16 type;
  int along_px, across_px;
  int strip_px;  // S in pixels
  int screen_along, screen_across;
};

void PrintTo(const BlindExitCase& c, std::ostream* os) { *os << "type " << c.type; }

class BlindExit : public ::testing::TestWithParam<BlindExitCase> {};

// Just before the ClearCanvas: every line erased once is true black, except
// where the canvas showed something else (a mixture); the first line of
// strips 1 to 31, drawn again in the last pass, shows the picture again; the
// line strip 31 asks for beyond the picture is left as it was.
TEST_P(BlindExit, CanvasBeforeAndAfterTheClear) {
  const BlindExitCase c = GetParam();
  WipeShow w(c.type, c.screen_along, c.screen_across);
  const PicturePtr p = w.Picture(c.along_px, c.across_px);
  w.OnScreen(p);
  const int l0 = w.FirstLine(), x0 = w.FirstCrossLine();
  auto mixed = [](int j, int i) { return j >= 5 && j <= 12 && i >= 5 && i <= 12; };
  for (int j = 0; j < c.along_px; ++j)
    for (int i = 0; i < c.across_px; ++i)
      if (mixed(j, i)) w.a.Set(w.f.show.canvas, l0 + j, x0 + i, kOther);
  CanvasWatch watch(w.f);
  w.Exit();

  ASSERT_TRUE(watch.before_clear);
  ExpectCanvas(
      *watch.before_clear, w.a,
      [&](int line, int cross) -> std::optional<std::uint32_t> {
        const int j = line - l0, i = cross - x0;
        if (j < 0 || j >= c.along_px || i < 0 || i >= c.across_px) return kMarker;
        const std::uint32_t src = w.a.At(*p, j, i);
        if (mixed(j, i)) return Erased(src, kOther);
        if (j > 0 && j % c.strip_px == 0) return src;
        return kBlack;
      },
      "before the clear");
  ExpectCanvas(
      w.f.show.canvas, w.a, [](int, int) { return std::optional(kBackgroundColour); },
      "after the exit");
}

INSTANTIATE_TEST_SUITE_P(Blinds, BlindExit,
                         ::testing::Values(BlindExitCase{7, 640, 480, 20, 1024, 768},
                                           BlindExitCase{8, 480, 640, 15, 768, 1024}),
                         [](const auto& info) { return "type" + std::to_string(info.param.type); });

struct BlindEntryCase {
  Int16 type;
  int along_px;
  std::vector<int> unpainted;  // picture lines that no pass reaches
};

void PrintTo(const BlindEntryCase& c, std::ostream* os) {
  *os << "type " << c.type << ", " << c.along_px << " pixels";
}

class BlindEntry : public ::testing::TestWithParam<BlindEntryCase> {};

// The entry paints over whatever the canvas shows and has no final draw: what
// the passes do not reach keeps its colour, inside and beyond the picture.
TEST_P(BlindEntry, PaintsOverTheCanvas) {
  const BlindEntryCase c = GetParam();
  WipeShow w(c.type, 1000, 200);
  const PicturePtr p = w.Picture(c.along_px, 100);
  w.f.Incoming(p);
  w.Entry();
  const int l0 = w.FirstLine(), x0 = w.FirstCrossLine();
  ExpectCanvas(
      w.f.show.canvas, w.a,
      [&](int line, int cross) -> std::optional<std::uint32_t> {
        const int j = line - l0, i = cross - x0;
        if (j < 0 || j >= c.along_px || i < 0 || i >= 100) return kMarker;
        if (std::count(c.unpainted.begin(), c.unpainted.end(), j)) return kMarker;
        return w.a.At(*p, j, i);
      },
      "after the entry");
}

// 12150 twips: strip 31 ends at 12139, so the last 11 twips hold no pass,
// and the pixel whose centre lies there stays unpainted.
INSTANTIATE_TEST_SUITE_P(Blinds, BlindEntry,
                         ::testing::Values(BlindEntryCase{7, 640, {}},
                                           BlindEntryCase{7, 810, {809}},
                                           BlindEntryCase{8, 640, {}},
                                           BlindEntryCase{8, 810, {809}}),
                         [](const auto& info) {
                           return "type" + std::to_string(info.param.type) + "_" +
                                  std::to_string(info.param.along_px) + "px";
                         });

}  // namespace
}  // namespace lumivel::test
