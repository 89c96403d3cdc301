/*
 * Finds which part of a picture a transition draws by running its real routine on a private stage.
 * Solid pictures of the right sizes fill the holders, and an output that paints nothing turns each
 * draw from the watched holder into a pixel rectangle and unites them. Because the routines
 * themselves are run, a change to one changes the answer with it. The cache in front keeps recent
 * answers and holds its lock only to look up and store.
 */
#include "transitions/reads.h"

#include <cmath>

#include "platform/base/errors.h"
#include "stage/stage.h"
#include "transitions/transition_table.h"

namespace lumivel {

namespace {

class StillScreen final : public Screen {
 public:
  StillScreen(int w, int h) : w_(w), h_(h) {}
  int WidthPixels() const override { return w_; }
  int HeightPixels() const override { return h_; }
  double RefreshHz() const override { return 60; }
  void Present(Canvas&) override {}

 private:
  int w_, h_;
};

// Time stands still and sleeps return at once, so a routine runs without real waits. A loop
// waiting for Now to advance would not end.
class StillClock final : public Clock {
 public:
  Micros Now() override { return 0; }
  void SleepUntil(Micros) override {}
};

// The picture pixels [first, last] along one axis that the canvas's draw
// reads: those under the target's pixels on the canvas, as Canvas::DrawPicture
// maps them.
PixelSpan ReadSpan(double t, double tl, double s, double sl, int picture_px, int canvas_px) {
  PixelSpan span = TwipsToPixelSpan(t, tl);
  span.begin = std::max(span.begin, 0);
  span.end = std::min(span.end, canvas_px);
  // Written as a negated comparison so that a NaN source length is refused too.
  if (span.Empty() || !(sl > 0) || std::isnan(s)) return {};
  PixelSpan read;
  if (sl == tl) {
    // Unscaled draws move by whole pixels: a picture placed 100 pixels left of the canvas, read
    // from its start, gives shift 100, so canvas columns 0 to 320 read 100 to 420 before clipping.
    const double shift = std::floor((s - t) / kTwipsPerPixel + 0.5);
    // Keeps the conversion to int in range, and NaN fails the test as well.
    if (!(std::abs(shift) < double(1 << 30))) return {};
    read = {span.begin + int(shift), span.end + int(shift)};
  } else {
    const auto source_of = [&](int p) {
      return TwipsToPictureIndex(s + (PixelCentreTwips(p) - t) * sl / tl);
    };
    // The end is exclusive, so the last pixel's source is looked up first and one added after.
    read = {source_of(span.begin), source_of(span.end - 1) + 1};
  }
  return {std::max(read.begin, 0), std::min(read.end, picture_px)};
}

// Stands in for the canvas: keeps the rectangle around what the draws from
// one holder read.
class ReadWatch final : public StageOutput {
 public:
  ReadWatch(const PictureHolder& watched, int screen_w, int screen_h)
      : watched_(watched), screen_w_(screen_w), screen_h_(screen_h) {}

  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                   Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp) override {
    // Compared by address, not by picture: both holders carry the same picture during a run.
    if (&from != &watched_) return;
    const Picture& p = *from.Picture();
    const PixelSpan cols = ReadSpan(x, w, sx, sw, p.WidthPixels(), screen_w_);
    const PixelSpan rows = ReadSpan(y, h, sy, sh, p.HeightPixels(), screen_h_);
    if (cols.Empty() || rows.Empty()) return;
    read = read.Union({cols.begin, rows.begin, cols.end, rows.end});
  }
  void ClearCanvas() override {}
  void BeginTransition() override {}
  void EndFrame() override {}
  void NominalDraw() override {}
  void DelayWait(Int16) override {}

  PixelRect read;

 private:
  const PictureHolder& watched_;
  int screen_w_, screen_h_;
};

PixelRect Reads(Int16 type, const Placement& at, bool exit) {
  const PixelRect whole{0, 0, at.width_px, at.height_px};
  const TransitionType* row = FindTransitionType(type);
  if (!row) return whole;
  const TransitionRoutine routine = exit ? row->exit : row->entry;
  StillScreen screen(at.screen_w_px, at.screen_h_px);
  StillClock clock;
  Stage stage(screen, clock);
  const PicturePtr picture = Picture::Solid(at.width_px, at.height_px, kAlphaBits);
  const PicturePtr blank = Picture::Solid(at.screen_w_px, at.screen_h_px, kBackgroundColour);
  stage.incoming.SetPicture(picture);
  stage.on_screen.SetPicture(picture);
  stage.blank_beside.SetPicture(blank);
  stage.blank_above_below.SetPicture(blank);
  ReadWatch watch(exit ? stage.on_screen : stage.incoming, at.screen_w_px, at.screen_h_px);
  stage.output = &watch;
  try {
    // A step of zero makes the slides' loop throw, and the whole picture is the answer. Other
    // exceptions pass through to the caller.
    routine(stage, at.cycle);
  } catch (const RuntimeError&) {
    return whole;
  }
  return watch.read;
}

PixelRect AnyTypeReads(const Placement& at, bool exit) {
  PixelRect all;
  for (const TransitionType& one : kTransitionTypes) all = all.Union(Reads(one.number, at, exit));
  return all;
}

PixelRect TypeReads(Int16 type, const Placement& at, bool exit) {
  return type == kRandomTransition ? AnyTypeReads(at, exit) : Reads(type, at, exit);
}

}  // namespace

PixelRect EntryReads(Int16 type, const Placement& at) { return TypeReads(type, at, false); }

PixelRect ExitReads(Int16 type, const Placement& at) { return TypeReads(type, at, true); }

PixelRect ReadsCache::Get(Int16 type, const Placement& at, bool exit) {
  {
    // Released before the work below: Get calls itself for random, and locking this mutex twice on
    // one thread is not allowed. Two threads may therefore work out the same answer and both store
    // it, which costs only a slot.
    const std::lock_guard lock(mutex_);
    for (const Answer& a : answers_)
      if (a.valid && a.type == type && a.exit == exit && a.at == at) return a.read;
  }
  PixelRect read;
  if (type == kRandomTransition) {
    // Through the cached answers of each type: the cycle asks for its own type's next.
    for (const TransitionType& one : kTransitionTypes) read = read.Union(Get(one.number, at, exit));
  } else {
    read = Reads(type, at, exit);
  }
  const std::lock_guard lock(mutex_);
  // Overwrites the oldest slot once all 32 are used. A random request stores up to 13 answers, the
  // 12 types and itself, so its entry and exit fit together.
  answers_[next_] = {true, type, exit, at, read};
  next_ = (next_ + 1) % answers_.size();
  return read;
}

}  // namespace lumivel
