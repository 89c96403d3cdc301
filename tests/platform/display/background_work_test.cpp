// Background work: a thread whose work has ended takes the next work, and a
// work that never ends holds up no other.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/display/background_work.h"

namespace lumivel {
namespace {

using namespace std::chrono_literals;

constexpr auto kWorkBound = 60s;  // only a hung worker takes this long

// Ten works run one after the other, each awaited before the next starts, and the set keeps one id
// per thread. Fewer than ten ids means at least one thread served twice.
TEST(BackgroundWorkTest, AThreadWhoseWorkEndedTakesTheNext) {
  BackgroundWork work([](Completion) {});
  // Shared with the work's lambda, because these locals are destroyed before `work` is, and a
  // failed ASSERT can leave the test while a work still runs.
  auto ids = std::make_shared<std::set<std::thread::id>>();
  auto mutex = std::make_shared<std::mutex>();
  for (int i = 0; i < 10; ++i) {
    work.Start([ids, mutex] {
      std::lock_guard lock(*mutex);
      ids->insert(std::this_thread::get_id());
      return Completion();
    });
    ASSERT_TRUE(work.AwaitEnd(kWorkBound));
    std::this_thread::sleep_for(20ms);  // time for the thread to wait for more
  }
  std::lock_guard lock(*mutex);
  EXPECT_LT(ids->size(), 10u);
  // The work never ran on the thread that called Start.
  EXPECT_EQ(ids->count(std::this_thread::get_id()), 0u);
}

TEST(BackgroundWorkTest, AWorkThatHangsHoldsUpNoOther) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  auto posted = std::make_shared<int>(0);
  auto posted_mutex = std::make_shared<std::mutex>();
  // Counts the completions handed over without running them.
  BackgroundWork work([posted, posted_mutex](Completion) {
    std::lock_guard lock(*posted_mutex);
    ++*posted;
  });
  work.Start([gate] {
    std::unique_lock lock(gate->mutex);
    // The predicate covers both a spurious wake and a gate opened before this wait began.
    gate->opened.wait(lock, [&] { return gate->open; });
    return Completion([] {});
  });
  for (int i = 0; i < 3; ++i) work.Start([] { return Completion([] {}); });
  const auto deadline = std::chrono::steady_clock::now() + kWorkBound;
  // Polls the count instead of calling AwaitEnd, as the first work cannot end while the gate is
  // shut. The lock is dropped before each sleep so that the posting function can take it.
  for (;;) {
    {
      std::lock_guard lock(*posted_mutex);
      if (*posted == 3) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "work waited behind the hung one";
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(work.Running());
  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  ASSERT_TRUE(work.AwaitEnd(kWorkBound));
  std::lock_guard lock(*posted_mutex);
  // The three quick works and the released one: a completion is posted by the time AwaitEnd
  // returns true.
  EXPECT_EQ(*posted, 4);
}

}  // namespace
}  // namespace lumivel
