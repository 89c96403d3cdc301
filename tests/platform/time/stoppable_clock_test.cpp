// Sleeps that end the program once a stop is requested.

#include "platform/time/stoppable_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/errors.h"
#include "platform/headless/headless_platform.h"

namespace lumivel {
namespace {

// Raised from a moment of the virtual clock on.
struct StopFrom final : public StopRequest {
  StopFrom(Clock& clock, Micros at) : clock(clock), at(at) {}
  bool Requested() const override { return clock.Now() >= at; }
  Clock& clock;
  Micros at;
};

// The time a sleep until `until` ended at, and whether it ended the program.
struct Slept {
  Micros at;
  bool ended;
};

Slept SleepWithStop(Micros stop_at, Micros until) {
  headless::VirtualClock inner;
  inner.Advance(1'000);
  StopFrom stop(inner, stop_at);
  StoppableClock clock(inner, stop);
  try {
    clock.SleepUntil(until);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, kExitNormal);
    return {clock.Now(), true};
  }
  return {clock.Now(), false};
}

TEST(StoppableClock, EndsTheProgramWithinASliceOfTheStop) {
  constexpr Micros kSlice = StoppableClock::kSliceMicros;
  const struct {
    Micros stop_at, until;
    Slept expected;
  } cases[] = {
      {1'000'000, 17'667, {17'667, false}},  // no stop: the whole sleep, to the microsecond
      {1'000'000, 500, {1'000, false}},      // a time that has passed: no sleep
      {0, 17'667, {1'000, true}},            // a stop already there: no sleep at all
      {5'000, 17'667, {1'000 + 2 * kSlice, true}},
      {5'001, 1'000'000, {1'000 + 3 * kSlice, true}},
      {17'667, 17'667, {17'667, true}},  // at the sleep's very end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stop at " << c.stop_at << ", until " << c.until);
    const Slept slept = SleepWithStop(c.stop_at, c.until);
    EXPECT_EQ(slept.at, c.expected.at);
    EXPECT_EQ(slept.ended, c.expected.ended);
  }
}

// Counts the asks; raised from a moment on.
struct CountedStop final : public StopRequest {
  CountedStop(Clock& clock, Micros at) : clock(clock), at(at) {}
  bool Requested() const override {
    asks.push_back(clock.Now());
    return clock.Now() >= at;
  }
  Clock& clock;
  Micros at;
  mutable std::vector<Micros> asks;
};

// A costly request is asked at most once every ask_every, over the sleeps of
// successive frames too; the stop then ends the program at the next ask.
TEST(StoppableClock, AsksACostlyRequestAtMostOnceEveryInterval) {
  headless::VirtualClock inner;
  inner.Advance(1'000);
  CountedStop stop(inner, 20'000);
  StoppableClock clock(inner, stop, 5'000);
  clock.SleepUntil(17'667);
  EXPECT_EQ(inner.Now(), 17'667);
  EXPECT_EQ(stop.asks, (std::vector<Micros>{1'000, 7'000, 13'000}));
  EXPECT_THROW(clock.SleepUntil(34'333), ProgramEnd);
  EXPECT_EQ(stop.asks, (std::vector<Micros>{1'000, 7'000, 13'000, 19'667, 25'667}));
  EXPECT_EQ(inner.Now(), 25'667);
}

}  // namespace
}  // namespace lumivel
