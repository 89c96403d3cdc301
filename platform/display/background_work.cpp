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
}

void BackgroundWork::Run(const std::shared_ptr<Shared>& shared,
                         const std::function<Completion()>& work) {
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

void BackgroundWork::Start(std::function<Completion()> work) {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->running;
  }
  try {
    std::thread([shared = shared_, work] { Run(shared, work); }).detach();
  } catch (...) {
    // No thread to be had (no resources, or no memory for its state): the
    // work runs here, and its count comes down as it ends.
    Run(shared_, work);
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
