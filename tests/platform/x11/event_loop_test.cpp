// The X event loop on an Xvfb: the wait for the window, the dispatch of the
// timer's firings, the completions of background work, the user's input in
// the middle of a long handler, and the display that may be missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/time/steady_clock.h"
#include "platform/time/stoppable_clock.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_event_loop.h"
#include "platform/x11/x_input_stop.h"
#include "platform/x11/x_show_screen.h"
#include "platform/x11/x_show_timer.h"
#include "tests/e2e/x_session_fixture.h"
#include "tests/support/file_fixture.h"

namespace lumivel::x11 {
namespace {

// A show window whose timer and key handlers are the test's.
class TestHandlers final : public WindowHandlers {
 public:
  void OnResize(int width_px, int height_px) override { canvas.Resize(width_px, height_px); }
  void OnKeyUp() override {}
  void OnMouseUp() override {}
  void OnCanvasClick() override {}
  void OnCanvasKeyUp() override { on_key(); }
  void OnShowTimer() override { on_timer(); }
  Canvas& ShowCanvas() override { return canvas; }

  Canvas canvas;
  std::function<void()> on_timer = [] {};
  std::function<void()> on_key = [] { EndProgram(0); };
};

// The parts as the show's backend makes them, on the tests' shared Xvfb.
class XEventLoopTest : public ::testing::Test {
 protected:
  XEventLoopTest() : messages_(clock_) {
    setenv("DISPLAY", e2e::XServer::Get().display().c_str(), 1);
  }

  bool WindowViewable() const {
    if (!screen_.Window()) return false;
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        display_.Connection(), xcb_get_window_attributes(display_.Connection(), screen_.Window()),
        nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // A key pressed and released on the display after `delay_ms`, as a person does.
  std::thread KeyAfter(int delay_ms) {
    return std::thread([delay_ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      e2e::XServer::Get().screen().Key("a");
    });
  }

  SteadyClock clock_;
  headless::RecordingMessages messages_;
  XDisplay display_;
  XShowScreen screen_{display_};
  XShowTimer timer_{clock_};
  XEventLoop events_{display_, screen_, timer_, messages_};
  TestHandlers handlers_;
};

TEST_F(XEventLoopTest, TheFirstFiringWaitsUntilTheWindowIsOnScreen) {
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  bool on_screen = false;
  handlers_.on_timer = [&] {
    on_screen = screen_.OnScreen() && WindowViewable();
    EndProgram(7);
  };
  // Started as the show's start starts it, and due before the window is shown.
  timer_.Start(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(events_.RunWindow(handlers_), 7);
  EXPECT_TRUE(on_screen);
  EXPECT_FALSE(timer_.Active());
  EXPECT_FALSE(WindowViewable());
  EXPECT_EQ(handlers_.canvas.WidthPixels(), screen_.WidthPixels());
  EXPECT_EQ(screen_.WidthPixels(), 1024);
}

// A handler that takes its time gets no firing inside it; the firings go on after it.
TEST_F(XEventLoopTest, FiringsWhileAHandlerRunsAreDropped) {
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  bool in_handler = false;
  int firings = 0, firings_in_handler = 0;
  handlers_.on_timer = [&] {
    firings_in_handler += in_handler;
    if (++firings != 3) return;
    in_handler = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    in_handler = false;
  };
  std::thread key = KeyAfter(400);
  timer_.Start(5);
  EXPECT_EQ(events_.RunWindow(handlers_), 0);
  key.join();
  EXPECT_GT(firings, 3);
  EXPECT_EQ(firings_in_handler, 0);
}

TEST_F(XEventLoopTest, ARunTimeErrorIsShownAndEndsWithOne) {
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
TEST_F(XEventLoopTest, WorkStartedBeforeTheDisplayCompletesOnTheInputThread) {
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

// A completion that comes while a handler runs waits for the handler; one
// that comes after the end never runs.
TEST_F(XEventLoopTest, CompletionsWaitForTheRunningHandlerAndGoWithTheEnd) {
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  std::vector<std::string> order;
  bool started = false;
  handlers_.on_timer = [&] {
    if (std::exchange(started, true)) return;
    events_.RunInBackground([&] { return Completion([&] { order.push_back("completion"); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
  std::thread key = KeyAfter(300);
  timer_.Start(5);
  EXPECT_EQ(events_.RunWindow(handlers_), 0);
  key.join();
  EXPECT_TRUE(events_.WorkRunning()) << "the end waited for the work";
  gate.unlock();
  EXPECT_TRUE(events_.AwaitWork(5000));
  EXPECT_EQ(order, (std::vector<std::string>{"handler", "completion"}));
}

// A handler that sleeps through the show's clock (a transition) ends at its
// next frame when a key comes, not when it would have returned.
TEST_F(XEventLoopTest, AKeyEndsAHandlerThatSleepsThroughTheClock) {
  XInputStop input(screen_);
  StoppableClock clock(clock_, input);
  ASSERT_FALSE(events_.OpenDisplay().has_value());
  bool woke = false;
  handlers_.on_timer = [&] {
    if (std::exchange(woke, true)) return;
    const Micros start = clock.Now();
    while (clock.Now() < start + 10'000'000) clock.SleepUntil(clock.Now() + 16'000);
  };
  handlers_.on_key = [] { EndProgram(5); };
  std::thread key = KeyAfter(500);
  timer_.Start(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(events_.RunWindow(handlers_), kExitNormal);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  key.join();
  EXPECT_LT(seconds, 3.0);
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
TEST_F(XEventLoopTest, NoDisplayIsAnErrorAndOpensNoConnection) {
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
      EXPECT_FALSE(display_.IsOpen());
    }
  }
}

}  // namespace
}  // namespace lumivel::x11
