// Lumivel.scr under Wine on Xvfb, as a person tries it: the pictures at their
// place, pixel for pixel what the same show draws on the Linux build's own
// code, in the cycle's order; every message with its title and exit code; a
// second copy; a key in the middle of a transition; preview mode.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/hack_fixture.h"
#include "tests/show/show_program_fixture.h"
#include "tests/support/picture_writer_fixture.h"
#include "tests/support/pointer_fixture.h"
#include "tests/support/wine_fixture.h"

namespace lumivel::e2e {
namespace {

// Wine's first start in a fresh copy of the prefix takes a few seconds.
constexpr double kStart = 60;
constexpr const char* kShowTitle = "^Lumivel - diaporama$";

::testing::AssertionResult ShowStarted(WineProgram& show, const std::vector<std::string>& args) {
  show.Start(args);
  if (show.screen().WaitForWindow(kShowTitle, kStart)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no show window; its error output: " << show.ErrorOutput();
}

std::string WindowsFolder(const std::string& host_folder) {
  return WineProgram::WindowsPath(host_folder) + "\\";
}

long Differences(const Shot& shot, const Canvas& reference) {
  if (shot.width != reference.WidthPixels() || shot.height != reference.HeightPixels())
    return long(shot.pixels.size());
  long n = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) n += shot.Pixel(x, y) != reference.Pixel(x, y);
  return n;
}

// The cycle: the .jpg before the .bmp, every picture once per round, the
// rounds alike, each picture settling exactly at the screen's centre.
TEST(ShowUnderWine, PicturesCycleInOrderAndSettleExactlyAtTheirPlace) {
  WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
  const std::string folder = show.PictureFolder();
  std::filesystem::create_directories(folder);
  // A flat grey JPEG decodes to its grey exactly.
  test::JpegOptions grey;
  grey.model = test::JpegOptions::Model::Grey;
  test::WriteFileBytes(folder + "/b.jpg",
                       test::JpegBytes(test::RgbImage(320, 240, 0xFF808080u), grey));
  test::WriteFileBytes(folder + "/a.bmp", test::BmpBytes(320, 240, 0xC02020));
  test::WriteFileBytes(folder + "/c.bmp", test::BmpBytes(320, 240, 0x2020C0));
  const std::vector<std::pair<std::string, std::uint32_t>> colours = {
      {"b.jpg", 0xFF808080u}, {"a.bmp", 0xFFC02020u}, {"c.bmp", 0xFF2020C0u}};
  show.WriteSettings(1000, WindowsFolder(folder), 1, 2000);
  ASSERT_TRUE(ShowStarted(show, {"/s"}));

  const Box place{352, 264, 320, 240};
  std::vector<std::string> seen;
  for (int i = 0; i < 600 && seen.size() < 6; ++i) {
    const Shot shot = show.screen().Screenshot();
    for (const auto& [name, rgb] : colours) {
      if (Mismatches(shot, place, rgb) == 0 && (seen.empty() || seen.back() != name))
        seen.push_back(name);
    }
    Sleep(0.05);
  }
  ASSERT_EQ(seen.size(), 6u) << "the pictures did not all settle at their place";
  EXPECT_EQ(seen[0], "b.jpg");
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.begin() + 3).size(), 3u);
  for (std::size_t i = 3; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 3]) << i;
  show.screen().Key("space");
  EXPECT_EQ(show.Wait(10), 0);
}

// A picture whose pixels all differ from their neighbours'.
test::RgbImage Pattern(int width, int height, int seed) {
  test::RgbImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.At(x, y) = test::Rgb((x * 7 + seed) % 256, (y * 5 + seed) % 256, (x + y + seed) % 256);
  return image;
}

struct TransitionCase {
  const char* what;
  int transition;
};

class ShowUnderWineDraws : public ::testing::TestWithParam<TransitionCase> {};

