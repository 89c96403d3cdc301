#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/qt/qt_show_widget.h"

namespace lumivel::qt {

QtScreen::QtScreen() = default;
QtScreen::~QtScreen() = default;

void QtScreen::Read() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpr = screen->devicePixelRatio();
  width_px_ = int(std::lround(screen->geometry().width() * dpr));
  height_px_ = int(std::lround(screen->geometry().height() * dpr));
  const double hz = screen->refreshRate();
  refresh_hz_ = (hz >= 20 && hz <= 500) ? hz : 60.0;
}

void QtScreen::Present(Canvas&) {
  if (window_) window_->PresentChanged();
}

void QtScreen::OpenWindow(Canvas& canvas, std::function<void(const WindowEvent&)> dispatch,
                          std::function<void()> on_exposed) {
  window_ = std::make_unique<ShowWidget>(canvas, std::move(dispatch), std::move(on_exposed));
  window_->ShowFullScreen();
}

QWidget* QtScreen::Window() const { return window_.get(); }

void QtScreen::HideWindow() {
  if (window_) window_->hide();
}

}  // namespace lumivel::qt
