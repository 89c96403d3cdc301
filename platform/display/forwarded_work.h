#pragma once
// Background work whose completions come back to the input thread: what every
// event loop shares, whatever wakes it. A worker only queues its completion
// and, where the queue was empty, wakes the loop; the loop takes what came and
// runs it there.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/display/background_work.h"
#include "platform/display/event_loop.h"

namespace lumivel {

class ForwardedWork {
 public:
  ForwardedWork();
  ForwardedWork(const ForwardedWork&) = delete;
  ForwardedWork& operator=(const ForwardedWork&) = delete;

  void Start(std::function<Completion()> work) { work_.Start(std::move(work)); }
  bool Running() const { return work_.Running(); }
  bool AwaitEnd(std::chrono::milliseconds bound) const { return work_.AwaitEnd(bound); }

  // How the loop is woken: called on a worker's thread when a completion
  // comes to an empty queue, and at once when some already wait; it must not
  // wait. Until the loop says how, completions are held.
  void WakeWith(std::function<void()> wake);
  // On the input thread: the completions that came, in the order they came.
  std::vector<Completion> Take();
  // Drops those that wait and those that come from now on, and wakes no more:
  // a loop closes it before what its wake uses goes.
  void Close();

 private:
  struct Queue {
    std::mutex mutex;
    std::vector<Completion> waiting;
    std::function<void()> wake;
    bool closed = false;
  };
  std::shared_ptr<Queue> queue_;
  BackgroundWork work_;  // last: gone first, so nothing is posted to what is gone
};

// An event loop's share of the background work: the three calls of EventLoop
// that are the same on every backend.
class WorkingEventLoop : public EventLoop {
 public:
  void RunInBackground(std::function<Completion()> work) override { work_.Start(std::move(work)); }
  bool WorkRunning() const override { return work_.Running(); }
  bool AwaitWork(int bound_ms) override {
    return work_.AwaitEnd(std::chrono::milliseconds(bound_ms));
  }

 protected:
  ForwardedWork work_;
};

}  // namespace lumivel
