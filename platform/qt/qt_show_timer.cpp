/*
 * Wraps a single QTimer that is made on the first Start and passes each timeout to the handler set
 * at that moment.
 */
#include "platform/qt/qt_show_timer.h"

#include <QTimer>

namespace lumivel::qt {

QtShowTimer::QtShowTimer() = default;
QtShowTimer::~QtShowTimer() = default;

void QtShowTimer::Start(int interval_ms) {
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      if (on_firing_) on_firing_();
    });
  }
  // On a running timer this restarts the wait with the new interval.
  timer_->start(interval_ms);
}

void QtShowTimer::Stop() {
  if (timer_) timer_->stop();
}

bool QtShowTimer::Active() const { return timer_ && timer_->isActive(); }

}  // namespace lumivel::qt
