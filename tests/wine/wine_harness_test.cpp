// The Wine harness against wine_probe, a Windows program whose windows,
// message boxes and exit codes are known: what the tests of Lumivel.scr rely
// on (output, exit codes, exact pixels, keys, clicks, titles, a prefix per
// program) comes through Wine and Xvfb unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/wine_fixture.h"

namespace lumivel::e2e {
namespace {

// Wine's first start in a fresh copy of the prefix takes a few seconds.
constexpr double kStart = 60;
constexpr const char* kTitle = "^Lumivel probe$";
const Box kPlace{100, 50, 200, 120};
constexpr std::uint32_t kColour = 0xFF3366CCu;

std::vector<std::string> PopupArguments(const std::string& mutex = "") {
  std::vector<std::string> arguments = {"window",
                                        "3366CC",
                                        std::to_string(kPlace.x),
                                        std::to_string(kPlace.y),
                                        std::to_string(kPlace.width),
                                        std::to_string(kPlace.height)};
  if (!mutex.empty()) arguments.push_back(mutex);
  return arguments;
}

// The probe's popup, started and shown; its window id.
std::string ShowPopup(WineProgram& probe) {
  probe.Start(PopupArguments());
  const auto window = probe.screen().WaitForWindow(kTitle, kStart);
  if (!window) ADD_FAILURE() << "no probe window; its error output: " << probe.ErrorOutput();
  return window.value_or("");
}

struct ExitCase {
  std::vector<std::string> arguments;
  int code;
  std::string out;  // the Windows C library writes CR LF in text mode
};

TEST(WineHarness, ExitCodesArgumentsAndOutputComeBack) {
  const ExitCase cases[] = {
      {{"exit", "0"}, 0, "out:\r\n"},
      // An argument with blanks, backslashes and UTF-8 stays one argument, byte for byte.
      {{"exit", "7", "Le répertoire", "Z:\\tmp\\a b\\"},
       7,
       "out: Le répertoire Z:\\tmp\\a b\\\r\n"},
      {{"exit", "255"}, 255, "out:\r\n"},
      // Linux keeps the low byte of a Windows exit code.
      {{"exit", "300"}, 300 % 256, "out:\r\n"},
  };
  WineProgram probe(LUMIVEL_WINE_PROBE);
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const WineRun run = probe.Run(c.arguments, kStart);
    EXPECT_EQ(run.exit_code, c.code) << run.error;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.error, "err" + c.out.substr(3));
  }
  const WineRun wrong = probe.Run({"nonsense"}, kStart);
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_NE(wrong.error.find("wine_probe: usage:"), std::string::npos) << wrong.error;
}

TEST(WineHarness, AProgramThatDoesNotEndInTimeIsEndedAndSaidSo) {
  WineProgram probe(LUMIVEL_WINE_PROBE);
  const WineRun run = probe.Run(PopupArguments(), 5);
  EXPECT_FALSE(run.exit_code.has_value());
  EXPECT_FALSE(probe.Running());
  EXPECT_TRUE(probe.screen().FindWindows(kTitle).empty());
}

TEST(WineHarness, ATopmostPopupShowsItsExactPixelsWhereItWasPut) {
  WineProgram probe(LUMIVEL_WINE_PROBE);
  const Display& screen = probe.screen();
  const Shot before = screen.Screenshot();
  const std::string window = ShowPopup(probe);
  ASSERT_FALSE(window.empty());
  // Wine names the X window's class after the program's file.
  EXPECT_EQ(screen.WaitForWindowOfClass("wine_probe", 5), window);
  const auto box = screen.WindowBox(window);
  ASSERT_TRUE(box);
  EXPECT_EQ((std::vector<int>{box->x, box->y, box->width, box->height}),
            (std::vector<int>{kPlace.x, kPlace.y, kPlace.width, kPlace.height}));

  auto wrong_pixels = [&](const Shot& shot) {
    long wrong = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        wrong += shot.Pixel(x, y) != (kPlace.Contains(x, y) ? kColour : before.Pixel(x, y));
    return wrong;
  };
  const auto shot = WaitForScreen(
      screen, [&](const Shot& s) { return wrong_pixels(s) == 0; }, 10);
  EXPECT_TRUE(shot) << wrong_pixels(screen.Screenshot()) << " pixels differ";
}

struct KeyCase {
  std::string key;  // as xdotool names it
  int virtual_key;
};

TEST(WineHarness, KeysReachTheFocusedWindow) {
  const KeyCase cases[] = {{"a", 'A'}, {"Escape", 0x1B}, {"space", 0x20}, {"Return", 0x0D}};
  WineProgram probe(LUMIVEL_WINE_PROBE);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string window = ShowPopup(probe);
    ASSERT_FALSE(window.empty());
    probe.screen().Key(c.key, window);
    EXPECT_EQ(probe.Wait(10), c.virtual_key);
  }
}

