// The show on X without a toolkit: the user's input in the middle of a long
// transition takes the show off the screen at once, and Qt starts only where
// a box must be shown.

#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/hack_fixture.h"

namespace lumivel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kBlue = 0x3060F0;
constexpr const char* kShowWindow = "^Lumivel - diaporama$";

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

const Display& Shared() { return XServer::Get().screen(); }

// Whether Qt's X platform is loaded in the process: Qt loads it when its
// application is made, and only then.
bool QtStarted(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libqxcb") != std::string::npos;
}

// Takes screenshots until the pixel has that colour; false after `seconds`.
bool WaitForPixel(int x, int y, std::uint32_t rgb, double seconds) {
  const Clock::time_point start = Clock::now();
  while (SecondsSince(start) < seconds) {
    const Shot shot = ScreenshotOf(Shared());
    if (shot.width > 0 && shot.Pixel(x, y) == (0xFF000000u | rgb)) return true;
    Sleep(0.02);
  }
  return false;
}

struct Input {
  const char* name;
  void (*apply)();
};

void PrintTo(const Input& i, std::ostream* os) { *os << i.name; }

const Input kInputs[] = {
    {"key", [] { Key("a"); }},
    {"left_click", [] { Click(1); }},
    {"right_click", [] { Click(3); }},
};

class InputInASlide : public ::testing::TestWithParam<Input> {};

// The slowest slide takes 4 s across the screen: the show window is gone from
// the screen within a frame or two of the input, not when the slide ends.
TEST_P(InputInASlide, TakesTheShowOffTheScreenAtOnce) {
  Program program;
  PrepareHack(program, 10000, 1, 20000, {{"a.bmp", 320, 240, kBlue}});
  program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value());
  ASSERT_TRUE(WaitForPixel(1023, 384, kBlue, 15)) << "the slide did not start";
  Sleep(0.5);
  ASSERT_NE(Screenshot().Pixel(512, 384), 0xFF000000u | kBlue) << "the slide is still on its way";
  const Clock::time_point sent = Clock::now();
  GetParam().apply();
  while (!FindWindows(kShowWindow).empty() && SecondsSince(sent) < 5) Sleep(0.002);
  const double gone = SecondsSince(sent);
  std::printf("[ figure ] %s: the show window off the screen %.1f ms after the input, in the "
              "middle of a slide\n",
              GetParam().name, gone * 1000);
  EXPECT_LT(gone, 1.0);
  EXPECT_EQ(program.Wait(5), 0);
}

INSTANTIATE_TEST_SUITE_P(ShowOnX, InputInASlide, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt's application is made for a message box only: not for the show, not for
// hack mode, and then for the box that tells of a picture gone.
TEST(QtOnX, StartsOnlyForAMessageBox) {
  {
    Program program;
    PrepareHack(program, 10000, 1, 2000, {{"a.bmp", 64, 48, kBlue}});
    program.Start({"/s"});
    ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value());
    ASSERT_TRUE(WaitForPixel(512, 384, kBlue, 15));
    EXPECT_FALSE(QtStarted(program.pid())) << "the show";
    Key("a");
    EXPECT_EQ(program.Wait(10), 0);
  }
  {
    Program program;
    PrepareHack(program, 10000, 1, 2000, {{"a.bmp", 64, 48, kBlue}});
    program.Start({"--root"});
    ASSERT_TRUE(WaitForPixel(512, 384, kBlue, 15)) << program.ErrorOutput();
    EXPECT_FALSE(QtStarted(program.pid())) << "hack mode";
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(5), 0);
  }
  Program program;
  PrepareHack(program, 1500, 0, 10000, {{"a.bmp", 64, 48, kBlue}, {"b.bmp", 64, 48, kBlue}});
  program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow(kShowWindow, 10).has_value());
  EXPECT_FALSE(QtStarted(program.pid()));
  std::filesystem::remove(program.PictureFolder() + "/b.bmp");
  const auto box = WaitForWindow("^Affichage$", 15);
  ASSERT_TRUE(box.has_value()) << "no box";
  EXPECT_TRUE(QtStarted(program.pid())) << "the box";
  Key("Return", *box);
  EXPECT_EQ(program.Wait(10), 2);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// What a window manager sends when the user closes a window: WM_DELETE_WINDOW.
