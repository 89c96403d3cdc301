#pragma once
// The monitors, and the show's windows on them: the show window on the
// primary monitor, a blank window over each other one.

#include <functional>
#include <memory>
#include <vector>

#include "platform/display/monitors.h"
#include "platform/display/screen.h"
#include "platform/display/window.h"

class QWidget;
struct xcb_connection_t;

namespace lumivel::qt {

class CoverWidget;
class ShowWidget;
class XcbPresenter;

class QtScreen final : public Screen {
 public:
  QtScreen();
  ~QtScreen() override;

  // Reads the monitors, and the refresh rate of the primary one, once the
  // display is open; until then the screen has no pixels. The screen is the
  // primary monitor. On X, opens a connection of the show window's own.
  void Read();

  int WidthPixels() const override { return layout_.primary.Width(); }
  int HeightPixels() const override { return layout_.primary.Height(); }
  double RefreshHz() const override { return refresh_hz_; }
  // On X, memory shared with the server that the show window presents from.
  std::unique_ptr<CanvasMemory> MakeCanvasMemory(int width_px, int height_px) override;
  // A request that the server refused is a run-time error.
  void Present(Canvas& canvas) override;

  // Shows the show window with `canvas` over the primary monitor and covers
  // the others; input on any of them goes to `dispatch`. See ShowWidget.
  void OpenWindow(Canvas& canvas, std::function<void(const WindowEvent&)> dispatch,
                  std::function<void()> on_exposed);
  void HideWindow();
  // The show window, or nullptr before it is opened.
  QWidget* Window() const;

 private:
  void ThrowIfServerRefused();

  MonitorLayout layout_;
  double refresh_hz_ = 60;
  // The canvas goes into the show window over a connection of its own,
  // where Qt's xcb platform runs on a visual that takes its pixels.
  xcb_connection_t* connection_ = nullptr;
  std::unique_ptr<XcbPresenter> presenter_;
  std::unique_ptr<ShowWidget> window_;
  std::vector<std::unique_ptr<CoverWidget>> covers_;
};

}  // namespace lumivel::qt
