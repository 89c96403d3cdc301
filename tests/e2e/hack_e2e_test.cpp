// Hack mode of the real program: run by hand in a window made for it, and run
// by the real XScreenSaver daemon on one monitor and on two.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/hack_fixture.h"

namespace lumivel::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

const Display& Shared() { return XServer::Get().screen(); }

Launch With(const std::string& display, std::vector<std::string> environment) {
  Launch launch = On(display);
  launch.environment = std::move(environment);
  return launch;
}

// Takes screenshots until `settled` holds for one; false after `seconds`.
bool WaitForScreen(const Display& display, double seconds,
                   const std::function<bool(const Shot&)>& settled, const std::string& name) {
  const Clock::time_point start = Clock::now();
  while (SecondsSince(start) < seconds) {
    const Shot shot = ScreenshotOf(display);
    if (settled(shot)) {
      ScreenshotOf(display, name);
      return true;
    }
    Sleep(0.05);
  }
  ScreenshotOf(display, name + "-unsettled");
  return false;
}

// The picture centred on the background over a head, every pixel.
struct Head {
  Box box;
  int picture_w, picture_h;
  Box Place() const {
    return {box.x + (box.width - picture_w) / 2, box.y + (box.height - picture_h) / 2, picture_w,
            picture_h};
  }
};

bool Shows(const Shot& shot, const std::vector<Head>& heads, std::uint32_t rgb) {
  for (const Head& head : heads)
    if (Mismatches(shot, head.box, head.Place(), rgb) != 0) return false;
  return true;
}

constexpr std::uint32_t kBlue = 0x3060F0, kGreen = 0x20C040;

// How the window is named to the program.
struct Naming {
  const char* name;
  std::vector<std::string> (*arguments)(const TestWindow&);
  std::vector<std::string> (*environment)(const TestWindow&);
};

void PrintTo(const Naming& n, std::ostream* os) { *os << n.name; }

const Naming kNamings[] = {
    {"window-id option",
     [](const TestWindow& w) {
       return std::vector<std::string>{"-window-id", w.IdText()};
     },
     [](const TestWindow&) { return std::vector<std::string>{"XSCREENSAVER_WINDOW"}; }},
    {"XSCREENSAVER_WINDOW and --root",
     [](const TestWindow&) { return std::vector<std::string>{"--root"}; },
     [](const TestWindow& w) {
       return std::vector<std::string>{"XSCREENSAVER_WINDOW=" + std::to_string(w.id())};
     }},
};

class HackInAWindow : public ::testing::TestWithParam<Naming> {};

// At the window's size, centred in it, and nowhere else on the screen; a new
// size centres the next picture there; the window's end ends the program.
TEST_P(HackInAWindow, ShowsThePicturesCentredInItFollowsItsSizeAndEndsWithIt) {
  const Display& display = Shared();
  Program program;
  PrepareHack(program, 1500, 1, 2000, {{"a.bmp", 200, 100, kBlue}});
  const Box box{100, 50, 640, 400};
  TestWindow window(display.name(), box);
  const Shot before = ScreenshotOf(display);
  program.Start(GetParam().arguments(window), With(display.name(), GetParam().environment(window)));

  ASSERT_TRUE(WaitForScreen(
      display, 15,
      [&](const Shot& s) {
        return Shows(s, {{box, 200, 100}}, kBlue);
      },
      "hack-window"))
      << program.ErrorOutput();
  const Shot shot = ScreenshotOf(display);
  long outside = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      outside += !box.Contains(x, y) && shot.Pixel(x, y) != before.Pixel(x, y);
  EXPECT_EQ(outside, 0) << "drawn outside the window";

  window.Resize(300, 240);
  EXPECT_TRUE(WaitForScreen(
      display, 15,
      [&](const Shot& s) {
        return Shows(s, {{{box.x, box.y, 300, 240}, 200, 100}}, kBlue);
      },
      "hack-window-resized"))
      << program.ErrorOutput();

  window.Destroy();
  EXPECT_EQ(program.Wait(5), 0);
  EXPECT_EQ(OwnLines(program.ErrorOutput()), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Namings, HackInAWindow, ::testing::ValuesIn(kNamings));

// A picture that another window covered comes back when it goes, without
// waiting for the next picture.
TEST(HackInAWindow, PaintsAgainWhatAnotherWindowUncovers) {
  const Display& display = Shared();
  Program program;
  PrepareHack(program, 10000, 7, 2000, {{"a.bmp", 320, 240, kGreen}});
  const Box box{0, 0, 1024, 768};
  TestWindow window(display.name(), box);
  program.Start({"--window-id", window.IdText()}, On(display.name()));
  ASSERT_TRUE(WaitForScreen(
      display, 15,
      [&](const Shot& s) {
        return Shows(s, {{box, 320, 240}}, kGreen);
      },
      "hack-expose-before"));
  {
    TestWindow cover(display.name(), {300, 200, 400, 300}, true);
    Sleep(0.3);
    EXPECT_EQ(ScreenshotOf(display).Pixel(512, 384), 0xFFFFFFFFu) << "the cover is on top";
  }
  EXPECT_TRUE(WaitForScreen(
      display, 2,
      [&](const Shot& s) {
        return Shows(s, {{box, 320, 240}}, kGreen);
      },
      "hack-expose-after"));
}

// A signal in the middle of a long slide ends the program at once and
// cleanly, long before the slide would have ended, and leaves the root window
// as it found it.
TEST(HackInAWindow, TermAndIntEndItAtOnceInTheMiddleOfATransition) {
  const Display& display = Shared();
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    Program program;
    // The slowest slide: 4 pixels a frame, over 4 s across the screen.
    PrepareHack(program, 10000, 1, 20000, {{"a.bmp", 320, 240, kBlue}});
    const Shot before = ScreenshotOf(display);
    program.Start({"--root"}, On(display.name()));
    ASSERT_TRUE(WaitForScreen(
        display, 15,
        [](const Shot& s) { return s.width > 0 && s.Pixel(1023, 384) == (0xFF000000u | kBlue); },
        "hack-sliding"))
        << program.ErrorOutput();
    Sleep(0.5);
    ASSERT_NE(ScreenshotOf(display).Pixel(512, 384), 0xFF000000u | kBlue)
        << "the slide is still on its way";
    const Clock::time_point sent = Clock::now();
    program.Signal(signal);
    EXPECT_EQ(program.Wait(2), 0);
    std::printf("[ figure ] exit %.1f ms after the signal, in the middle of a slide\n",
                SecondsSince(sent) * 1000);
    EXPECT_EQ(OwnLines(program.ErrorOutput()), Lines{});
    EXPECT_TRUE(ScreenshotOf(display, "hack-root-after").pixels == before.pixels)
        << "the root as it was";
  }
}

