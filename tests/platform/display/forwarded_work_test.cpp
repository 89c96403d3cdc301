// Background work's completions on their way back to the input thread: held
// until the loop can be woken, woken once per batch, in order, errors carried.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/forwarded_work.h"

namespace lumivel {
namespace {

using namespace std::chrono_literals;

// Runs every completion taken, recording what each says.
std::vector<std::string> RunTaken(ForwardedWork& work) {
  std::vector<std::string> said;
  for (Completion& done : work.Take()) {
    try {
      done();
      said.push_back("ran");
    } catch (const std::exception& e) {
      said.push_back(e.what());
    }
  }
  return said;
}

TEST(ForwardedWorkTest, HeldUntilTheLoopCanBeWokenThenWokenAtOnce) {
  ForwardedWork work;
  work.Start([] { return Completion([] {}); });
  ASSERT_TRUE(work.AwaitEnd(5s));
  int wakes = 0;
  work.WakeWith([&] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(RunTaken(work), std::vector<std::string>{"ran"});
}

TEST(ForwardedWorkTest, OneWakeForCompletionsThatComeBeforeTheLoopTakesThem) {
  ForwardedWork work;
  std::atomic<int> wakes = 0;
  work.WakeWith([&] { ++wakes; });
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    work.Start([&order, i] { return Completion([&order, i] { order.push_back(i); }); });
    ASSERT_TRUE(work.AwaitEnd(5s));
  }
  EXPECT_EQ(wakes, 1);
  RunTaken(work);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  work.Start([] { return Completion([] {}); });
  ASSERT_TRUE(work.AwaitEnd(5s));
  EXPECT_EQ(wakes, 2);
}

TEST(ForwardedWorkTest, AnErrorOfTheWorkIsThrownAgainByItsCompletion) {
  ForwardedWork work;
  work.WakeWith([] {});
  work.Start([]() -> Completion { throw std::runtime_error("disque perdu"); });
  ASSERT_TRUE(work.AwaitEnd(5s));
  EXPECT_EQ(RunTaken(work), std::vector<std::string>{"disque perdu"});
}

TEST(ForwardedWorkTest, ClosedItDropsWhatWaitsAndWhatComesAndWakesNoMore) {
  ForwardedWork work;
  std::atomic<int> wakes = 0;
  work.WakeWith([&] { ++wakes; });
  work.Start([] { return Completion([] {}); });
  ASSERT_TRUE(work.AwaitEnd(5s));
  work.Close();
  work.Start([] { return Completion([] {}); });
  ASSERT_TRUE(work.AwaitEnd(5s));
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(work.Take().empty());
}

}  // namespace
}  // namespace lumivel
