#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/qt/qt_show_widget.h"
#include "platform/qt/qt_x11.h"

namespace lumivel::qt {

namespace {

// A screen's place in device pixels: Qt keeps a screen's origin in device
// pixels and scales only its size.
PixelRect DeviceBox(const QScreen& screen) {
  const QRect g = screen.geometry();
  const qreal dpr = screen.devicePixelRatio();
  return {g.x(), g.y(), g.x() + int(std::lround(g.width() * dpr)),
          g.y() + int(std::lround(g.height() * dpr))};
}

// The screen of Qt's that holds a point of the desktop, in device pixels.
const QScreen* ScreenAt(int x, int y) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const PixelRect box = DeviceBox(*screen);
    if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) return screen;
  }
  return QGuiApplication::primaryScreen();
}

// A monitor in Qt's logical pixels, those of the screen that holds its corner.
QRect LogicalBox(const PixelRect& monitor) {
  const QScreen* screen = ScreenAt(monitor.x0, monitor.y0);
  const qreal dpr = screen ? screen->devicePixelRatio() : 1.0;
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  return {origin.x() + int(std::lround((monitor.x0 - origin.x()) / dpr)),
          origin.y() + int(std::lround((monitor.y0 - origin.y()) / dpr)),
          int(std::lround(monitor.Width() / dpr)), int(std::lround(monitor.Height() / dpr))};
}

}  // namespace

QtScreen::QtScreen() = default;
QtScreen::~QtScreen() = default;

void QtScreen::Read() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<PixelRect> boxes;
  for (const QScreen* screen : screens) boxes.push_back(DeviceBox(*screen));
  const auto primary = std::size_t(screens.indexOf(QGuiApplication::primaryScreen()));
  layout_ = ChooseMonitors(boxes, primary, XineramaHeads());
  const QScreen* shown = ScreenAt(layout_.primary.x0, layout_.primary.y0);
  const double hz = shown ? shown->refreshRate() : 0;
  refresh_hz_ = (hz >= 20 && hz <= 500) ? hz : 60.0;
}

void QtScreen::Present(Canvas&) {
  if (window_) window_->PresentChanged();
}

void QtScreen::OpenWindow(Canvas& canvas, std::function<void(const WindowEvent&)> dispatch,
                          std::function<void()> on_exposed) {
  for (const PixelRect& monitor : layout_.others) {
    covers_.push_back(std::make_unique<CoverWidget>(dispatch));
    covers_.back()->ShowOver(LogicalBox(monitor));
  }
  // Last, so that it is the window that has the focus.
  window_ = std::make_unique<ShowWidget>(canvas, std::move(dispatch), std::move(on_exposed));
  window_->ShowFullScreen(LogicalBox(layout_.primary));
}

QWidget* QtScreen::Window() const { return window_.get(); }

void QtScreen::HideWindow() {
  if (window_) window_->hide();
  for (const auto& cover : covers_) cover->hide();
}

}  // namespace lumivel::qt
