#pragma once
// Work for threads of their own, whose results come back to the input thread:
// the part of every event loop that does not depend on its toolkit. A thread
// is never waited for here: one may be stuck in a read of a stalled disk for
// as long as the disk wants, and the program still ends when the user asks.
// A thread whose work has ended waits for the next work rather than ending:
// starting threads costs, and under Wine a start can be lost.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/display/event_loop.h"

namespace lumivel {

class BackgroundWork {
 public:
  // `post` hands a completion to the input thread; it is called on the
  // worker's thread and must not wait.
  explicit BackgroundWork(std::function<void(Completion)> post);
  // Completions of work still running are dropped from now on; the threads
  // that wait for work end.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs the work on a thread that waits for work, else on a new one, then
  // posts the completion it returns; an error it throws comes back as a
  // completion that throws it again. Where no thread can be had, the work
  // runs here and now.
  void Start(std::function<Completion()> work);
  bool Running() const;
  // Waits until no work runs or `bound` has passed; true when none runs.
  bool AwaitEnd(std::chrono::milliseconds bound) const;

  // How many threads at most wait for work: more only while more work runs.
  static constexpr std::size_t kThreadsKept = 4;

 private:
  struct Worker {
    std::condition_variable assigned;
    std::function<Completion()> work;  // empty while it waits
  };
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::function<void(Completion)> post;
    std::vector<std::shared_ptr<Worker>> waiting;  // threads without work
    bool closed = false;
  };
  static void Execute(const std::shared_ptr<Shared>& shared, std::function<Completion()> work);
  static void Serve(const std::shared_ptr<Shared>& shared, const std::shared_ptr<Worker>& worker);

  std::shared_ptr<Shared> shared_;
};

}  // namespace lumivel
