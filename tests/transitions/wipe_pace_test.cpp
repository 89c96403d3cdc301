#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/support/pace_fixture.h"
#include "tests/transitions/wipe_fixture.h"

namespace lumivel::test {
namespace {

// A 640 x 480 picture centred on a 1024 x 768 screen.
struct Scene {
  explicit Scene(Int16 animation_delay = 10000) { f.SetCycleValues(animation_delay); }
  void Outgoing() { f.PutOnScreen(picture, 2880, 2160); }
  void Incoming() { f.Incoming(picture); }

  ShowFixture f;
  PicturePtr picture = PatternPicture(640, 480, 3);
};

struct PaceCase {
  Int16 type;
  Int16 animation_delay;
  Micros exit_us;
  Micros entry_us;
  Micros trailing_us;  // a draw after the exit's last DelayWait, waited out by the next one
};

void PrintTo(const PaceCase& c, std::ostream* os) {
  *os << "type " << c.type << " at " << c.animation_delay;
}

class WipePace : public ::testing::TestWithParam<PaceCase> {};

// Each draw 0.5 ms, each DelayWait animation_delay x 0.1 us, on the virtual clock.
TEST_P(WipePace, VirtualDuration) {
  const PaceCase c = GetParam();
  Scene s(c.animation_delay);
  s.Outgoing();
  ExitTransition(s.f.show, s.f.cycle, c.type);
  EXPECT_EQ(s.f.clock.Now(), c.exit_us) << "exit";
  s.Incoming();
  EntryTransition(s.f.show, s.f.cycle, c.type);
  EXPECT_EQ(s.f.clock.Now(), c.exit_us + c.trailing_us + c.entry_us) << "exit, then entry";

  Scene alone(c.animation_delay);
  alone.Incoming();
  EntryTransition(alone.f.show, alone.f.cycle, c.type);
  EXPECT_EQ(alone.f.clock.Now(), c.entry_us) << "entry alone";
}

// Blinds: 21 passes of 32 draws (16 for type 8); closing curtains: 241 passes
// of 2 draws (321 for type 10); opening curtains the same plus the band.
INSTANTIATE_TEST_SUITE_P(
    Wipes, WipePace,
    ::testing::Values(
        PaceCase{7, 10000, 357000, 357000, 500}, PaceCase{7, 2000, 340200, 340200, 500},
        PaceCase{7, 20000, 378000, 378000, 500}, PaceCase{8, 10000, 272000, 272000, 500},
        PaceCase{8, 2000, 259200, 259200, 500}, PaceCase{8, 20000, 288000, 288000, 500},
        PaceCase{9, 10000, 482000, 482000, 500}, PaceCase{9, 2000, 289200, 289200, 500},
        PaceCase{9, 20000, 723000, 723000, 500}, PaceCase{10, 10000, 642000, 642000, 500},
        PaceCase{10, 2000, 385200, 385200, 500}, PaceCase{10, 20000, 963000, 963000, 500},
        PaceCase{11, 10000, 482500, 482000, 0}, PaceCase{11, 2000, 289700, 289200, 0},
        PaceCase{11, 20000, 723500, 723000, 0}, PaceCase{12, 10000, 642500, 642000, 0},
        PaceCase{12, 2000, 385700, 385200, 0}, PaceCase{12, 20000, 963500, 963000, 0}),
    [](const auto& info) {
      return "type" + std::to_string(info.param.type) + "_delay" +
             std::to_string(info.param.animation_delay);
    });

// A change of picture, exit then entry, as the slide cycle runs it. Returns
// how long it took.
Micros ChangeOfPicture(Scene& s, Int16 type) {
  const Micros start = s.f.clock.Now();
  s.Outgoing();
  ExitTransition(s.f.show, s.f.cycle, type);
  s.Incoming();
  EntryTransition(s.f.show, s.f.cycle, type);
  return s.f.clock.Now() - start;
}

class EveryType : public ::testing::TestWithParam<Int16> {};

// A picture stands still for 10 s between two changes: the second takes the
// same time as the first, neither less (a budget left from the last change)
// nor more.
TEST_P(EveryType, AChangeAfterAPictureStoodStillTakesItsTimeAgain) {
  Scene s;
  const Micros first = ChangeOfPicture(s, GetParam());
  ASSERT_GT(first, 0);
  s.f.clock.Advance(10'000'000);
  EXPECT_EQ(ChangeOfPicture(s, GetParam()), first);
}

std::vector<Int16> TypeNumbers() {
  std::vector<Int16> numbers;
  for (const TransitionType& row : kTransitionTypes) numbers.push_back(row.number);
  return numbers;
}

INSTANTIATE_TEST_SUITE_P(Types, EveryType,
                         ::testing::ValuesIn(TypeNumbers()),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

struct SlowCase {
  Int16 type;
  Micros draw_us;
  Micros present_us;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
  *os << "type " << c.type << ", draw " << c.draw_us << " us, present " << c.present_us << " us";
}

class SlowMachinePace : public ::testing::TestWithParam<SlowCase> {};

// Draws and presentations that take time, from far below the nominal pace to
// well above it: a change of picture takes the time it takes on a machine
// where they cost nothing, or what the machine spent on it when that is
// longer. What may be left over: the costliest frame at the end of the exit
// and at the end of the entry, where no later wait absorbs it.
TEST_P(SlowMachinePace, AChangeTakesTheLongerOfItsNominalTimeAndItsWork) {
  const SlowCase c = GetParam();
  Scene fast;
  const Micros nominal = ChangeOfPicture(fast, c.type);

  Scene s;
  SlowMachine<headless::VirtualClock> machine(s.f.recording, s.f.clock, c.draw_us);
  s.f.show.output = &machine;
  s.f.screen.on_present = [&](const Canvas&, const PixelRect&) { machine.Spend(c.present_us); };
  const Micros took = ChangeOfPicture(s, c.type);
  const Micros bound = std::max(nominal, machine.spent_us);
  EXPECT_GE(took, bound) << "nominal " << nominal << ", spent " << machine.spent_us;
  EXPECT_LE(took, bound + 2 * machine.costliest_frame_us)
      << "nominal " << nominal << ", spent " << machine.spent_us;
}

std::vector<SlowCase> SlowCases() {
  std::vector<SlowCase> cases;
  // draw, present: a curtain's line at 1920 x 1080, a blinds' column, draws
  // slower than nominal, and everything slow.
  const std::pair<Micros, Micros> machines[] = {{20, 1500}, {300, 4000}, {600, 0}, {2500, 12000}};
  for (const TransitionType& type : kTransitionTypes) {
    for (const auto& [draw, present] : machines) cases.push_back({type.number, draw, present});
  }
  cases.push_back({7, 0, 30000});  // a presentation slower than a refresh
  cases.push_back({1, 0, 30000});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, SlowMachinePace, ::testing::ValuesIn(SlowCases()),
                         [](const auto& info) {
                           const SlowCase& c = info.param;
                           return "type" + std::to_string(c.type) + "_draw" +
                                  std::to_string(c.draw_us) + "_present" +
                                  std::to_string(c.present_us);
                         });

std::string Steps(const Stage& show, const std::vector<ShowEvent>& events) {
  std::string s;
  for (const ShowEvent& e : events) {
    if (e.kind == ShowEvent::DelayWait) s += 'D';
    if (e.kind == ShowEvent::Clear) s += 'C';
    if (e.kind == ShowEvent::Draw) s += e.from == &show.blank_beside ? 'B' : 'P';
  }
  return s;
}

struct EmptyHolderCase {
  Int16 type;
  bool exit;
  const char* steps;  // D DelayWait, C ClearCanvas, B blank picture, P picture
  Micros duration_us;
};

void PrintTo(const EmptyHolderCase& c, std::ostream* os) {
  *os << "type " << c.type << (c.exit ? " exit" : " entry");
}

class EmptyHolder : public ::testing::TestWithParam<EmptyHolderCase> {};

// A holder without a picture is 0 x 0: one pass, whose draws all fail. The
// routine still runs its DelayWait and its other steps and returns normally;
// a draw that failed takes no time.
TEST_P(EmptyHolder, EveryOtherStepStillRuns) {
  const EmptyHolderCase c = GetParam();
  Scene s;
  s.f.cycle.picture_left = 2880;
  s.f.cycle.picture_top = 2160;
  const TransitionType& type = *FindTransitionType(c.type);
  EXPECT_NO_THROW((c.exit ? type.exit : type.entry)(s.f.show, s.f.cycle));
  EXPECT_EQ(Steps(s.f.show, s.f.recording.events), c.steps);
  EXPECT_EQ(s.f.clock.Now(), c.duration_us);
}

INSTANTIATE_TEST_SUITE_P(
    Wipes, EmptyHolder,
    ::testing::Values(EmptyHolderCase{7, true, "DC", 1000}, EmptyHolderCase{7, false, "D", 1000},
                      EmptyHolderCase{8, true, "DC", 1000}, EmptyHolderCase{8, false, "D", 1000},
                      EmptyHolderCase{9, true, "DB", 1000}, EmptyHolderCase{9, false, "D", 1000},
                      EmptyHolderCase{10, true, "DB", 1000}, EmptyHolderCase{10, false, "D", 1000},
                      EmptyHolderCase{11, true, "BD", 1500}, EmptyHolderCase{11, false, "D", 1000},
                      EmptyHolderCase{12, true, "BD", 1500}, EmptyHolderCase{12, false, "D", 1000}),
    [](const auto& info) {
      return "type" + std::to_string(info.param.type) + (info.param.exit ? "_exit" : "_entry");
    });

struct FailingDrawCase {
  Int16 type;
  bool exit;
  std::size_t picture_draws;  // of all the picture draws, those that did not fail
  std::size_t passes;
};

void PrintTo(const FailingDrawCase& c, std::ostream* os) {
  *os << "type " << c.type << (c.exit ? " exit" : " entry");
}

class OverflowingPosition : public ::testing::TestWithParam<FailingDrawCase> {};

// picture_left (picture_top) 100 twips below the 32-bit limit: the whole-number sum
// picture_left + offset overflows from the pass with offset 105 on. Only the draws
// that need that sum fail; every other draw and every DelayWait still runs.
// Blinds need it for all 32 strips, so 7 passes draw; curtains only for the
// near line, so the far lines all draw.
TEST_P(OverflowingPosition, OnlyThatDrawIsAbandoned) {
  const FailingDrawCase c = GetParam();
  Scene s;
  c.exit ? s.Outgoing() : s.Incoming();
  Along::ForType(c.type).Origin(s.f.cycle) = INT32_MAX - 100;
  const TransitionType& type = *FindTransitionType(c.type);
  EXPECT_NO_THROW((c.exit ? type.exit : type.entry)(s.f.show, s.f.cycle));
  const std::string steps = Steps(s.f.show, s.f.recording.events);
  EXPECT_EQ(std::size_t(std::count(steps.begin(), steps.end(), 'P')), c.picture_draws);
  EXPECT_EQ(std::size_t(std::count(steps.begin(), steps.end(), 'D')), c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Wipes, OverflowingPosition,
    ::testing::Values(FailingDrawCase{7, true, 224, 21}, FailingDrawCase{7, false, 224, 21},
                      FailingDrawCase{8, true, 224, 16}, FailingDrawCase{8, false, 224, 16},
                      FailingDrawCase{9, true, 248, 241}, FailingDrawCase{9, false, 248, 241},
                      FailingDrawCase{10, true, 328, 321}, FailingDrawCase{10, false, 328, 321},
                      FailingDrawCase{11, true, 248, 241}, FailingDrawCase{11, false, 248, 241},
                      FailingDrawCase{12, true, 328, 321}, FailingDrawCase{12, false, 328, 321}),
    [](const auto& info) {
      return "type" + std::to_string(info.param.type) + (info.param.exit ? "_exit" : "_entry");
    });

class NoBlankPicture : public ::testing::TestWithParam<Int16> {};

// Without the blank picture the band or the closing draw fails; every pass
// still runs in full and the exit returns normally.
TEST_P(NoBlankPicture, PassesStillRun) {
  const Int16 type = GetParam();
  Scene s;
  s.Outgoing();
  s.f.show.blank_beside.SetPicture(nullptr);
  EXPECT_NO_THROW(ExitTransition(s.f.show, s.f.cycle, type));
  const std::string steps = Steps(s.f.show, s.f.recording.events);
  const std::size_t passes = (type == 9 || type == 11) ? 241 : 321;
  EXPECT_EQ(steps, [&] {
    std::string want;
    for (std::size_t i = 0; i < passes; ++i) want += "PPD";
    return want;
  }());
}

INSTANTIATE_TEST_SUITE_P(Wipes, NoBlankPicture,
                         ::testing::Values(Int16(9), Int16(10), Int16(11), Int16(12)),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

}  // namespace
}  // namespace lumivel::test
