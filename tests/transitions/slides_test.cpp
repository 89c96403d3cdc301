/*
 * Runs each slide routine on a prepared fixture and compares what it did with the worked cases of
 * the family files. PrepareSlide sets up the state; the routine then draws once through its show
 * and cycle. SlideFrames reads the recorded draws, splits them into frames and closing draws, and
 * checks positions, holders and rectangles in twips. SlideCanvas looks only at pixels, at the last
 * present and after the return. A last test feeds steps that cannot be formed to types 1 to 6.
 */
#include <algorithm>
#include <sstream>

#include "platform/base/errors.h"
#include "tests/transitions/slide_fixture.h"

namespace lumivel::test {

void PrepareSlide(ShowFixture& f, const Slide& slide) {
  // Inverts the mapping from setting to step: 10000 gives 24 pixels and 20000 gives 4. The
  // assertion below guards this formula, but a failure there leaves only this function, not the
  // calling test.
  f.SetCycleValues(Int16(22000 - 500 * slide.step_pixels));
  ASSERT_EQ(f.cycle.step_pixels, slide.step_pixels);
  Canvas& canvas = f.show.canvas;
  std::fill_n(canvas.MutablePixels(), canvas.WidthPixels() * canvas.HeightPixels(), kDirt);
  const PicturePtr moving = PatternPicture(slide.width_px, slide.height_px, kMovingSeed);
  // Must come before the exit branch: the centred place read there from the cycle depends on this
  // picture's size.
  f.Incoming(moving);
  if (slide.exit) {
    f.PutOnScreen(moving, f.cycle.picture_left, f.cycle.picture_top);
    // Swaps the picture alone, so the cycle keeps the place of the moving one. The other size and
    // seed make a draw from the wrong holder show up.
    f.show.incoming.SetPicture(PatternPicture(64, 48, kOtherSeed));
  }
  f.show.canvas.TakeChanged();
}

namespace {

const PictureHolder& HolderIn(const Stage& show, Holder h) {
  switch (h) {
    case Holder::incoming:
      return show.incoming;
    case Holder::on_screen:
      return show.on_screen;
    case Holder::blank_beside:
      return show.blank_beside;
    case Holder::blank_above_below:
      return show.blank_above_below;
  }
  // Reached only by a value outside the four enumerators.
  return show.incoming;
}

// Compares addresses, so the pointer must come from this very show; any other, null included,
// gives "?".
const char* NameOf(const Stage& show, const PictureHolder* p) {
  for (Holder h :
       {Holder::incoming, Holder::on_screen, Holder::blank_beside, Holder::blank_above_below}) {
    if (p == &HolderIn(show, h)) {
      // Indexed by the enumerator's value, so the order must stay that of Holder.
      static const char* const names[] = {"incoming", "on_screen", "blank_beside",
                                          "blank_above_below"};
      return names[int(h)];
    }
  }
  return "?";
}

std::string Describe(const Stage& show, const ShowEvent& e) {
  std::ostringstream s;
  s << NameOf(show, e.from) << " (" << e.x << ", " << e.y << ", " << e.w << ", " << e.h << ", "
    << e.sx << ", " << e.sy << ", " << e.sw << ", " << e.sh << ")";
  return s.str();
}

void ExpectDraws(const Stage& show, const std::vector<ShowEvent>& drawn,
                 const std::vector<ExpectedDraw>& expected) {
  // Stops before the loop, which indexes both lists with one counter.
  ASSERT_EQ(drawn.size(), expected.size());
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const ShowEvent& e = drawn[k];
    const ExpectedDraw& x = expected[k];
    const PictureHolder& from = HolderIn(show, x.from);
    const bool whole = x.w < 0;
    // Sizes are read after the routine has returned, so a whole draw matches only if its holder
    // still has the size it was drawn with.
    const Float32 w = whole ? from.Width() : Float32(x.w);
    const Float32 h = whole ? from.Height() : Float32(x.h);
    const Float32 sw = whole ? from.Width() : Float32(x.sw);
    const Float32 sh = whole ? from.Height() : Float32(x.sh);
    const bool same = e.kind == ShowEvent::Draw && e.from == &from && e.x == Float32(x.x) &&
                      e.y == Float32(x.y) && e.w == w && e.h == h && e.sx == Float32(x.sx) &&
                      e.sy == Float32(x.sy) && e.sw == sw && e.sh == sh &&
                      e.op == RasterOp::SrcCopy;
    EXPECT_TRUE(same) << "draw " << k << ": " << Describe(show, e);
  }
}

std::vector<ShowEvent> AfterLastFrame(const RecordingShow& recording) {
  const auto& events = recording.events;
  auto last = std::find_if(events.rbegin(), events.rend(),
                           [](const ShowEvent& e) { return e.kind == ShowEvent::EndFrame; });
  // The base of a reverse iterator points one past the element found, here the first event after
  // the last EndFrame. With no EndFrame at all, every event is returned.
  return {last.base(), events.end()};
}

TEST_P(SlideFrames, MatchTheExample) {
  const FrameCase& c = GetParam();
  ShowFixture f;
  PrepareSlide(f, c.slide);
  c.slide.routine(f.show, f.cycle);

  for (const ShowEvent& e : f.recording.events) {
    ASSERT_TRUE(e.kind == ShowEvent::Draw || e.kind == ShowEvent::EndFrame)
        << "a slide neither clears nor waits in a DelayWait";
  }
  const auto frames = f.recording.Frames();
  ASSERT_EQ(int(frames.size()), c.frames);
  const PictureHolder& moving = c.slide.exit ? f.show.on_screen : f.show.incoming;
  // Later frames are held to the position of their first draw and to the order of holders; full
  // rectangles are compared for the first frame only. In EntryDiagonalLeft_PortraitStep4, frame
  // 188 must lie at 15360 - 188 x 60 = 4080 and 11520 - 188 x 56 = 992.
  for (int i = 0; i < c.frames; ++i) {
    const auto& frame = frames[std::size_t(i)];
    const Float32 x = Float32(c.first.x + i * c.step.x);
    const Float32 y = Float32(c.first.y + i * c.step.y);
    // The size test comes first so that frame[0] exists, which needs at least one draw in each
    // case's first_frame.
    bool same = frame.size() == c.first_frame.size() && frame[0].from == &moving &&
                frame[0].x == x && frame[0].y == y;
    for (std::size_t k = 0; same && k < frame.size(); ++k) {
      same = frame[k].from == &HolderIn(f.show, c.first_frame[k].from);
    }
    if (!same) {
      ADD_FAILURE() << "frame " << i << " should draw at (" << x << ", " << y << "); first draw "
                    << (frame.empty() ? "none" : Describe(f.show, frame[0]));
      // One wrong step would shift every later frame too, so only the first mismatch is reported.
      break;
    }
  }
  // Also ties the table's own figures together: 2880 - 34 x 360 = -9360 for ExitRightToLeft.
  EXPECT_EQ(frames.back()[0].x, Float32(c.last.x));
  EXPECT_EQ(frames.back()[0].y, Float32(c.last.y));
  {
    SCOPED_TRACE("first frame");
    ExpectDraws(f.show, frames.front(), c.first_frame);
  }
  {
    SCOPED_TRACE("after the last frame");
    ExpectDraws(f.show, AfterLastFrame(f.recording), c.closing);
  }
  // An entry moves its draws, not the holder: EntryLeftToRight ends with a draw at 2880 while
  // incoming still rests at -9600.
  EXPECT_EQ(f.show.incoming.Left(), Float32(c.holder_after.x));
  EXPECT_EQ(f.show.incoming.Top(), Float32(c.holder_after.y));
}

// Takes a bare pointer, so the caller must supply 1024 x 768 pixels in rows without gaps.
void ExpectPixels(const std::uint32_t* pixels, const std::vector<Layer>& layers) {
  const int w = kWholeCanvas.x1, h = kWholeCanvas.y1;
  std::vector<const Layer*> top(std::size_t(w) * h, nullptr);
  for (const Layer& layer : layers) {
    const PixelRect r = layer.rect.Intersect(kWholeCanvas);
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) top[std::size_t(y) * w + x] = &layer;
  }
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Layer* layer = top[std::size_t(y) * w + x];
      // A pixel under no layer is skipped just like an Unchecked one.
      if (!layer || layer->what == Content::Unchecked) continue;
      std::uint32_t want = kDirt;
      if (layer->what == Content::Blank) want = kBackgroundColour;
      // With ox = -624, canvas column 0 must show picture column 624 and column 15 the last one,
      // 639.
      if (layer->what == Content::Picture)
        want = PatternPixel(kMovingSeed, x - layer->ox, y - layer->oy);
      const std::uint32_t got = pixels[std::size_t(y) * w + x];
      // Counts every wrong pixel but describes only the first five.
      if (got != want && wrong++ < 5) {
        first << " (" << x << ", " << y << "): 0x" << std::hex << got << " instead of 0x" << want
              << std::dec;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels" << first.str();
}

TEST_P(SlideCanvas, MatchesTheExample) {
  const CanvasCase& c = GetParam();
  ShowFixture f;
  PrepareSlide(f, c.slide);
  std::vector<std::uint32_t> last_frame;
  if (!c.at_last_frame.empty()) {
    // Each present overwrites the copy, so the one left is the last frame, provided the closing
    // draws are not presented before the routine returns.
    f.screen.on_present = [&](const Canvas& canvas, const PixelRect&) {
      last_frame.assign(canvas.Pixels(), canvas.Pixels() + std::size_t(canvas.WidthPixels()) *
                                                               canvas.HeightPixels());
    };
  }
  c.slide.routine(f.show, f.cycle);
  if (!c.at_last_frame.empty()) {
    SCOPED_TRACE("at the last frame");
    ASSERT_FALSE(last_frame.empty());
    ExpectPixels(last_frame.data(), c.at_last_frame);
  }
  SCOPED_TRACE("when the routine returns");
  ExpectPixels(f.show.canvas.Pixels(), c.at_end);
}

// A step that cannot be formed is a run-time error of the cycle: an overflow
// never wraps, and a zero step never hangs the show.
TEST(Slides, StepThatCannotBeFormedIsARunTimeError) {
  struct Bad {
    const char* what;
    Int32 pixel;
    Int16 step_pixels;
  };
  // 2^28 x 24 = 6442450944 exceeds the Int32 limit of 2147483647; 15 x 0 gives the zero step.
  for (const Bad bad : {Bad{"overflowing step", 1 << 28, 24}, Bad{"zero step", 15, 0}}) {
    for (Int16 type = 1; type <= 6; ++type) {
      for (bool exit : {kExit, kEntry}) {
        SCOPED_TRACE(std::string(bad.what) + ", type " + std::to_string(type) +
                     (exit ? " exit" : " entry"));
        ShowFixture f;
        // Prepared with a valid step, since PrepareSlide asserts the one it is given; the bad
        // values replace it afterwards. The routine stays null because it is taken from the
        // transition table.
        PrepareSlide(f, {nullptr, exit, 640, 480, 24});
        f.cycle.twips_per_pixel_x = f.cycle.twips_per_pixel_y = bad.pixel;
        f.cycle.step_pixels = bad.step_pixels;
        const TransitionType& routines = *FindTransitionType(type);
        EXPECT_THROW((exit ? routines.exit : routines.entry)(f.show, f.cycle), RuntimeError);
        // The error must come before the first frame is finished, not partway through the slide.
        EXPECT_TRUE(f.recording.Frames().empty());
      }
    }
  }
}

}  // namespace
}  // namespace lumivel::test
