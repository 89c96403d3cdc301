#pragma once
// Work for threads of their own, whose results come back to the input thread:
// the part of every event loop that does not depend on its toolkit. A thread
// is never waited for here: one may be stuck in a read of a stalled disk for
// as long as the disk wants, and the program still ends when the user asks.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/display/event_loop.h"

namespace lumivel {

class BackgroundWork {
 public:
  // `post` hands a completion to the input thread; it is called on the
  // worker's thread and must not wait.
  explicit BackgroundWork(std::function<void(Completion)> post);
  // Completions of work still running are dropped from now on.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs the work on a new thread, then posts the completion it returns; an
  // error it throws comes back as a completion that throws it again. Where no
  // thread can be had, the work runs here and now.
  void Start(std::function<Completion()> work);
  bool Running() const;
  // Waits until no work runs or `bound` has passed; true when none runs.
  bool AwaitEnd(std::chrono::milliseconds bound) const;

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::function<void(Completion)> post;
  };
  static void Run(const std::shared_ptr<Shared>& shared, const std::function<Completion()>& work);

  std::shared_ptr<Shared> shared_;
};

}  // namespace lumivel
