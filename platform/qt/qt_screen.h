#pragma once
// The primary screen and the show window on it.

#include <functional>
#include <memory>

#include "platform/screen.h"
#include "platform/window.h"

class QWidget;

namespace lumivel::qt {

class ShowWidget;

class QtScreen final : public Screen {
 public:
  QtScreen();
  ~QtScreen() override;

  // Reads the size and the refresh rate of the primary screen, once the
  // display is open; until then the screen has no pixels.
  void Read();

  int WidthPixels() const override { return width_px_; }
  int HeightPixels() const override { return height_px_; }
  double RefreshHz() const override { return refresh_hz_; }
  void Present(Canvas& canvas) override;

  // Shows the show window with `canvas` over the whole screen; see ShowWidget.
  void OpenWindow(Canvas& canvas, std::function<void(const WindowEvent&)> dispatch,
                  std::function<void()> on_exposed);
  void HideWindow();
  // The show window, or nullptr before it is opened.
  QWidget* Window() const;

 private:
  int width_px_ = 0;
  int height_px_ = 0;
  double refresh_hz_ = 60;
  std::unique_ptr<ShowWidget> window_;
};

}  // namespace lumivel::qt