struct Problem {
  const char* name;
  void (*prepare)(Program&);
  std::vector<std::string> arguments;
  int exit_code;
  std::string (*line)(const Program&);  // how the line on standard error begins
};

void PrintTo(const Problem& p, std::ostream* os) { *os << p.name; }

const Problem kProblems[] = {
    {"empty folder",
     [](Program& p) { PrepareHack(p, 1000, 1, 10000, {}); },
     {"--root"},
     2,
     [](const Program& p) {
       return "Lumivel : Le répertoire " + Program::WindowsPath(p.PictureFolder()) +
              "\\ ne contient pas d'images";
     }},
    {"no settings",
     [](Program&) {},
     {"-root"},
     2,
     [](const Program&) { return std::string("Lumivel : aucun fichier Lumivel.par dans "); }},
    {"no such window",
     [](Program& p) {
       PrepareHack(p, 1000, 1, 10000, {{"a.bmp", 8, 8, kBlue}});
     },
     {"--window-id", "0x7ffffff0"},
     1,
     [](const Program&) {
       return std::string("Lumivel : la fenêtre 0x7ffffff0 n'existe pas sur l'écran X.");
     }},
    {"a picture that is no picture",
     [](Program& p) {
       PrepareHack(p, 1000, 1, 10000, {});
       std::FILE* f = std::fopen((p.PictureFolder() + "/a.bmp").c_str(), "wb");
       std::fputs("pas une image\n", f);
       std::fclose(f);
     },
     {"--root"},
     1,
     [](const Program&) { return std::string("Lumivel : Erreur d'exécution : "); }},
};

class HackProblem : public ::testing::TestWithParam<Problem> {};

// Nobody could dismiss a box under a locker: the lines on standard error, no
// window, and the usual exit code.
TEST_P(HackProblem, GoesToStandardErrorOnlyAndEndsWithItsCode) {
  const Problem& p = GetParam();
  Program program;
  p.prepare(program);
  program.Start(p.arguments);
  EXPECT_EQ(program.Wait(10), p.exit_code);
  const Lines said = OwnLines(program.ErrorOutput());
  ASSERT_FALSE(said.empty()) << program.ErrorOutput();
  EXPECT_EQ(said[0].substr(0, p.line(program).size()), p.line(program)) << program.ErrorOutput();
  EXPECT_TRUE(FindWindows("Lumivel").empty());
}

INSTANTIATE_TEST_SUITE_P(Problems, HackProblem, ::testing::ValuesIn(kProblems));

