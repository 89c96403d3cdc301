/*
 * Passes completions to the application's event loop, holding early ones until Open; one mutex
 * guards that switch.
 */
#include "platform/qt/qt_completions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace lumivel::qt {

void QtCompletions::Post(Completion done) {
  std::lock_guard lock(mutex_);
  if (!app_) {
    held_.push_back(std::move(done));
    return;
  }
  Queue(std::move(done));
}

void QtCompletions::Open(QCoreApplication* app) {
  // Held for the whole hand-over, so a Post from another thread queues behind the older
  // completions.
  std::lock_guard lock(mutex_);
  app_ = app;
  for (Completion& done : std::exchange(held_, {})) Queue(std::move(done));
}

void QtCompletions::Queue(Completion done) {
  QMetaObject::invokeMethod(
      app_, [this, done = std::move(done)] { deliver_(done); }, Qt::QueuedConnection);
}

}  // namespace lumivel::qt
