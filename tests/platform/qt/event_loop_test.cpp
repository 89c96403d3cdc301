// The Qt event loop on Qt's offscreen platform: the wait for the window, the
// dispatch of the timer's firings, the completions of background work, and the
// display that may be missing.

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
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_show_timer.h"
#include "platform/time/steady_clock.h"
#include "tests/support/file_fixture.h"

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

// Work started before the display opens runs on a thread of its own; its
// completion runs on the input thread once the window's loop runs.
TEST_F(QtEventLoopTest, WorkStartedBeforeTheDisplayCompletesOnTheInputThread) {
  const std::thread::id input = std::this_thread::get_id();
  std::thread::id worker, completion;
  events_.RunInBackground([&] {
    worker = std::this_thread::get_id();
    return Completion([&] {
      completion = std::this_thread::get_id();
      EndProgram(3);
    });
  });
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  EXPECT_EQ(events_.RunWindow(handlers_), 3);
  EXPECT_NE(worker, input);
  EXPECT_EQ(completion, input);
  EXPECT_FALSE(events_.WorkRunning());
}

// A completion that comes while a handler runs its own event loop (a message
// box's) waits for the handler; one that comes after the end never runs.
TEST_F(QtEventLoopTest, CompletionsWaitForTheRunningHandlerAndGoWithTheEnd) {
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  std::vector<std::string> order;
  bool started = false;
  handlers_.on_timer = [&] {
    if (std::exchange(started, true)) return;
    events_.RunInBackground([&] { return Completion([&] { order.push_back("completion"); }); });
    QEventLoop own_loop;
    QTimer::singleShot(100, &own_loop, &QEventLoop::quit);
    own_loop.exec();
    order.push_back("handler");
  };
  std::mutex gate;
  gate.lock();
  handlers_.on_key = [&] {
    events_.RunInBackground([&] {
      std::lock_guard wait(gate);
      return Completion([&] { order.push_back("after the end"); });
    });
    EndProgram(0);
  };
  timer_.Start(5);
  QTimer::singleShot(300, QCoreApplication::instance(), [this] {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(screen_.Window(), &release);
  });
  EXPECT_EQ(events_.RunWindow(handlers_), 0);
  EXPECT_TRUE(events_.WorkRunning()) << "the end waited for the work";
  gate.unlock();
  EXPECT_TRUE(events_.AwaitWork(5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"handler", "completion"}));
}

struct Unreachable {
  const char* name;
  std::vector<std::pair<const char*, const char*>> set;
  const char* error;
};

// ":6543" is far above the display numbers that the tests' servers take.
const Unreachable kUnreachable[] = {
    {"nothing_named", {}, "aucun écran n'est disponible (DISPLAY n'est pas défini)."},
    {"wayland_without_xwayland",
     {{"WAYLAND_DISPLAY", "wayland-0"}},
     "aucun écran X n'est disponible : la session Wayland n'offre pas XWayland (DISPLAY n'est pas "
     "défini)."},
    {"nobody_serves",
     {{"DISPLAY", ":6543"}},
     "impossible d'ouvrir l'écran :6543 (aucun serveur X ne répond)."},
};

// Start-up asks for the screen's guess before it opens the display: the guess
// is then nothing, and the error is the display's.
TEST_F(QtEventLoopTest, NoDisplayIsAnErrorAndMakesNoApplication) {
  for (const bool guessed_first : {false, true}) {
    for (const Unreachable& u : kUnreachable) {
      SCOPED_TRACE(std::string(u.name) + (guessed_first ? ", guessed first" : ""));
      std::optional<RuntimeError> error;
      {
        test::SavedEnvironment saved(
            {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"});
        for (const char* name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
          test::SavedEnvironment::Set(name, std::nullopt);
        for (const auto& [name, value] : u.set) test::SavedEnvironment::Set(name, value);
        if (guessed_first) {
          EXPECT_EQ(events_.ScreenSizeGuess(), std::nullopt);
        }
        error = events_.OpenDisplay();
      }
      ASSERT_TRUE(error.has_value());
      EXPECT_STREQ(error->what(), u.error);
      EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
  }
}

}  // namespace
}  // namespace lumivel::qt
