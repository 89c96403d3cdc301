#include "platform/display/background_work.h"

#include <exception>
#include <thread>
#include <utility>

namespace lumivel {

BackgroundWork::BackgroundWork(std::function<void(Completion)> post)
    : shared_(std::make_shared<Shared>()) {
  shared_->post = std::move(post);
}

BackgroundWork::~BackgroundWork() {
  // Only a post in progress is waited for, never the work itself.
  std::lock_guard lock(shared_->mutex);
  shared_->post = nullptr;
  shared_->closed = true;
  for (const std::shared_ptr<Worker>& worker : shared_->waiting) worker->assigned.notify_one();
  shared_->waiting.clear();
}

void BackgroundWork::Execute(const std::shared_ptr<Shared>& shared,
                             std::function<Completion()> work) {
  Completion done;
  try {
    done = work();
  } catch (...) {
    done = [error = std::current_exception()] { std::rethrow_exception(error); };
  }
  std::lock_guard lock(shared->mutex);
  if (shared->post && done) shared->post(std::move(done));
  --shared->running;
  shared->ended.notify_all();
}

void BackgroundWork::Serve(const std::shared_ptr<Shared>& shared,
                           const std::shared_ptr<Worker>& worker) {
  for (;;) {
    // Nobody else touches the work while the worker is not among the waiting.
    Execute(shared, std::exchange(worker->work, {}));
    std::unique_lock lock(shared->mutex);
    if (shared->closed || shared->waiting.size() >= kThreadsKept) return;
    shared->waiting.push_back(worker);
    worker->assigned.wait(lock, [&] { return worker->work || shared->closed; });
    if (!worker->work) return;
  }
}

void BackgroundWork::Start(std::function<Completion()> work) {
  auto worker = std::make_shared<Worker>();
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->running;
    if (!shared_->waiting.empty()) {
      // A waiting thread is taken off the list as it is given the work: no
      // other work can be promised to it while this one runs.
      const std::shared_ptr<Worker> waiting = std::move(shared_->waiting.back());
      shared_->waiting.pop_back();
      waiting->work = std::move(work);
      waiting->assigned.notify_one();
      return;
    }
  }
  worker->work = std::move(work);
  try {
    std::thread([shared = shared_, worker] { Serve(shared, worker); }).detach();
  } catch (...) {
    // No thread to be had (no resources, or no memory for its state): the
    // work runs here, and its count comes down as it ends.
    Execute(shared_, std::exchange(worker->work, {}));
  }
}

bool BackgroundWork::Running() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->running > 0;
}

bool BackgroundWork::AwaitEnd(std::chrono::milliseconds bound) const {
  std::unique_lock lock(shared_->mutex);
  return shared_->ended.wait_for(lock, bound, [&] { return shared_->running == 0; });
}

}  // namespace lumivel
