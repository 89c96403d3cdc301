/*
 * Paints the canvas and turns Qt's input events into calls on the show's handlers. The canvas
 * reaches the screen through the presenter when there is one, else through QPainter, and
 * ShowFullScreen settles which. PresentChanged sends what the canvas reports as changed, while
 * paintEvent restores what was exposed. Canvas areas are in device pixels and Qt's in logical
 * ones, so each path converts by the device pixel ratio.
 */
#include "platform/qt/qt_show_widget.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "platform/qt/qt_x11.h"
#include "platform/qt/xcb_presenter.h"

namespace lumivel::qt {

namespace {

const QColor kBackground(5, 0, 0);

}  // namespace

CoverWidget::CoverWidget(std::function<void(const WindowEvent&)> dispatch)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      dispatch_(std::move(dispatch)) {
  // paintEvent covers the whole exposed part itself, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::BlankCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  setWindowTitle(QStringLiteral("Lumivel - diaporama (autre écran)"));
}

void CoverWidget::Prepare(const QRect& monitor) {
  setGeometry(monitor);
  // Asking for the id creates the native window, which the X properties need before it is shown.
  winId();
  UseScreenColormap(*this);
  KeepOutOfTaskBar(*this);
}

void CoverWidget::ShowOver(const QRect& monitor) {
  Prepare(monitor);
  showFullScreen();
  raise();
}

void CoverWidget::paintEvent(QPaintEvent* event) {
  QPainter(this).fillRect(event->rect(), kBackground);
}

void CoverWidget::keyReleaseEvent(QKeyEvent* event) {
  // A key held down repeats as releases too; only the real one counts.
  if (event->isAutoRepeat()) return;
  dispatch_([](WindowHandlers& f) { f.OnCanvasKeyUp(); });
}

void CoverWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dispatch_([](WindowHandlers& f) { f.OnCanvasClick(); });
  } else {
    dispatch_([](WindowHandlers& f) { f.OnMouseUp(); });
  }
}

ShowWidget::ShowWidget(Canvas& canvas, XcbPresenter* presenter,
                       std::function<void(const WindowEvent&)> dispatch,
                       std::function<void()> on_exposed)
    : CoverWidget(std::move(dispatch)),
      canvas_(canvas),
      presenter_(presenter),
      on_exposed_(std::move(on_exposed)) {
  setWindowTitle(QStringLiteral("Lumivel - diaporama"));
  // Qt keeps no backing store of the window and paints nothing into it.
  setAttribute(Qt::WA_PaintOnScreen, presenter_ != nullptr);
}

void ShowWidget::ShowFullScreen(const QRect& monitor) {
  Prepare(monitor);
  // The presenter may turn this window down; Qt then paints, so its backing store is wanted again.
  if (presenter_ && !presenter_->SetWindowIfFit(xcb_window_t(winId()))) {
    presenter_ = nullptr;
    setAttribute(Qt::WA_PaintOnScreen, false);
  }
  windowHandle()->installEventFilter(this);
  showFullScreen();
  raise();
  activateWindow();
  setFocus();
  grabKeyboard();
}

PixelRect ShowWidget::DevicePixels(const QRect& logical) const {
  const qreal dpr = devicePixelRatioF();
  // Rounded outwards, so that a pixel partly covered is included; right() is the last column
  // inside, hence the + 1. At ratio 1.5, columns 1 to 2 give floor(1.5) = 1 up to ceil(4.5) = 5.
  return {int(std::floor(logical.left() * dpr)), int(std::floor(logical.top() * dpr)),
          int(std::ceil((logical.right() + 1) * dpr)),
          int(std::ceil((logical.bottom() + 1) * dpr))};
}

PixelRect ShowWidget::DeviceBounds() const { return DevicePixels(rect()); }

void ShowWidget::PresentChanged() {
  const PixelRegion changed = canvas_.TakeChanged();
  if (changed.Empty() || !isVisible()) return;
  if (presenter_) {
    presenter_->Put(canvas_, changed, DeviceBounds());
    return;
  }
  const PixelRect r = changed.Bounds();
  const qreal dpr = devicePixelRatioF();
  // The extra 1 makes up for the start being cut off. At ratio 1.5, x0 = 5 and width 3 give a
  // start of 3 and 2 columns, ending at device pixel 7.5, short of 8; a third column reaches 9.
  const QRect logical(int(r.x0 / dpr), int(r.y0 / dpr), int(std::ceil(r.Width() / dpr)) + 1,
                      int(std::ceil(r.Height() / dpr)) + 1);
  repaint(logical);
}

bool ShowWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    // Removed at the first expose, so that on_exposed_ runs once.
    windowHandle()->removeEventFilter(this);
    // A window manager maps the window after the grab at its showing, which
    // then failed: the window was not viewable yet.
    grabKeyboard();
    // Posted, so that it runs once this expose has painted the window.
    QTimer::singleShot(0, this, on_exposed_);
  }
  return QWidget::eventFilter(watched, event);
}

QPaintEngine* ShowWidget::paintEngine() const {
  // Qt expects no paint engine from a widget that draws itself on screen.
  return presenter_ ? nullptr : QWidget::paintEngine();
}

void ShowWidget::paintEvent(QPaintEvent* event) {
  if (presenter_) {
    // An exposure: what the server lost, again from the canvas's memory.
    PixelRegion lost;
    for (const QRect& part : event->region()) lost.Add(DevicePixels(part));
    presenter_->Put(canvas_, lost, DeviceBounds());
    return;
  }
  QPainter painter(this);
  painter.fillRect(event->rect(), kBackground);
  if (canvas_.WidthPixels() == 0) return;
  // The image uses the canvas's memory without copying it; a row is width * 4 bytes.
  QImage image(reinterpret_cast<const uchar*>(canvas_.Pixels()), canvas_.WidthPixels(),
               canvas_.HeightPixels(), canvas_.WidthPixels() * 4, QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatioF());
  painter.drawImage(QPointF(0, 0), image);
}

void ShowWidget::resizeEvent(QResizeEvent*) {
  const qreal dpr = devicePixelRatioF();
  // Handlers count in device pixels: 1280 logical at ratio 1.5 is reported as 1920.
  const int w = int(std::lround(width() * dpr));
  const int h = int(std::lround(height() * dpr));
  Dispatch([w, h](WindowHandlers& f) { f.OnResize(w, h); });
}

}  // namespace lumivel::qt
