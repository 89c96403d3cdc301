#pragma once
// The completions of background work, handed to the application's thread by a
// queued invocation: the same for the show's event loop and hack mode's.

#include <functional>
#include <mutex>
#include <vector>

#include "platform/display/event_loop.h"

class QCoreApplication;

namespace lumivel::qt {

class QtCompletions {
 public:
  // `deliver` runs on the application's thread, from its event loop.
  explicit QtCompletions(std::function<void(Completion)> deliver) : deliver_(std::move(deliver)) {}

  // From any thread. Held until the application exists.
  void Post(Completion done);
  // The application is made: what was held goes now, what comes later at once.
  void Open(QCoreApplication* app);

 private:
  void Queue(Completion done);

  std::function<void(Completion)> deliver_;
  std::mutex mutex_;
  QCoreApplication* app_ = nullptr;
  std::vector<Completion> held_;
};

}  // namespace lumivel::qt
