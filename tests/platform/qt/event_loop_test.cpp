// The Qt event loop on Qt's offscreen platform: the wait for the window, the
// dispatch of the timer's firings, and the display that may be missing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_show_timer.h"
#include "platform/steady_clock.h"

namespace lumivel::qt {
namespace {

// A show window whose timer handler is the test's.
class TimerHandlers final : public WindowHandlers {
 public:
  void OnResize(int width_px, int height_px) override { canvas.Resize(width_px, height_px); }
  void OnKeyUp() override {}
  void OnMouseUp() override {}
  void OnCanvasClick() override {}
  void OnCanvasKeyUp() override { on_key(); }
  void OnShowTimer() override { on_timer(); }
  Canvas& ShowCanvas() override { return canvas; }

  Canvas canvas;
  std::function<void()> on_timer;
  std::function<void()> on_key;
};

class QtEventLoopTest : public ::testing::Test {
 protected:
  QtEventLoopTest() : events_(argc_, argv_, screen_, timer_, messages_), messages_(clock_) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  bool WindowExposed() const {
    return screen_.Window() && screen_.Window()->windowHandle()->isExposed();
  }

  char name_[8] = "test_qt";
  char* argv_[2] = {name_, nullptr};
  int argc_ = 1;
  // Declared first, as in the backend: the application outlives the window and the timer.
  QtEventLoop events_;
  QtScreen screen_;
  QtShowTimer timer_;
  SteadyClock clock_;
  headless::RecordingMessages messages_;
  TimerHandlers handlers_;
};

TEST_F(QtEventLoopTest, TheFirstFiringWaitsUntilTheWindowIsOnScreen) {
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  bool exposed = false;
  handlers_.on_timer = [&] {
    exposed = WindowExposed();
    EndProgram(7);
  };
  // Started as the show's start starts it, and due before the window is shown.
  timer_.Start(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(events_.RunWindow(handlers_), 7);
  EXPECT_TRUE(exposed);
  EXPECT_FALSE(timer_.Active());
  EXPECT_FALSE(screen_.Window()->isVisible());
  EXPECT_EQ(handlers_.canvas.WidthPixels(), screen_.WidthPixels());
}

// The own event loop of a handler (a message box's) gets no firing of the timer.
TEST_F(QtEventLoopTest, FiringsWhileAHandlerRunsAreDropped) {
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  bool in_key_handler = false;
  int firings = 0, firings_in_key_handler = 0;
  handlers_.on_timer = [&] {
    ++firings;
    firings_in_key_handler += in_key_handler;
  };
  handlers_.on_key = [&] {
    in_key_handler = true;
    QEventLoop own_loop;
    QTimer::singleShot(100, &own_loop, &QEventLoop::quit);
    own_loop.exec();
    EndProgram(0);
  };
  timer_.Start(5);
  QTimer::singleShot(100, QCoreApplication::instance(), [this] {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(screen_.Window(), &release);
  });
  EXPECT_EQ(events_.RunWindow(handlers_), 0);
  EXPECT_GT(firings, 0);
  EXPECT_EQ(firings_in_key_handler, 0);
}

TEST_F(QtEventLoopTest, ARunTimeErrorIsShownAndEndsWithOne) {
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  handlers_.on_timer = [] { throw RuntimeError("panne"); };
  timer_.Start(1);
  EXPECT_EQ(events_.RunWindow(handlers_), kExitRuntimeError);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "Erreur d'exécution : panne");
  EXPECT_EQ(messages_.shown[0].title, "Lumivel");
}

TEST_F(QtEventLoopTest, NoDisplayIsAnErrorAndMakesNoApplication) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) qunsetenv(name);
  const std::optional<RuntimeError> error = events_.OpenDisplay();
  for (const auto& [name, value] :
       {std::pair{"QT_QPA_PLATFORM", platform}, std::pair{"DISPLAY", display},
        std::pair{"WAYLAND_DISPLAY", wayland}}) {
    if (!value.isNull()) qputenv(name, value);
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->what(), "aucun écran n'est disponible (DISPLAY n'est pas défini).");
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
}  // namespace lumivel::qt
