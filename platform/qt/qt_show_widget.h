#pragma once
// The widget of the show window: it paints the canvas and passes the user's
// input on to the show's handlers.

#include <QWidget>
#include <functional>

#include "platform/canvas.h"
#include "platform/window.h"

namespace lumivel::qt {

// Borderless over the whole screen, on top, out of the task bar, pointer
// hidden. It stays a managed window so that the message boxes it owns can
// stand above it.
class ShowWidget final : public QWidget {
 public:
  // `dispatch` runs a handler for the widget's events; `on_exposed` runs once,
  // from the event loop, after the window is first on screen.
  ShowWidget(Canvas& canvas, std::function<void(const WindowEvent&)> dispatch,
             std::function<void()> on_exposed);

  // Over the whole primary screen, raised, with the keyboard.
  void ShowFullScreen();
  // Repaints what the canvas changed since the last presentation, at once.
  void PresentChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Canvas& canvas_;
  std::function<void(const WindowEvent&)> dispatch_;
  std::function<void()> on_exposed_;
};

}  // namespace lumivel::qt
