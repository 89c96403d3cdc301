/*
 * Chooses the monitors from Qt's screens and Xinerama's heads, opens the show's windows on them
 * and, on X, keeps a second connection for drawing. Read comes first: OpenWindow places the
 * windows by its layout and gives the show window its presenter, and Present then pushes canvas
 * changes and turns queued server errors into exceptions. Rectangles are kept in device pixels and
 * become logical only when a window is placed.
 */
#include "platform/qt/qt_screen.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_show_widget.h"
#include "platform/qt/qt_x11.h"
#include "platform/qt/xcb_presenter.h"

namespace lumivel::qt {

namespace {

// A screen's place in device pixels: Qt keeps a screen's origin in device
// pixels and scales only its size.
PixelRect DeviceBox(const QScreen& screen) {
  // A 1280 by 720 screen at (1920, 0) with ratio 1.5 gives x from 1920 to 3840 and y from 0 to
  // 1080.
  const QRect g = screen.geometry();
  const qreal dpr = screen.devicePixelRatio();
  return {g.x(), g.y(), g.x() + int(std::lround(g.width() * dpr)),
          g.y() + int(std::lround(g.height() * dpr))};
}

// The screen of Qt's that holds a point of the desktop, in device pixels.
const QScreen* ScreenAt(int x, int y) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const PixelRect box = DeviceBox(*screen);
    // The far edges are excluded, so a point on the border of two screens belongs to the one that
    // begins there.
    if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) return screen;
  }
  return QGuiApplication::primaryScreen();
}

// A monitor in Qt's logical pixels, those of the screen that holds its corner.
QRect LogicalBox(const PixelRect& monitor) {
  const QScreen* screen = ScreenAt(monitor.x0, monitor.y0);
  const qreal dpr = screen ? screen->devicePixelRatio() : 1.0;
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  // Only the distance from the screen's origin is scaled: at origin 1920 and ratio 1.5, a monitor
  // starting at 2880 is placed at 1920 + 960 / 1.5 = 2560.
  return {origin.x() + int(std::lround((monitor.x0 - origin.x()) / dpr)),
          origin.y() + int(std::lround((monitor.y0 - origin.y()) / dpr)),
          int(std::lround(monitor.Width() / dpr)), int(std::lround(monitor.Height() / dpr))};
}

}  // namespace

QtScreen::QtScreen() = default;

QtScreen::~QtScreen() {
  // The show window holds a pointer to the presenter, and the presenter is built on the
  // connection, so they go in this order.
  window_.reset();
  covers_.clear();
  presenter_.reset();
  if (connection_) xcb_disconnect(connection_);
}

void QtScreen::Read() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<PixelRect> boxes;
  for (const QScreen* screen : screens) boxes.push_back(DeviceBox(*screen));
  const auto primary = std::size_t(screens.indexOf(QGuiApplication::primaryScreen()));
  layout_ = ChooseMonitors(boxes, primary, XineramaHeads());
  const QScreen* shown = ScreenAt(layout_.primary.x0, layout_.primary.y0);
  const double hz = shown ? shown->refreshRate() : 0;
  // A missing or implausible rate, such as 0, becomes 60.
  refresh_hz_ = (hz >= 20 && hz <= 500) ? hz : 60.0;
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || connection_) return;
  connection_ = xcb_connect(nullptr, nullptr);
  // The failed connection stays in connection_ for the destructor to release; without a presenter
  // Qt paints.
  if (xcb_connection_has_error(connection_)) return;
  const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  if (!UnfitVisual(connection_, root->root, root->root_visual, root->root_depth))
    presenter_ = std::make_unique<XcbPresenter>(connection_);
}

std::unique_ptr<CanvasMemory> QtScreen::MakeCanvasMemory(int width_px, int height_px) {
  return presenter_ ? presenter_->MakeCanvasMemory(width_px, height_px) : nullptr;
}

void QtScreen::Present(Canvas&) {
  if (window_) window_->PresentChanged();
  if (presenter_) ThrowIfServerRefused();
}

void QtScreen::ThrowIfServerRefused() {
  std::string refused;
  // Errors of requests sent without a check arrive among the events, with type 0. The queue is
  // emptied before throwing, so each event is freed and none is left to be reported later; the
  // first error gives the message.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    if (event->response_type == 0 && refused.empty()) {
      const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
      refused = "le serveur X a refusé une requête (erreur " + std::to_string(error->error_code) +
                ", requête " + std::to_string(error->major_code) + ").";
    }
    std::free(event);
  }
  if (!refused.empty()) throw RuntimeError(refused);
  if (xcb_connection_has_error(connection_))
    throw RuntimeError("la connexion au serveur X est perdue.");
}

void QtScreen::OpenWindow(Canvas& canvas, std::function<void(const WindowEvent&)> dispatch,
                          std::function<void()> on_exposed) {
  for (const PixelRect& monitor : layout_.others) {
    // Each cover gets a copy of dispatch; it is moved only into the show window, made after them.
    covers_.push_back(std::make_unique<CoverWidget>(dispatch));
    covers_.back()->ShowOver(LogicalBox(monitor));
  }
  // Last, so that it is the window that has the focus.
  window_ = std::make_unique<ShowWidget>(canvas, presenter_.get(), std::move(dispatch),
                                         std::move(on_exposed));
  window_->ShowFullScreen(LogicalBox(layout_.primary));
}

QWidget* QtScreen::Window() const { return window_.get(); }

void QtScreen::HideWindow() {
  if (window_) window_->hide();
  for (const auto& cover : covers_) cover->hide();
}

}  // namespace lumivel::qt