void AskToClose(const Display& display, xcb_window_t window) {
  xcb_connection_t* c = xcb_connect(display.name().c_str(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(c));
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(c, "WM_PROTOCOLS");
  message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                reinterpret_cast<const char*>(&message)));
  EXPECT_EQ(error, nullptr);
  std::free(error);
  xcb_disconnect(c);
}

// The window manager's close ends the show as a key does, even in the middle
// of a slide: the program does not lose its connection to the close.
TEST(ShowOnX, AWindowManagersCloseEndsTheShow) {
  Program program;
  PrepareHack(program, 10000, 1, 20000, {{"a.bmp", 320, 240, kBlue}});
  program.Start({"/s"});
  const std::optional<std::string> window = WaitForWindow(kShowWindow, 10);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(WaitForPixel(1023, 384, kBlue, 15)) << "the slide did not start";
  AskToClose(Shared(), xcb_window_t(std::stoul(*window, nullptr, 0)));
  EXPECT_EQ(program.Wait(5), 0) << program.ErrorOutput();
  EXPECT_EQ(program.ErrorOutput(), "");
}

// A server that goes away under the show (a reset, a session that ends) ends
// it with the error on standard error and exit 1, as a lost server always
// did: Qt, which aborts where it cannot connect, is not started for the box.
TEST(ShowOnX, AServerGoneEndsTheShowWithItsLineNotAnAbort) {
  auto server = std::make_unique<XServer>(
      std::vector<std::string>{"Xvfb", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
  Program program;
  PrepareHack(program, 1000, 1, 20000, {{"a.bmp", 64, 48, kBlue}, {"b.bmp", 64, 48, kBlue}});
  program.Start({"/s"}, On(server->display()));
  ASSERT_TRUE(server->screen().WaitForWindow(kShowWindow, 10).has_value());
  Sleep(0.5);
  server.reset();
  EXPECT_EQ(program.Wait(10), 1) << program.ErrorOutput();
  const std::string said = program.ErrorOutput();
  EXPECT_NE(said.find("Lumivel : Erreur d'exécution : la connexion au serveur X est perdue."),
            std::string::npos)
      << said;
}

// A colour as a screen of 5, 6 and 5 bits a channel holds it, read back in 8 bits.
std::uint32_t In565(std::uint32_t rgb) {
  const auto keep = [](std::uint32_t c, int bits) {
    const std::uint32_t max = (1u << bits) - 1;
    return (c >> (8 - bits)) * 255 / max;
  };
  return 0xFF000000u | keep(rgb >> 16 & 0xFF, 5) << 16 | keep(rgb >> 8 & 0xFF, 6) << 8 |
         keep(rgb & 0xFF, 5);
}

// On a screen of 16-bit pixels the show's own window converts the canvas at
// each put: the picture in its place, the background around it, as with 24 bits.
TEST(ShowOnX, SixteenBitScreenShowsThePictureInItsColours) {
  const XServer server({"Xvfb", "-screen", "0", "640x480x16", "-nolisten", "tcp", "-noreset"});
  constexpr std::uint32_t kOrange = 0xC86432;
  Program program;
  PrepareHack(program, 10000, 7, 2000, {{"a.bmp", 64, 48, kOrange}});
  program.Start({"/s"}, On(server.display()));
  const Clock::time_point start = Clock::now();
  bool shown = false;
  std::uint32_t seen = 0;
  while (!shown && SecondsSince(start) < 15) {
    const Shot shot = server.screen().Screenshot();
    seen = shot.width > 0 ? shot.Pixel(320, 240) : 0;
    shown = shot.width > 0 && shot.Pixel(320 - 32, 240 - 24) == In565(kOrange) &&
            shot.Pixel(320 + 31, 240 + 23) == In565(kOrange);
    if (!shown) Sleep(0.05);
  }
  ASSERT_TRUE(shown) << std::hex << "the centre is " << seen << ", not " << In565(kOrange) << "; "
                     << program.ErrorOutput();
  const Shot shot = server.screen().Screenshot();
  EXPECT_EQ(shot.Pixel(320 - 33, 240), In565(0x050000)) << "the background beside it";
  EXPECT_EQ(shot.Pixel(320, 240 + 24), In565(0x050000)) << "the background below it";
  EXPECT_EQ(shot.Pixel(0, 0), In565(0x050000));
  server.screen().Shell("xdotool key a");
  EXPECT_EQ(program.Wait(10), 0) << program.ErrorOutput();
}

}  // namespace
}  // namespace lumivel::e2e
