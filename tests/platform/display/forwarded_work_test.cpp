// Background work's completions on their way back to the input thread: held
// until the loop can be woken, woken once per batch, in order, errors carried.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/forwarded_work.h"

namespace lumivel {
namespace {

using namespace std::chrono_literals;

// Only a hung worker takes this long; under Wine on a loaded machine a thread
// may take seconds to start.
constexpr auto kWorkBound = 60s;

// The count of wakes, shared with the workers, which may outlive a failed test.
using WakeCount = std::shared_ptr<std::atomic<int>>;

WakeCount CountWakes(ForwardedWork& work) {
  auto wakes = std::make_shared<std::atomic<int>>(0);
  work.WakeWith([wakes] { ++*wakes; });
  return wakes;
}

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
  ASSERT_TRUE(work.AwaitEnd(kWorkBound));
  const WakeCount wakes = CountWakes(work);
  EXPECT_EQ(*wakes, 1);
  EXPECT_EQ(RunTaken(work), std::vector<std::string>{"ran"});
}

TEST(ForwardedWorkTest, OneWakeForCompletionsThatComeBeforeTheLoopTakesThem) {
  ForwardedWork work;
  const WakeCount wakes = CountWakes(work);
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    work.Start([&order, i] { return Completion([&order, i] { order.push_back(i); }); });
    ASSERT_TRUE(work.AwaitEnd(kWorkBound));
  }
  EXPECT_EQ(*wakes, 1);
  RunTaken(work);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  work.Start([] { return Completion([] {}); });
  ASSERT_TRUE(work.AwaitEnd(kWorkBound));
  EXPECT_EQ(*wakes, 2);
}

TEST(ForwardedWorkTest, AnErrorOfTheWorkIsThrownAgainByItsCompletion) {
  ForwardedWork work;
  work.WakeWith([] {});
  work.Start([]() -> Completion { throw std::runtime_error("disque perdu"); });
  ASSERT_TRUE(work.AwaitEnd(kWorkBound));
  EXPECT_EQ(RunTaken(work), std::vector<std::string>{"disque perdu"});
}

TEST(ForwardedWorkTest, ClosedItDropsWhatWaitsAndWhatComesAndWakesNoMore) {
  ForwardedWork work;
  const WakeCount wakes = CountWakes(work);
  work.Start([] { return Completion([] {}); });
  ASSERT_TRUE(work.AwaitEnd(kWorkBound));
  work.Close();
  work.Start([] { return Completion([] {}); });
  ASSERT_TRUE(work.AwaitEnd(kWorkBound));
  EXPECT_EQ(*wakes, 1);
  EXPECT_TRUE(work.Take().empty());
}

}  // namespace
}  // namespace lumivel
