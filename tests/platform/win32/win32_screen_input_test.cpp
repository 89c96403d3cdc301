// The look for the show's ending input between a transition's frames: real
// windows on the thread's own queue, under Wine on its display.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/win32/win32_screen.h"

namespace lumivel::win32 {
namespace {

class ShowWindowsQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(screen.Read().has_value());
    screen.OpenWindows(canvas, [this](const WindowEvent&) { ++handled; });
    ASSERT_NE(screen.Window(), nullptr);
    Drain();
    handled = 0;
  }
  void TearDown() override {
    screen.CloseWindows();
    Drain();
  }
  // Every message of the thread, each to its window.
  void Drain() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // The messages left in the queue, taken.
  std::vector<UINT> Left() {
    std::vector<UINT> left;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) left.push_back(message.message);
    return left;
  }

  Win32Screen screen;
  Canvas canvas{64, 48};
  int handled = 0;
};

// What the show window takes for the end of the show is seen; what it does
// not is not. Either way the queue keeps every message.
TEST_F(ShowWindowsQueue, SeesTheInputThatEndsTheShowAndLeavesItQueued) {
  const struct {
    const char* what;
    UINT message;
    WPARAM wparam;
    bool ends;
  } cases[] = {
      {"key up", WM_KEYUP, VK_SPACE, true},
      {"system key up", WM_SYSKEYUP, VK_MENU, true},
      {"left button up", WM_LBUTTONUP, 0, true},
      {"right button up", WM_RBUTTONUP, 0, true},
      {"middle button up", WM_MBUTTONUP, 0, true},
      {"extra button up", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), true},
      {"close", WM_CLOSE, 0, true},
      {"close from the window menu", WM_SYSCOMMAND, SC_CLOSE, true},
      {"key down", WM_KEYDOWN, VK_SPACE, false},
      {"character", WM_CHAR, L' ', false},
      {"button down", WM_LBUTTONDOWN, 0, false},
      {"movement", WM_MOUSEMOVE, 0, false},
      {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), false},
      {"screen saver command", WM_SYSCOMMAND, SC_SCREENSAVE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(PostMessageW(screen.Window(), c.message, c.wparam, 0));
    EXPECT_EQ(screen.EndingInputWaiting(), c.ends);
    EXPECT_EQ(screen.EndingInputWaiting(), c.ends) << "the first look took it";
    EXPECT_EQ(Left(), std::vector<UINT>{c.message});
  }
  EXPECT_FALSE(screen.EndingInputWaiting()) << "an empty queue";
  EXPECT_EQ(handled, 0);
}

// Behind other messages, and only for the show's own windows.
TEST_F(ShowWindowsQueue, LooksBehindOtherMessagesAndOnlyAtTheShowsWindows) {
  HWND other = CreateWindowExW(0, L"STATIC", L"autre", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(PostMessageW(other, WM_KEYUP, VK_SPACE, 0));
  EXPECT_FALSE(screen.EndingInputWaiting()) << "another window's key";
  ASSERT_TRUE(PostMessageW(screen.Window(), WM_MOUSEMOVE, 0, 0));
  ASSERT_TRUE(PostMessageW(screen.Window(), WM_LBUTTONDOWN, 0, 0));
  ASSERT_TRUE(PostMessageW(screen.Window(), WM_LBUTTONUP, 0, 0));
  EXPECT_TRUE(screen.EndingInputWaiting());
  EXPECT_EQ(Left(), (std::vector<UINT>{WM_KEYUP, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  DestroyWindow(other);
}

// A message another thread sends waits for the loop: the look runs no
// window's procedure in the middle of a handler, and looks again once the
// loop has taken it.
TEST_F(ShowWindowsQueue, RunsNoProcedureForAMessageSentMeanwhile) {
  HWND window = screen.Window();
  std::thread([window] { SendNotifyMessageW(window, WM_KEYUP, VK_SPACE, 0); }).join();
  ASSERT_TRUE(PostMessageW(window, WM_KEYUP, VK_SPACE, 0));
  EXPECT_FALSE(screen.EndingInputWaiting());
  EXPECT_EQ(handled, 0) << "the sent message ran during the look";
  MSG message;
  EXPECT_FALSE(
      PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE));  // takes the sent one
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(screen.EndingInputWaiting());
  EXPECT_EQ(Left(), std::vector<UINT>{WM_KEYUP});
}

TEST(ShowWindowsClosed, SeeNoInput) {
  Win32Screen screen;
  ASSERT_FALSE(screen.Read().has_value());
  EXPECT_FALSE(screen.EndingInputWaiting());
}

}  // namespace
}  // namespace lumivel::win32