// After the first picture's entry, and after its exit and the second one's
// entry, the screen under Wine is the canvas that the show draws on the
// headless backend from the same files: the Windows decoder, transitions and
// presentation give the same pixels as Linux.
TEST_P(ShowUnderWineDraws, TheScreenIsTheCanvasOfTheSameShowOnLinux) {
  const std::string jpeg = test::JpegBytes(Pattern(800, 600, 11), {.quality = 90});
  const std::string bmp = test::BmpBytes(Pattern(200, 150, 97));

  // The references: the same show on the headless screen, stopped once each
  // picture has settled (the first cycle at 10 ms, the second 3 s after the
  // first entry's end).
  std::vector<Canvas> references;
  for (const Micros until : {Micros(2'500'000), Micros(6'500'000)}) {
    test::ShowHarness harness("/s", 1024, 768);
    harness.root.MakeDir("d/pics");
    test::WriteFileBytes(harness.root.path() + "/d/pics/grande.jpg", jpeg);
    test::WriteFileBytes(harness.root.path() + "/d/pics/petite.bmp", bmp);
    harness.WriteSettings(3000, "D:\\pics\\", GetParam().transition, 10000);
    ASSERT_FALSE(harness.Run(until).has_value());
    references.push_back(harness.stage().canvas);
  }

  WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
  std::filesystem::create_directories(show.PictureFolder());
  test::WriteFileBytes(show.PictureFolder() + "/grande.jpg", jpeg);
  test::WriteFileBytes(show.PictureFolder() + "/petite.bmp", bmp);
  show.WriteSettings(3000, WindowsFolder(show.PictureFolder()), GetParam().transition, 10000);
  ASSERT_TRUE(ShowStarted(show, {"/s"}));
  for (std::size_t i = 0; i < references.size(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i + 1));
    const auto shot = WaitForScreen(
        show.screen(), [&](const Shot& s) { return Differences(s, references[i]) == 0; }, 20);
    EXPECT_TRUE(shot) << Differences(show.screen().Screenshot(), references[i])
                      << " pixels differ from the Linux canvas";
  }
  show.screen().Key("Escape");
  EXPECT_EQ(show.Wait(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Transitions, ShowUnderWineDraws,
                         ::testing::Values(TransitionCase{"Slide", 2},
                                           TransitionCase{"ClosingCurtain", 9}),
                         [](const auto& info) { return std::string(info.param.what); });

// The system keeps nothing of the show window: what a window over it hid
// comes back from the canvas, every pixel of a picture where no two rows are alike.
TEST(ShowUnderWine, WhatAWindowOverItHidComesBackExactly) {
  WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
  std::filesystem::create_directories(show.PictureFolder());
  const test::RgbImage picture = Pattern(640, 480, 3);
  test::WriteFileBytes(show.PictureFolder() + "/motif.bmp", test::BmpBytes(picture));
  show.WriteSettings(10000, WindowsFolder(show.PictureFolder()), 1, 2000);
  test::RgbImage expected(1024, 768, kShowBackground);
  expected.Paste(picture, 192, 144);
  const auto shows_it = [&](const Shot& s) { return s.pixels == expected.pixels; };
  ASSERT_TRUE(ShowStarted(show, {"/s"}));
  ASSERT_TRUE(WaitForScreen(show.screen(), shows_it, 20)) << "the picture did not settle";
  {
    TestWindow cover(show.screen().name(), {100, 100, 600, 400}, true);
    Sleep(0.3);
    ASSERT_EQ(show.screen().Screenshot().Pixel(300, 300), 0xFFFFFFFFu) << "the cover is on top";
  }
  EXPECT_TRUE(WaitForScreen(show.screen(), shows_it, 5))
      << "the uncovered part was not painted again exactly";
  // A click, not a key: with no window manager, the keyboard's focus may go
  // nowhere once the window that took it is gone.
  show.screen().Click(1);
  EXPECT_EQ(show.Wait(10), 0);
}

struct MessageCase {
  const char* what;
  std::vector<std::string> arguments;
  enum { NoSettings, EmptyFolder, MissingFolder } folder;
  const char* text;  // after the folder's Windows path where it names one
};

// Each message in a box of its title, also as a line on standard error, and
// the end with its exit code once the box is answered.
TEST(ShowUnderWine, EachMessageHasItsBoxAndItsExitCode) {
  const MessageCase cases[] = {
      {"no settings", {"/s"}, MessageCase::NoSettings, "Le paramétrage n'a pas été effectué"},
      // A capital letter is not preview mode: the show, which needs its settings.
      {"capital P", {"/P"}, MessageCase::NoSettings, "Le paramétrage n'a pas été effectué"},
      {"empty folder", {}, MessageCase::EmptyFolder, " ne contient pas d'images"},
      {"missing folder", {"/s"}, MessageCase::MissingFolder, " ne contient pas d'images"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
    std::string text = c.text;
    if (c.folder != MessageCase::NoSettings) {
      const std::string folder = show.folder() + "/vide";
      if (c.folder == MessageCase::EmptyFolder) std::filesystem::create_directories(folder);
      show.WriteSettings(1000, WindowsFolder(folder), 1, 10000);
      text = "Le répertoire " + WindowsFolder(folder) + text;
    }
    show.Start(c.arguments);
    const auto box = show.screen().WaitForWindow("^Lumivel$", kStart);
    ASSERT_TRUE(box) << show.ErrorOutput();
    show.screen().Key("Return", *box);
    EXPECT_EQ(show.Wait(20), 2);
    EXPECT_NE(show.ErrorOutput().find("Lumivel : " + text), std::string::npos)
        << show.ErrorOutput();
  }
}

// A picture gone before its turn: the box titled "Affichage" over the show,
// a click on the show meanwhile changes nothing, and the end with 2.
TEST(ShowUnderWine, APictureGoneBeforeItsTurnIsSaidOverTheShow) {
  WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
  const std::string folder = show.PictureFolder();
  std::filesystem::create_directories(folder);
  test::WriteFileBytes(folder + "/a.bmp", test::BmpBytes(320, 240, 0xC02020));
  test::WriteFileBytes(folder + "/b.bmp", test::BmpBytes(320, 240, 0x2020C0));
  show.WriteSettings(2000, WindowsFolder(folder), 1, 2000);
  ASSERT_TRUE(ShowStarted(show, {"/s"}));
  const Box place{352, 264, 320, 240};
  const auto first = WaitForScreen(
      show.screen(),
      [&](const Shot& s) {
        return Mismatches(s, place, 0xFFC02020u) == 0 || Mismatches(s, place, 0xFF2020C0u) == 0;
      },
      20);
  ASSERT_TRUE(first);
  const bool red_first = first->Pixel(500, 380) == 0xFFC02020u;
  const std::string gone = red_first ? "b.bmp" : "a.bmp";
  std::filesystem::remove(folder + "/" + gone);
  const auto box = show.screen().WaitForWindow("^Affichage$", 20);
  ASSERT_TRUE(box) << show.ErrorOutput();
  show.screen().MouseMove(100, 100);
  show.screen().Click(1);
  EXPECT_FALSE(show.Wait(1).has_value()) << "a click beside the box ended the show";
  show.screen().Key("Return", *box);
  EXPECT_EQ(show.Wait(20), 2);
  EXPECT_NE(show.ErrorOutput().find("Affichage : L'image " + WindowsFolder(folder) + gone +
                                    " n'existe plus"),
            std::string::npos)
      << show.ErrorOutput();
}

// While a show runs, another copy ends at once in every mode and shows
// nothing; the pointer is hidden over the show, moving it does not end the
// show, a click does.
TEST(ShowUnderWine, ASecondCopyEndsAtOnceAndOnlyAClickEndsTheShow) {
  WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
  std::filesystem::create_directories(show.PictureFolder());
  test::WriteFileBytes(show.PictureFolder() + "/a.bmp", test::BmpBytes(320, 240, 0xC02020));
  show.WriteSettings(1000, WindowsFolder(show.PictureFolder()), 0, 10000);
  ASSERT_TRUE(ShowStarted(show, {"/s"}));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/s"}, {"/c"}, {"/c:1234"}, {"/p", "1234"}, {}}) {
    const WineRun again = show.RunAgain(arguments, 30);
    EXPECT_EQ(again.exit_code, 0) << again.error;
    EXPECT_EQ(again.error, "");
  }
  EXPECT_EQ(show.screen().FindWindows(kShowTitle).size(), 1u);
  EXPECT_TRUE(show.screen().FindWindows("^Lumivel$").empty()) << "a second copy showed a box";
  show.screen().MouseMove(10, 10);
  show.screen().MouseMove(700, 500);
  EXPECT_FALSE(show.Wait(1.5).has_value()) << "moving the mouse ended the show";
  EXPECT_EQ(test::VisiblePointerPixels(show.screen().name()), 0)
      << "the pointer shows over the show";
  show.screen().Click(1);
  EXPECT_EQ(show.Wait(10), 0);
}

// Two monitors, as Wine sees Xinerama's heads where the server has no RandR:
// a show on each, the primary at the first picture, the other at the second,
// each centred on its own monitor; at the next firing each goes on to its
// next picture; a click on the other monitor ends both.
TEST(ShowUnderWine, EachMonitorShowsItsOwnPicture) {
  XServer host({"Xvfb", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"});
  XServer heads({"Xephyr", "+xinerama", "-extension", "RANDR", "-screen", "800x600", "-screen",
                 "640x480", "-ac", "-nolisten", "tcp", "-noreset"},
                {"DISPLAY=" + host.display()});
  WineProgram show(LUMIVEL_WINDOWS_PROGRAM, "", heads.screen());
  std::filesystem::create_directories(show.PictureFolder());
  test::WriteFileBytes(show.PictureFolder() + "/a.bmp", test::BmpBytes(320, 240, 0xC02020));
  test::WriteFileBytes(show.PictureFolder() + "/b.bmp", test::BmpBytes(200, 100, 0x2040C0));
  show.WriteSettings(4000, WindowsFolder(show.PictureFolder()), 1, 2000);
  ASSERT_TRUE(ShowStarted(show, {"/s"}));
  // What lies outside both monitors is no window's: the server keeps what it likes there.
  const Box primary{0, 0, 800, 600}, other{800, 0, 640, 480};
  struct Shown {
    Box place;
    std::uint32_t rgb;
  };
  // Where a and b stand on each monitor.
  const Shown a_first{{240, 180, 320, 240}, 0xFFC02020u},
      b_second{{1020, 190, 200, 100}, 0xFF2040C0u};
  const Shown b_first{{300, 250, 200, 100}, 0xFF2040C0u},
      a_second{{960, 120, 320, 240}, 0xFFC02020u};
  auto wrong = [&](const Shot& s, const Shown& on_first, const Shown& on_second) {
    long n = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        if (on_first.place.Contains(x, y)) {
          n += s.Pixel(x, y) != on_first.rgb;
        } else if (on_second.place.Contains(x, y)) {
          n += s.Pixel(x, y) != on_second.rgb;
        } else if (primary.Contains(x, y) || other.Contains(x, y)) {
          n += s.Pixel(x, y) != kShowBackground;
        }
      }
    return n;
  };
  const auto shot = WaitForScreen(
      heads.screen(), [&](const Shot& s) { return wrong(s, a_first, b_second) == 0; }, 20);
  EXPECT_TRUE(shot) << wrong(heads.screen().Screenshot(), a_first, b_second) << " pixels differ";
  EXPECT_EQ(heads.screen().FindWindows("^Lumivel - diaporama \\(autre écran\\)$").size(), 1u);
  const auto next = WaitForScreen(
      heads.screen(), [&](const Shot& s) { return wrong(s, b_first, a_second) == 0; }, 20);
  EXPECT_TRUE(next) << wrong(heads.screen().Screenshot(), b_first, a_second)
                    << " pixels differ after the next firing";
  heads.screen().MouseMove(1000, 200);
  heads.screen().Click(1);
  EXPECT_EQ(show.Wait(10), 0);
}

struct MidTransitionCase {
  const char* what;
  int transition;
  int delay;
  double most_shown;  // the share of the picture on the screen when the input comes, at the most
  bool click;         // else a key
};

class ShowUnderWineMidTransition : public ::testing::TestWithParam<MidTransitionCase> {};

// The slow slide of a large picture takes four seconds, the slowest curtain
// two: input with more than a second of either to come takes the show off the
// screen at the next frame, not at the end of the transition. The bound is
// Wine's under load; the delay measured is printed.
TEST_P(ShowUnderWineMidTransition, InputTakesTheShowOffTheScreenAtOnce) {
  WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
  std::filesystem::create_directories(show.PictureFolder());
  test::WriteFileBytes(show.PictureFolder() + "/grande.bmp", test::BmpBytes(1000, 700, 0xC02020));
  show.WriteSettings(10000, WindowsFolder(show.PictureFolder()), GetParam().transition,
                     GetParam().delay);
  ASSERT_TRUE(ShowStarted(show, {"/s"}));
  if (GetParam().click) show.screen().MouseMove(512, 384);
  const Box place{12, 34, 1000, 700};
  const long whole = long(place.width) * place.height;
  const auto midway = WaitForScreen(
      show.screen(),
      [&](const Shot& s) {
        const long missing = Mismatches(s, place, 0xFFC02020u);
        return missing < whole * 9 / 10 && missing > whole * (1 - GetParam().most_shown);
      },
      20);
  ASSERT_TRUE(midway) << "the transition was not seen midway";
  if (GetParam().click) {
    show.screen().Click(1);
  } else {
    show.screen().Key("space");
  }
  using Seconds = std::chrono::duration<double>;
  const auto sent = std::chrono::steady_clock::now();
  while (!show.screen().FindWindows(kShowTitle).empty() &&
         Seconds(std::chrono::steady_clock::now() - sent).count() < 10) {
    Sleep(0.005);
  }
  const double off_screen = Seconds(std::chrono::steady_clock::now() - sent).count();
  const std::optional<int> exit_code = show.Wait(10);
  const double ended = Seconds(std::chrono::steady_clock::now() - sent).count();
  std::printf("%s: the show off the screen %.3f s after the %s, the program ended after %.3f s\n",
              GetParam().what, off_screen, GetParam().click ? "click" : "key", ended);
  EXPECT_LT(off_screen, 1.0);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(show.ErrorOutput(), "");
}

void PrintTo(const MidTransitionCase& c, std::ostream* out) { *out << c.what; }

INSTANTIATE_TEST_SUITE_P(Transitions, ShowUnderWineMidTransition,
                         ::testing::Values(MidTransitionCase{"Slide", 2, 20000, 0.6, false},
                                           MidTransitionCase{"ClosingCurtain", 9, 32767, 0.4,
                                                             true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Preview mode ends at once and reads nothing: no settings file, no box.
TEST(ShowUnderWine, PreviewEndsAtOnceWithoutReadingTheSettings) {
  WineProgram show(LUMIVEL_WINDOWS_PROGRAM);
  const WineRun run = show.Run({"/p", "1234"}, kStart);
  EXPECT_EQ(run.exit_code, 0) << run.error;
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(show.screen().FindWindows("Lumivel").empty());
}

}  // namespace
}  // namespace lumivel::e2e