// Without settings, the note of where they were looked for, then the box's line.
TEST(HackProblem, MissingSettingsSayWhereTheyWereLookedForAndWhatTheBoxWouldSay) {
  Program program;
  program.Start({"--root"});
  EXPECT_EQ(program.Wait(10), 2);
  const Lines said = OwnLines(program.ErrorOutput());
  ASSERT_EQ(said.size(), 2u) << program.ErrorOutput();
  EXPECT_EQ(said[0].rfind("Lumivel : aucun fichier Lumivel.par dans " + program.folder(), 0), 0u);
  EXPECT_EQ(said[1], "Lumivel : Le paramétrage n'a pas été effectué");
}

// A screen whose pixels are not the canvas's is refused, clearly.
TEST(HackInAWindow, SixteenBitScreenIsARunTimeErrorThatSaysWhy) {
  const XServer server({"Xvfb", "-screen", "0", "640x480x16", "-nolisten", "tcp", "-noreset"});
  Program program;
  PrepareHack(program, 1000, 1, 10000, {{"a.bmp", 8, 8, kBlue}});
  program.Start({"--root"}, On(server.display()));
  EXPECT_EQ(program.Wait(10), 1);
  const Lines said = OwnLines(program.ErrorOutput());
  ASSERT_EQ(said.size(), 1u) << program.ErrorOutput();
  EXPECT_NE(said[0].find("profondeur 16"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("il lui faut 24 ou 32 bits TrueColor"), std::string::npos);
}

// A screen larger than one request (16 MB) shows the same pixels through
// shared memory and through PutImage requests (chosen, or on a server without
// MIT-SHM): a picture of the screen's size, then one of half its size, each
// slid in part by part.
TEST(HackInAWindow, ScreenLargerThanARequestShowsTheSamePicturesWithAndWithoutSharedMemory) {
  const Box screen{0, 0, 2560, 1700};
  struct Way {
    const char* what;
    bool server_shares;
    const char* no_shm;
  };
  for (const Way& way :
       {Way{"shm", true, ""}, Way{"putimage", true, "1"}, Way{"no-shm-server", false, ""}}) {
    SCOPED_TRACE(way.what);
    std::vector<std::string> command = {"Xvfb",      "-screen", "0",       "2560x1700x24",
                                        "-nolisten", "tcp",     "-noreset"};
    if (!way.server_shares) command.insert(command.end(), {"-extension", "MIT-SHM"});
    const XServer server(command);
    Program program;
    PrepareHack(program, 1500, 1, 2000,
                {{"a.bmp", 2560, 1700, kGreen}, {"b.bmp", 1280, 850, kBlue}});
    program.Start({"--root"},
                  With(server.display(), {std::string("LUMIVEL_NO_SHM=") + way.no_shm}));
    for (const auto& [w, h, rgb] : {std::tuple{2560, 1700, kGreen}, {1280, 850, kBlue}}) {
      EXPECT_TRUE(WaitForScreen(
          server.screen(), 30,
          [&](const Shot& s) {
            return Shows(s, {{screen, w, h}}, rgb);
          },
          std::string("hack-large-") + way.what + "-" + std::to_string(w)))
          << program.ErrorOutput();
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(5), 0);
    EXPECT_EQ(OwnLines(program.ErrorOutput()), Lines{});
  }
}

// The real daemon: activated, it starts the program on the window it gives,
// the picture settles exactly, centred; deactivated, it ends the program at once.
TEST(HackUnderXScreenSaver, OneMonitorShowsThePictureCentredAndDeactivationEndsIt) {
  const Display& display = Shared();
  Program program;
  PrepareHack(program, 10000, 7, 10000, {{"a.bmp", 320, 240, kBlue}});
  XScreenSaver daemon(display.name(), program.folder() + "/lumivel --root");
  ASSERT_EQ(daemon.Command("-activate"), 0) << daemon.Log();
  EXPECT_TRUE(WaitForScreen(
      display, 20,
      [](const Shot& s) {
        return Shows(s, {{{0, 0, 1024, 768}, 320, 240}}, kBlue);
      },
      "xscreensaver-one"))
      << daemon.Log();
  const std::vector<int> pids = daemon.HackPids();
  ASSERT_EQ(pids.size(), 1u) << daemon.Log();
  EXPECT_NE(daemon.Log().find("--root\" in pid"), std::string::npos);

  ASSERT_EQ(daemon.Command("-deactivate"), 0);
  const Clock::time_point deactivated = Clock::now();
  while (!Ended(pids[0]) && SecondsSince(deactivated) < 5) Sleep(0.005);
  EXPECT_TRUE(Ended(pids[0]));
  std::printf("[ figure ] ended %.0f ms after xscreensaver-command -deactivate\n",
              SecondsSince(deactivated) * 1000);
  EXPECT_EQ(daemon.Log().find("Lumivel :"), std::string::npos) << daemon.Log();
}

// Two heads: one copy per head, side by side, each with the picture centred
// on its own head; neither ends nor is started again.
TEST(HackUnderXScreenSaver, TwoMonitorsShowThePictureCentredOnEachHead) {
  const TwoHeads heads;
  Program program;
  PrepareHack(program, 10000, 7, 10000, {{"a.bmp", 320, 240, kGreen}});
  XScreenSaver daemon(heads.display(), program.folder() + "/lumivel --root");
  ASSERT_EQ(daemon.Command("-activate"), 0) << daemon.Log();
  const std::vector<Head> both = {{{0, 0, 800, 600}, 320, 240}, {{800, 0, 640, 480}, 320, 240}};
  EXPECT_TRUE(WaitForScreen(
      heads.screen(), 20, [&](const Shot& s) { return Shows(s, both, kGreen); },
      "xscreensaver-two"))
      << daemon.Log();
  Sleep(1.0);
  const std::vector<int> pids = daemon.HackPids();
  ASSERT_EQ(pids.size(), 2u) << daemon.Log();
  for (int pid : pids) EXPECT_FALSE(Ended(pid)) << "both copies run";
  EXPECT_TRUE(Shows(ScreenshotOf(heads.screen()), both, kGreen));

  ASSERT_EQ(daemon.Command("-deactivate"), 0);
  const Clock::time_point deactivated = Clock::now();
  while ((!Ended(pids[0]) || !Ended(pids[1])) && SecondsSince(deactivated) < 5) Sleep(0.005);
  EXPECT_TRUE(Ended(pids[0]) && Ended(pids[1]));
  EXPECT_EQ(daemon.Log().find("Lumivel :"), std::string::npos) << daemon.Log();
}

// Two heads and two pictures: each copy finds the head its window covers and
// starts at its own share of the folder, the second head at the second
// picture; at the next firing each goes on to its next one.
TEST(HackUnderXScreenSaver, EachCopyStartsAtItsOwnMonitorsPicture) {
  const TwoHeads heads;
  Program program;
  PrepareHack(program, 4000, 1, 2000, {{"a.bmp", 320, 240, kGreen}, {"b.bmp", 200, 100, kBlue}});
  XScreenSaver daemon(heads.display(), program.folder() + "/lumivel --root");
  ASSERT_EQ(daemon.Command("-activate"), 0) << daemon.Log();
  const Head first_a{{0, 0, 800, 600}, 320, 240}, second_b{{800, 0, 640, 480}, 200, 100};
  const Head first_b{{0, 0, 800, 600}, 200, 100}, second_a{{800, 0, 640, 480}, 320, 240};
  EXPECT_TRUE(WaitForScreen(
      heads.screen(), 20,
      [&](const Shot& s) { return Shows(s, {first_a}, kGreen) && Shows(s, {second_b}, kBlue); },
      "xscreensaver-shares"))
      << daemon.Log();
  EXPECT_TRUE(WaitForScreen(
      heads.screen(), 20,
      [&](const Shot& s) { return Shows(s, {first_b}, kBlue) && Shows(s, {second_a}, kGreen); },
      "xscreensaver-shares-next"))
      << daemon.Log();
  const std::vector<int> pids = daemon.HackPids();
  ASSERT_EQ(pids.size(), 2u) << daemon.Log();
  ASSERT_EQ(daemon.Command("-deactivate"), 0);
  const Clock::time_point deactivated = Clock::now();
  while ((!Ended(pids[0]) || !Ended(pids[1])) && SecondsSince(deactivated) < 5) Sleep(0.005);
  EXPECT_TRUE(Ended(pids[0]) && Ended(pids[1]));
  EXPECT_EQ(daemon.Log().find("Lumivel :"), std::string::npos) << daemon.Log();
}

// Its messages land in the daemon's log, and the daemon sees the exit code.
TEST(HackUnderXScreenSaver, EmptyFolderIsSaidInTheLogWithExitCodeTwo) {
  const Display& display = Shared();
  Program program;
  PrepareHack(program, 1000, 1, 10000, {});
  XScreenSaver daemon(display.name(), program.folder() + "/lumivel --root");
  ASSERT_EQ(daemon.Command("-activate"), 0);
  const std::string line = "Lumivel : Le répertoire " +
                           Program::WindowsPath(program.PictureFolder()) +
                           "\\ ne contient pas d'images\n";
  const Clock::time_point start = Clock::now();
  while (daemon.Log().find("exited abnormally with status 2") == std::string::npos &&
         SecondsSince(start) < 15)
    Sleep(0.1);
  EXPECT_NE(daemon.Log().find(line), std::string::npos) << daemon.Log();
  EXPECT_NE(daemon.Log().find("exited abnormally with status 2"), std::string::npos);
  EXPECT_TRUE(FindWindows("Lumivel").empty());
}

}  // namespace
}  // namespace lumivel::e2e
