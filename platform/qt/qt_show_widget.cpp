#include "platform/qt/qt_show_widget.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lumivel::qt {

namespace {

// Asks the window manager to keep the window out of the task bar and the
// pager; Qt has no word for that. Qt merges its own states into this property.
void KeepOutOfTaskBar(QWidget& window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"),
                               atom("_NET_WM_STATE_SKIP_PAGER")};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atom("_NET_WM_STATE"),
                      XCB_ATOM_ATOM, 32, 2, states);
  xcb_flush(c);
}

}  // namespace

ShowWidget::ShowWidget(Canvas& canvas, std::function<void(const WindowEvent&)> dispatch,
                       std::function<void()> on_exposed)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      canvas_(canvas),
      dispatch_(std::move(dispatch)),
      on_exposed_(std::move(on_exposed)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::BlankCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  setWindowTitle(QStringLiteral("Lumivel - diaporama"));
}

void ShowWidget::ShowFullScreen() {
  setGeometry(QGuiApplication::primaryScreen()->geometry());
  winId();
  windowHandle()->installEventFilter(this);
  KeepOutOfTaskBar(*this);
  showFullScreen();
  raise();
  activateWindow();
  setFocus();
  grabKeyboard();
}

void ShowWidget::PresentChanged() {
  const PixelRect r = canvas_.TakeChanged();
  if (r.Empty() || !isVisible()) return;
  const qreal dpr = devicePixelRatioF();
  const QRect logical(int(r.x0 / dpr), int(r.y0 / dpr), int(std::ceil(r.Width() / dpr)) + 1,
                      int(std::ceil(r.Height() / dpr)) + 1);
  repaint(logical);
}

bool ShowWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    windowHandle()->removeEventFilter(this);
    // Posted, so that it runs once this expose has painted the window.
    QTimer::singleShot(0, this, on_exposed_);
  }
  return QWidget::eventFilter(watched, event);
}

void ShowWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (canvas_.WidthPixels() == 0) {
    painter.fillRect(event->rect(), QColor(5, 0, 0));
    return;
  }
  QImage image(reinterpret_cast<const uchar*>(canvas_.Pixels()), canvas_.WidthPixels(),
               canvas_.HeightPixels(), canvas_.WidthPixels() * 4, QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatioF());
  painter.fillRect(event->rect(), QColor(5, 0, 0));
  painter.drawImage(QPointF(0, 0), image);
}

void ShowWidget::resizeEvent(QResizeEvent*) {
  const qreal dpr = devicePixelRatioF();
  const int w = int(std::lround(width() * dpr));
  const int h = int(std::lround(height() * dpr));
  dispatch_([w, h](WindowHandlers& f) { f.OnResize(w, h); });
}

void ShowWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  dispatch_([](WindowHandlers& f) { f.OnCanvasKeyUp(); });
}

void ShowWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dispatch_([](WindowHandlers& f) { f.OnCanvasClick(); });
  } else {
    dispatch_([](WindowHandlers& f) { f.OnMouseUp(); });
  }
}

}  // namespace lumivel::qt
