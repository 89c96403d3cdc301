// A key or a click in the middle of a transition ends the show at its next
// frame: once the show is ending nothing more of the cycle can be seen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/time/pacer.h"
#include "tests/show/show_program_fixture.h"

namespace lumivel {
namespace {

using test::ShowHarness;

constexpr Micros kFrameMicros = 16'667;  // a refresh at 60 Hz

struct MidTransitionCase {
  const char* what;
  int transition;
  int cycle;      // the one whose middle the input falls in, from 0
  Micros within;  // the end comes this long after the input at the most
  headless::Input input;
};

void PrintTo(const MidTransitionCase& c, std::ostream* out) { *out << c.what; }

// What a run presented, and when.
struct ShowRun {
  std::optional<int> exit_code;
  Micros end = 0;
  std::vector<Micros> presents;
  std::vector<Micros> starts, ends;  // of the cycles
};

ShowRun RunShow(const MidTransitionCase& c, std::optional<Micros> input_at) {
  ShowHarness h;
  h.WriteSettings(1000, "D:\\", c.transition, 10000);
  h.Picture("a.bmp", 1000, 700, 0xC02020);
  h.Picture("b.bmp", 1000, 700, 0x2020C0);
  ShowRun run;
  h.program->screen.on_present = [&](const Canvas&, const PixelRect&) {
    run.presents.push_back(h.program->clock.Now());
  };
  h.program->on_timer = [&](Micros t) { run.starts.push_back(t); };
  h.program->after_timer = [&](Micros t) { run.ends.push_back(t); };
  if (input_at) h.program->Schedule(c.input, *input_at);
  run.exit_code = h.Run(20'000'000);
  run.end = h.program->clock.Now();
  return run;
}

class InputMidTransition : public ::testing::TestWithParam<MidTransitionCase> {};

// The show as it runs untouched tells where the middle of the cycle is; with
// the input there, the program ends within a frame of it, having shown
// exactly the frames shown before it, and those of the rest never.
TEST_P(InputMidTransition, EndsTheProgramAtTheNextFrame) {
  const MidTransitionCase& c = GetParam();
  const ShowRun untouched = RunShow(c, std::nullopt);
  ASSERT_GT(untouched.ends.size(), std::size_t(c.cycle));
  const Micros start = untouched.starts[std::size_t(c.cycle)];
  const Micros end = untouched.ends[std::size_t(c.cycle)];
  ASSERT_GT(end - start, 20 * c.within) << "too short a cycle to fall in the middle of";
  const Micros input_at = start + (end - start) / 2;

  const ShowRun stopped = RunShow(c, input_at);
  EXPECT_EQ(stopped.exit_code, kExitNormal);
  EXPECT_GE(stopped.end, input_at);
  EXPECT_LE(stopped.end - input_at, c.within);
  // A frame due at the input's very time is one of the rest.
  std::vector<Micros> shown_before;
  for (const Micros t : untouched.presents)
    if (t < input_at) shown_before.push_back(t);
  EXPECT_EQ(stopped.presents, shown_before) << "input at " << input_at;
  EXPECT_GT(untouched.presents.size(), shown_before.size() + 5) << "the cycle was not mid-way";
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, InputMidTransition,
    ::testing::Values(
        MidTransitionCase{"SlideEntry", 1, 0, kFrameMicros, headless::Input::CanvasKeyUp},
        MidTransitionCase{"SlideExitAndEntry", 4, 1, kFrameMicros, headless::Input::Click},
        MidTransitionCase{"DiagonalSlide", 6, 1, kFrameMicros, headless::Input::MouseUp},
        MidTransitionCase{"BlindsEntry", 7, 0, kNominalDrawMicros, headless::Input::KeyUp},
        MidTransitionCase{"CurtainExitAndEntry", 9, 1, kNominalDrawMicros,
                          headless::Input::CanvasKeyUp},
        MidTransitionCase{"OpeningCurtain", 12, 1, kNominalDrawMicros, headless::Input::Click}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace lumivel