TEST(WineHarness, ClicksReachTheWindowUnderThePointer) {
  const std::pair<int, int> cases[] = {{1, 250}, {3, 251}};  // button, the probe's exit code
  WineProgram probe(LUMIVEL_WINE_PROBE);
  for (const auto& [button, code] : cases) {
    SCOPED_TRACE(button);
    ASSERT_FALSE(ShowPopup(probe).empty());
    probe.screen().MouseMove(kPlace.x + 20, kPlace.y + 30);
    probe.screen().Click(button);
    EXPECT_EQ(probe.Wait(10), code);
  }
}

struct MessageCase {
  std::string title, text, key;
};

TEST(WineHarness, AMessageBoxShowsByItsTitleAndEndsWithItsAnswer) {
  const MessageCase cases[] = {
      {"Lumivel", "Le paramétrage n'a pas été effectué", "Return"},
      // A title out of ASCII comes through to the X window's name.
      {"Réglages à côté", "x", "space"},
  };
  WineProgram probe(LUMIVEL_WINE_PROBE);
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.title);
    probe.Start({"message", c.title, c.text});
    const auto box = probe.screen().WaitForWindow("^" + c.title + "$", kStart);
    ASSERT_TRUE(box) << probe.ErrorOutput();
    probe.screen().Key(c.key, *box);
    EXPECT_EQ(probe.Wait(10), 1);  // IDOK
  }
}

TEST(WineHarness, EachProgramHasAPrefixOfItsOwnAndItsMutexesWithIt) {
  WineProgram first(LUMIVEL_WINE_PROBE);
  WineProgram second(LUMIVEL_WINE_PROBE);
  EXPECT_NE(first.prefix(), second.prefix());
  first.Start(PopupArguments("LumivelProbe"));
  ASSERT_TRUE(first.screen().WaitForWindow(kTitle, kStart)) << first.ErrorOutput();
  // In the same prefix the mutex is taken: the second copy ends at once.
  EXPECT_EQ(first.RunAgain(PopupArguments("LumivelProbe"), kStart).exit_code, 3);
  // In a prefix of its own it is free.
  second.Start(PopupArguments("LumivelProbe"));
  for (int i = 0; i < 600 && first.screen().FindWindows(kTitle).size() < 2; ++i) Sleep(0.1);
  EXPECT_EQ(first.screen().FindWindows(kTitle).size(), 2u);
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(second.Running());
}

TEST(WineHarness, TheSettingsFileLiesBesideTheProgramAndNamesItsFolderThroughDriveZ) {
  WineProgram probe(LUMIVEL_WINE_PROBE, "Lumivel.scr");
  probe.WriteSettings(5000, probe.WindowsPictureFolder(), 7, 14000);
  EXPECT_EQ(probe.ProgramPath(), probe.folder() + "/Lumivel.scr");
  EXPECT_EQ(WineProgram::WindowsPath("/tmp/a b/pictures"), "Z:\\tmp\\a b\\pictures");
  EXPECT_EQ(test::ReadAll(probe.SettingsPath()),
            " 5000 \r\n" + probe.WindowsPictureFolder() + "\r\n7\r\n 14000 \r\n");
  // The copy runs under its new name, a .scr being a program like another.
  EXPECT_EQ(probe.Run({"exit", "5"}, kStart).exit_code, 5);
}

TEST(WineHarness, PathsAsTheProgramSeesThemLeadBackToTheHostsFiles) {
  WineProgram probe(LUMIVEL_WINE_PROBE);
  EXPECT_EQ(probe.HostPath(probe.WindowsPictureFolder()), probe.PictureFolder() + "/");
  // %APPDATA%, where an installed copy keeps its settings, lies in the test's own prefix.
  const WineRun app_data = probe.Run({"env", "APPDATA"}, kStart);
  ASSERT_EQ(app_data.exit_code, 0) << app_data.error;
  const std::string windows_folder = app_data.out.substr(0, app_data.out.find('\r'));
  EXPECT_EQ(windows_folder.substr(0, 3), "C:\\");
  const std::string host_folder = probe.HostPath(windows_folder);
  EXPECT_EQ(host_folder.rfind(probe.prefix() + "/drive_c/", 0), 0u) << host_folder;
  EXPECT_TRUE(std::filesystem::is_directory(host_folder)) << host_folder;
  EXPECT_THROW(probe.HostPath("relative\\path"), std::runtime_error);
}

}  // namespace
}  // namespace lumivel::e2e
