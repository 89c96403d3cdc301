#pragma once
// The wipes seen along the direction their passes advance, so that one test
// covers a vertical type and its horizontal mirror: "along" is x for the types
// that draw columns (7, 10, 12) and y for those that draw rows (8, 9, 11).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "show/show_window.h"
#include "tests/support/reference_draw_fixture.h"
#include "tests/support/show_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel::test {

inline constexpr std::uint32_t kBlack = 0xFF000000u;
// Channels below 16: never a pattern pixel, neither black nor the background.
inline constexpr std::uint32_t kMarker = 0xFF0A0B0Cu;
inline constexpr std::uint32_t kOther = 0xFF0F0E0Du;  // another colour the canvas may show

struct Along {
  bool x;  // the passes advance along x

  static Along ForType(Int16 type) { return {type == 7 || type == 10 || type == 12}; }

  int W(int along, int across) const { return x ? along : across; }
  int H(int along, int across) const { return x ? across : along; }
  std::uint32_t At(const Canvas& c, int along, int across) const {
    return x ? c.Pixel(along, across) : c.Pixel(across, along);
  }
  std::uint32_t At(const Picture& p, int along, int across) const {
    return x ? p.Pixel(along, across) : p.Pixel(across, along);
  }
  void Set(Canvas& c, int along, int across, std::uint32_t v) const {
    const int px = x ? along : across, py = x ? across : along;
    c.MutablePixels()[std::size_t(py) * c.WidthPixels() + px] = v;
  }
  double Pos(const ShowEvent& e) const { return x ? e.x : e.y; }
  double Len(const ShowEvent& e) const { return x ? e.w : e.h; }
  double Src(const ShowEvent& e) const { return x ? e.sx : e.sy; }
  double SrcLen(const ShowEvent& e) const { return x ? e.sw : e.sh; }
  double CrossPos(const ShowEvent& e) const { return x ? e.y : e.x; }
  double CrossLen(const ShowEvent& e) const { return x ? e.h : e.w; }
  double CrossSrc(const ShowEvent& e) const { return x ? e.sy : e.sx; }
  double CrossSrcLen(const ShowEvent& e) const { return x ? e.sh : e.sw; }
  Int32& Origin(Cycle& c) const { return x ? c.picture_left : c.picture_top; }
  Int32& CrossOrigin(Cycle& c) const { return x ? c.picture_top : c.picture_left; }
};

// A show whose screen and pictures are given along and across a type's axis.
struct WipeShow {
  WipeShow(Int16 type, int screen_along_px, int screen_across_px)
      : type(type),
        a(Along::ForType(type)),
        f(a.W(screen_along_px, screen_across_px), a.H(screen_along_px, screen_across_px)) {
    Fill(kMarker);
  }

  PicturePtr Picture(int along_px, int across_px, std::uint32_t seed = 1) const {
    return PatternPicture(a.W(along_px, across_px), a.H(along_px, across_px), seed);
  }
  void Fill(std::uint32_t colour) {
    std::fill_n(f.show.canvas.MutablePixels(),
                std::size_t(f.show.canvas.WidthPixels()) * f.show.canvas.HeightPixels(), colour);
  }
  // The outgoing picture, centred as the slide cycle left it.
  void OnScreen(const PicturePtr& p) {
    f.PutOnScreen(p, CentredOrigin(f.show.ScreenWidthTwips(), p->WidthPixels() * 15.0),
                  CentredOrigin(f.show.ScreenHeightTwips(), p->HeightPixels() * 15.0));
  }
  // The outgoing picture at a place of the test's choosing, along and across.
  void OnScreenAt(const PicturePtr& p, Int32 along, Int32 across) {
    f.PutOnScreen(p, a.x ? along : across, a.x ? across : along);
  }

  void Exit() { FindTransitionType(type)->exit(f.show, f.cycle); }
  void Entry() { FindTransitionType(type)->entry(f.show, f.cycle); }

  // The canvas line that shows the picture's first line (along, across).
  int FirstLine() { return TwipsToPixelSpan(a.Origin(f.cycle), 1e9).begin; }
  int FirstCrossLine() { return TwipsToPixelSpan(a.CrossOrigin(f.cycle), 1e9).begin; }

  Int16 type;
  Along a;
  ShowFixture f;
};

// Stands in front of the fixture's recording and keeps the canvas as the
// routine showed it at its first and its last DelayWait, and just before
// ClearCanvas.
class CanvasWatch final : public ShowWatch {
 public:
  explicit CanvasWatch(ShowFixture& f) : ShowWatch(*f.show.output), f_(f), next_(f.show.output) {
    f.show.output = this;
  }
  ~CanvasWatch() override { f_.show.output = next_; }
  std::optional<Canvas> first_delay, last_delay, before_clear;

 protected:
  void Seen(const ShowEvent& e) override {
    if (e.kind == ShowEvent::DelayWait) {
      if (!first_delay) first_delay = f_.show.canvas;
      last_delay = f_.show.canvas;
    }
    if (e.kind == ShowEvent::Clear) before_clear = f_.show.canvas;
  }

 private:
  ShowFixture& f_;
  StageOutput* next_;
};

// How many draws from `from` wrote each canvas line (along), by the
// pixel-centre rule: a line counts when its centre lies in the target and its
// source point lies inside the picture.
inline std::vector<int> LinesWritten(const std::vector<ShowEvent>& draws, const PictureHolder& from,
                                     Along a, int canvas_lines) {
  const int picture_lines = a.x ? from.Picture()->WidthPixels() : from.Picture()->HeightPixels();
  std::vector<int> count(std::size_t(canvas_lines), 0);
  for (const ShowEvent& e : draws) {
    if (e.from != &from) continue;
    const PixelSpan span = TwipsToPixelSpan(a.Pos(e), a.Len(e));
    for (int p = std::max(span.begin, 0); p < std::min(span.end, canvas_lines); ++p) {
      const int src = TwipsToPictureIndex(a.Src(e) + PixelCentreTwips(p) - a.Pos(e));
      if (src >= 0 && src < picture_lines) ++count[std::size_t(p)];
    }
  }
  return count;
}

// Checks every canvas pixel, given along and across, against expected(line,
// cross), which returns nothing where the test does not care; reports how many
// differ and the first of them.
template <class Expected>
void ExpectCanvas(const Canvas& c, Along a, Expected expected, const std::string& what) {
  const int lines = a.x ? c.WidthPixels() : c.HeightPixels();
  const int crosses = a.x ? c.HeightPixels() : c.WidthPixels();
  int wrong = 0;
  std::string first;
  for (int line = 0; line < lines; ++line) {
    for (int cross = 0; cross < crosses; ++cross) {
      const std::optional<std::uint32_t> want = expected(line, cross);
      const std::uint32_t got = a.At(c, line, cross);
      if (!want || got == *want) continue;
      if (wrong++ == 0) {
        first = "line " + std::to_string(line) + ", across " + std::to_string(cross) + ": got " +
                ::testing::PrintToString(got) + ", want " + ::testing::PrintToString(*want);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what << "; first at " << first;
}

}  // namespace lumivel::test
