/*
 * Carries completions from worker threads to a loop through one queue, guarded by one mutex that
 * also covers the wake function and the closed flag.
 */
#include "platform/display/forwarded_work.h"

#include <utility>

namespace lumivel {

ForwardedWork::ForwardedWork()
    : queue_(std::make_shared<Queue>()), work_([queue = queue_](Completion done) {
        std::lock_guard lock(queue->mutex);
        if (queue->closed) return;
        queue->waiting.push_back(std::move(done));
        // Only the step from empty to one wakes: of three completions before a Take, the first
        // wakes and the other two go along in the same batch.
        if (queue->wake && queue->waiting.size() == 1) queue->wake();
      }) {}

void ForwardedWork::WakeWith(std::function<void()> wake) {
  std::lock_guard lock(queue_->mutex);
  queue_->wake = std::move(wake);
  if (queue_->wake && !queue_->waiting.empty()) queue_->wake();
}

std::vector<Completion> ForwardedWork::Take() {
  std::lock_guard lock(queue_->mutex);
  return std::exchange(queue_->waiting, {});
}

void ForwardedWork::Close() {
  std::lock_guard lock(queue_->mutex);
  queue_->closed = true;
  queue_->waiting.clear();
  queue_->wake = nullptr;
}

}  // namespace lumivel
