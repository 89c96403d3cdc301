#pragma once
// The windows of the show: the show window, which paints the canvas, and the
// blank windows over the other monitors. Both pass the user's input on to the
// show's handlers.

#include <QWidget>
#include <functional>

#include "platform/canvas/canvas.h"
#include "platform/display/window.h"

namespace lumivel::qt {

// Borderless over a whole monitor, on top, out of the task bar, pointer
// hidden, in the background colour. Key releases and button releases go to the
// show's handlers as on the show window itself. It stays a managed window so
// that the message boxes can stand above it.
class CoverWidget : public QWidget {
 public:
  // `dispatch` runs a handler for the widget's events.
  explicit CoverWidget(std::function<void(const WindowEvent&)> dispatch);

  // Over `monitor` (logical pixels), raised.
  void ShowOver(const QRect& monitor);

 protected:
  // Gives the window its place and its X properties before it is shown.
  void Prepare(const QRect& monitor);
  void Dispatch(const WindowEvent& event) { dispatch_(event); }

  void paintEvent(QPaintEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(const WindowEvent&)> dispatch_;
};

class XcbPresenter;

// On X the canvas goes straight from its memory into the window (see
// XcbPresenter), Qt painting nothing of it; elsewhere, or where the window's
// pixels are not the canvas's, Qt paints it from its backing store.
class ShowWidget final : public CoverWidget {
 public:
  // `on_exposed` runs once, from the event loop, after the window is first on
  // screen. `presenter` may be nullptr.
  ShowWidget(Canvas& canvas, XcbPresenter* presenter,
             std::function<void(const WindowEvent&)> dispatch, std::function<void()> on_exposed);

  // Over the whole primary monitor, raised, with the keyboard.
  void ShowFullScreen(const QRect& monitor);
  // Repaints what the canvas changed since the last presentation, at once.
  void PresentChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QPaintEngine* paintEngine() const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  PixelRect DevicePixels(const QRect& logical) const;
  PixelRect DeviceBounds() const;

  Canvas& canvas_;
  XcbPresenter* presenter_;  // nullptr while Qt paints
  std::function<void()> on_exposed_;
};

}  // namespace lumivel::qt
