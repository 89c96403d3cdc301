/*
 * Makes Qt's application at the first call that finds none, and keeps it running when its last
 * window closes.
 */
#include "platform/qt/qt_toolkit.h"

#include <QApplication>

namespace lumivel::qt {

QtToolkit::QtToolkit(int argc, char** argv) : argc_(argc), argv_(argv) {}
QtToolkit::~QtToolkit() = default;

void QtToolkit::Start() {
  if (app_ || QCoreApplication::instance()) return;
  app_ = std::make_unique<QApplication>(argc_, argv_);
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace lumivel::qt
