#include <gtest/gtest.h>

#include "tests/transitions/wipe_fixture.h"

namespace lumivel::test {
namespace {

bool Opening(Int16 type) { return type >= 11; }

struct CurtainCase {
  const char* what;
  Int16 type;
  int along_px, across_px;
  int screen_along, screen_across;
  int passes;
  Int32 first_offset, last_offset;
  std::vector<int> twice;   // canvas lines drawn by two passes' draws
  std::vector<int> missed;  // canvas lines of the picture no draw reaches
};

void PrintTo(const CurtainCase& c, std::ostream* os) { *os << c.what; }

class CurtainPasses : public ::testing::TestWithParam<CurtainCase> {};

void ExpectBlankDraw(const ShowEvent& e, WipeShow& w, double along, double cross, double len,
                     double cross_len, const char* what) {
  SCOPED_TRACE(what);
  const PictureHolder& blank = w.f.show.blank_beside;
  ASSERT_EQ(e.kind, ShowEvent::Draw);
  ASSERT_EQ(e.from, &blank);
  EXPECT_EQ(e.op, RasterOp::SrcCopy);
  EXPECT_EQ(w.a.Pos(e), along);
  EXPECT_EQ(w.a.CrossPos(e), cross);
  EXPECT_EQ(w.a.Len(e), len);
  EXPECT_EQ(w.a.CrossLen(e), cross_len);
  EXPECT_EQ(e.sx, 0);
  EXPECT_EQ(e.sy, 0);
  EXPECT_EQ(e.sw, blank.Width());
  EXPECT_EQ(e.sh, blank.Height());
}

// Two draws a pass, near line first, then the DelayWait; the offsets, the
// closing draw or the band, and which canvas lines the draws reach.
TEST_P(CurtainPasses, DrawsAndLines) {
  const CurtainCase c = GetParam();
  const double screen_along = c.screen_along * 15.0, screen_across = c.screen_across * 15.0;
  const double size = c.along_px * 15.0;
  const Int32 step = Opening(c.type) ? -15 : 15;
  for (const bool exit : {true, false}) {
    SCOPED_TRACE(exit ? "exit" : "entry");
    WipeShow w(c.type, c.screen_along, c.screen_across);
    const PicturePtr p = w.Picture(c.along_px, c.across_px);
    exit ? w.OnScreen(p) : w.f.Incoming(p);
    const PictureHolder& from = exit ? w.f.show.on_screen : w.f.show.incoming;
    const double origin = w.a.Origin(w.f.cycle);
    exit ? w.Exit() : w.Entry();

    auto passes = w.f.recording.Frames(ShowEvent::DelayWait);
    ASSERT_EQ(passes.size(), std::size_t(c.passes));
    if (exit && Opening(c.type)) {
      ASSERT_FALSE(passes[0].empty());
      ExpectBlankDraw(passes[0][0], w, screen_along / 2, 0, 15, screen_across, "the band");
      passes[0].erase(passes[0].begin());
    }
    for (int i = 0; i < c.passes; ++i) {
      SCOPED_TRACE(::testing::Message() << "pass " << i);
      ASSERT_EQ(passes[i].size(), 2u);
      const double d = c.first_offset + double(step) * i;
      const ShowEvent& near = passes[i][0];
      const ShowEvent& far = passes[i][1];
      for (const ShowEvent* e : {&near, &far}) {
        ASSERT_EQ(e->from, &from);
        EXPECT_EQ(e->op, exit ? RasterOp::SrcErase : RasterOp::SrcCopy);
        EXPECT_EQ(w.a.Len(*e), 15);
        EXPECT_EQ(w.a.SrcLen(*e), 15);
        EXPECT_EQ(w.a.CrossPos(*e), w.a.CrossOrigin(w.f.cycle));
        EXPECT_EQ(w.a.CrossSrc(*e), 0);
        EXPECT_EQ(w.a.CrossLen(*e), c.across_px * 15.0);
        EXPECT_EQ(w.a.CrossSrcLen(*e), c.across_px * 15.0);
      }
      EXPECT_EQ(w.a.Pos(near), origin + d);
      EXPECT_EQ(w.a.Src(near), d);
      EXPECT_EQ(w.a.Pos(far), Float32((size + origin) - d));
      EXPECT_EQ(w.a.Src(far), size - d);
      if (i == c.passes - 1) {
        EXPECT_EQ(d, c.last_offset);
      }
    }
    const auto& events = w.f.recording.events;
    if (exit && !Opening(c.type)) {
      ASSERT_GE(events.size(), 2u);
      EXPECT_EQ(events[events.size() - 2].kind, ShowEvent::DelayWait);
      ExpectBlankDraw(events.back(), w, screen_along / 2 - 150, 0,
                      w.a.x ? w.f.show.ScreenWidthTwips() : w.f.show.ScreenHeightTwips(),
                      screen_across, "the closing draw");
    } else {
      EXPECT_EQ(events.back().kind, ShowEvent::DelayWait)
          << "the last pass ends with its DelayWait";
    }

    const std::vector<int> written = LinesWritten(w.f.recording.Draws(), from, w.a, c.screen_along);
    const int l0 = w.FirstLine();
    for (int line = l0; line < std::min(l0 + c.along_px, c.screen_along); ++line) {
      const int want = std::count(c.twice.begin(), c.twice.end(), line)     ? 2
                       : std::count(c.missed.begin(), c.missed.end(), line) ? 0
                                                                            : 1;
      EXPECT_EQ(written[line], want) << "canvas line " << line;
    }
    if (!exit) {
      // Over a canvas of another colour, with no final draw: a missed line keeps it.
      const int x0 = w.FirstCrossLine();
      ExpectCanvas(
          w.f.show.canvas, w.a,
          [&](int line, int cross) -> std::optional<std::uint32_t> {
            const int j = line - l0, i = cross - x0;
            if (j < 0 || j >= c.along_px || i < 0 || i >= c.across_px) return kMarker;
            if (std::count(c.missed.begin(), c.missed.end(), line)) return kMarker;
            return w.a.At(*p, j, i);
          },
          "after the entry");
    }
  }
}

// Closing on a 1024 x 768 screen: 7200 meets on the line at 3600, drawn twice;
// 7215 (limit 3608) and 7245 (limit 3622) meet between two lines. Opening on
// 800 x 600: the band line 300 is where the two first draws meet; 7215 starts at
// 3608 with the lower line at 3607 and ends at 8, leaving the top line.
INSTANTIATE_TEST_SUITE_P(
    Curtains, CurtainPasses,
    ::testing::Values(
        CurtainCase{"closing vertical 7200", 9, 480, 640, 768, 1024, 241, 0, 3600, {384}, {}},
        CurtainCase{"closing vertical 7215", 9, 481, 640, 768, 1024, 241, 0, 3600, {}, {}},
        CurtainCase{"closing vertical 7245", 9, 483, 640, 768, 1024, 242, 0, 3615, {}, {}},
        CurtainCase{"closing horizontal 7200", 10, 480, 640, 768, 1024, 241, 0, 3600, {384}, {}},
        CurtainCase{"closing horizontal 7215", 10, 481, 640, 768, 1024, 241, 0, 3600, {}, {}},
        CurtainCase{"closing horizontal 7245", 10, 483, 640, 768, 1024, 242, 0, 3615, {}, {}},
        CurtainCase{"opening vertical 7200", 11, 480, 640, 600, 800, 241, 3600, 0, {300}, {}},
        CurtainCase{"opening vertical 7215", 11, 481, 640, 600, 800, 241, 3608, 8, {300}, {59}},
        CurtainCase{"opening vertical 7245", 11, 483, 640, 600, 800, 242, 3622, 7, {300}, {}},
        CurtainCase{"opening vertical taller than the screen",
                    11,
                    800,
                    640,
                    600,
                    800,
                    401,
                    6000,
                    0,
                    {400},
                    {}},
        CurtainCase{"opening horizontal 7200", 12, 480, 640, 600, 800, 241, 3600, 0, {300}, {}},
        CurtainCase{"opening horizontal 7215", 12, 481, 640, 600, 800, 241, 3608, 8, {300}, {59}},
        CurtainCase{"opening horizontal 7245", 12, 483, 640, 600, 800, 242, 3622, 7, {300}, {}},
        CurtainCase{"opening horizontal wider than the screen",
                    12,
                    800,
                    640,
                    600,
                    800,
                    401,
                    6000,
                    0,
                    {400},
                    {}}),
    [](const auto& info) {
      return "type" + std::to_string(info.param.type) + "_" + std::to_string(info.param.along_px) +
             "px";
    });

// The outgoing picture 480 x 640 pixels (along x across), centred, with a
// patch of the canvas showing another colour over it.
struct ExitScene {
  explicit ExitScene(Int16 type, int along_px, int screen_along, int screen_across)
      : w(type, screen_along, screen_across), along_px(along_px), p(w.Picture(along_px, 640)) {
    w.OnScreen(p);
    l0 = w.FirstLine();
    x0 = w.FirstCrossLine();
    for (int j = 5; j <= 12; ++j)
      for (int i = 5; i <= 12; ++i) w.a.Set(w.f.show.canvas, l0 + j, x0 + i, kOther);
  }
  bool Mixed(int j, int i) const { return j >= 5 && j <= 12 && i >= 5 && i <= 12; }
  bool Inside(int j, int i) const { return j >= 0 && j < along_px && i >= 0 && i < 640; }
  std::uint32_t Src(int j, int i) const { return w.a.At(*p, j, i); }

  WipeShow w;
  int along_px;
  PicturePtr p;
  int l0 = 0, x0 = 0;
};

class ClosingExit : public ::testing::TestWithParam<Int16> {};

// 7200 high on a 768-line screen: the picture on lines 144 to 623; the closing
// draw covers from (5760 - 150) / 15 = line 374 on.
TEST_P(ClosingExit, Canvas) {
  ExitScene s(GetParam(), 480, 768, 1024);
  CanvasWatch watch(s.w.f);
  s.w.Exit();

  ASSERT_TRUE(watch.first_delay);
  ExpectCanvas(
      *watch.first_delay, s.w.a,
      [&](int line, int cross) -> std::optional<std::uint32_t> {
        const int j = line - s.l0, i = cross - s.x0;
        if (i < 0 || i >= 640) return std::nullopt;
        if (j == 0) return kBlack;
        if (j == 479) return s.Src(j, i);  // its turn comes in the second pass
        if (j == 480) return kMarker;      // asked for beyond the picture: untouched
        return std::nullopt;
      },
      "after the first pass");
  ExpectCanvas(
      *watch.last_delay, s.w.a,
      [&](int line, int cross) -> std::optional<std::uint32_t> {
        const int j = line - s.l0, i = cross - s.x0;
        if (!s.Inside(j, i)) return kMarker;
        if (s.Mixed(j, i)) return Erased(s.Src(j, i), kOther);
        if (j == 240) return s.Src(j, i);  // erased by the near draw, painted back by the far one
        return kBlack;
      },
      "after the last pass");
  ExpectCanvas(
      s.w.f.show.canvas, s.w.a,
      [&](int line, int cross) -> std::optional<std::uint32_t> {
        const int j = line - s.l0, i = cross - s.x0;
        if (line >= 374) return kBackgroundColour;
        if (!s.Inside(j, i)) return kMarker;
        return s.Mixed(j, i) ? Erased(s.Src(j, i), kOther) : kBlack;
      },
      "after the closing draw");
}

INSTANTIATE_TEST_SUITE_P(Curtains, ClosingExit, ::testing::Values(Int16(9), Int16(10)),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

struct OpeningExitCase {
  Int16 type;
  int along_px;
  int middle_line;  // the canvas line both first draws reach
};

void PrintTo(const OpeningExitCase& c, std::ostream* os) {
  *os << "type " << c.type << ", " << c.along_px << " pixels";
}

class OpeningExit : public ::testing::TestWithParam<OpeningExitCase> {};

// Screen 800 x 600 (12000 x 9000 twips): the band covers line 300 (4500 to 4515)
// from edge to edge. Centred 480 lines sit on lines 60 to 539, and the middle
// line is the band line; a picture of 800 lines stands at the top edge, its
// middle at line 400, and the pass with offset 4500 paints its line 300 back
// over the band.
TEST_P(OpeningExit, Canvas) {
  const OpeningExitCase c = GetParam();
  ExitScene s(c.type, c.along_px, 600, 800);
  CanvasWatch watch(s.w.f);
  s.w.Exit();
  const std::uint32_t bg = kBackgroundColour;

  if (c.middle_line == 300) {
    ASSERT_TRUE(watch.first_delay);
    ExpectCanvas(
        *watch.first_delay, s.w.a,
        [&](int line, int cross) -> std::optional<std::uint32_t> {
          const int j = line - s.l0, i = cross - s.x0;
          const bool inside = s.Inside(j, i);
          if (line == 300) return inside ? Erased(s.Src(j, i), Erased(s.Src(j, i), bg)) : bg;
          if (line == 299 || line == 301) return inside ? s.Src(j, i) : kMarker;
          return std::nullopt;
        },
        "after the first pass");
  }
  ExpectCanvas(
      s.w.f.show.canvas, s.w.a,
      [&](int line, int cross) -> std::optional<std::uint32_t> {
        const int j = line - s.l0, i = cross - s.x0;
        const bool inside = s.Inside(j, i);
        if (line == 300 && !inside) return bg;
        if (!inside) return kMarker;  // also the line the last far draw asks for below the picture
        if (s.Mixed(j, i)) return Erased(s.Src(j, i), kOther);
        if (line == 300 && c.middle_line == 300)
          return Erased(s.Src(j, i), Erased(s.Src(j, i), bg));
        if (line == 300) return Erased(s.Src(j, i), bg);
        if (line == c.middle_line) return s.Src(j, i);  // erased, then painted back
        return kBlack;
      },
      "after the exit");
}

INSTANTIATE_TEST_SUITE_P(Curtains, OpeningExit,
                         ::testing::Values(OpeningExitCase{11, 480, 300},
                                           OpeningExitCase{12, 480, 300},
                                           OpeningExitCase{11, 800, 400},
                                           OpeningExitCase{12, 800, 400}),
                         [](const auto& info) {
                           return "type" + std::to_string(info.param.type) + "_" +
                                  std::to_string(info.param.along_px) + "px";
                         });

}  // namespace
}  // namespace lumivel::test
