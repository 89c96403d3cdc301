// The show on a picture folder whose share stops answering: its listings and
// its opens wait until the test releases them. Input and the end stay live;
// the cycle waits for the folder without holding anything else up.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/show/show_program_fixture.h"
#include "tests/support/stalling_files_fixture.h"

namespace lumivel {
namespace {

using test::Stalled;

constexpr std::uint32_t kFirst = 0x804020, kSecond = 0x204080;

// Two pictures on a share, a.bmp then b.bmp, 64 x 48 on a 320 x 240 screen.
struct StalledShow {
  StalledShow() {
    h.WriteSettings(2000, "D:\\Photos\\", 1, 10000);
    h.Picture("Photos/a.bmp", 64, 48, kFirst);
    h.Picture("Photos/b.bmp", 64, 48, kSecond);
    h.program->work_stalled = [this] { return files.AnyWaiting(); };
  }
  ~StalledShow() { files.Release(); }  // before the show's workers are waited for

  std::string Folder() const { return h.root.path() + "/d/Photos"; }
  std::uint32_t Centre() { return h.stage().canvas.Pixel(160, 120) & 0xFFFFFF; }
  // The first cycle has shown a.bmp and b.bmp is decoded ahead.
  void FirstPictureShown() {
    ASSERT_EQ(h.Run(10'000), std::nullopt);
    h.form->pictures.WaitForDecodeAhead();
    ASSERT_EQ(Centre(), kFirst);
  }

  test::StallingFiles files;
  test::ShowHarness h{"/s", 320, 240, files.Calls()};
};

enum class When { AtStartUp, AtTheSecondCycle };

struct StallCase {
  const char* name;
  When when;
  Stalled what;
  std::uint32_t centre;  // what the screen keeps
};

// A key released while the share keeps a call ends the show at once, whatever
// the call: the start's listing, the first picture's decode, the cycle's check
// or load. The call still waits when the program has ended.
TEST(StalledFiles, KeyEndsTheShowWhileTheShareKeepsACall) {
  const StallCase cases[] = {
      {"start-up, listing", When::AtStartUp, Stalled::Listings, kBackgroundColour & 0xFFFFFF},
      {"start-up, first decode", When::AtStartUp, Stalled::Opens, kBackgroundColour & 0xFFFFFF},
      {"start-up, everything", When::AtStartUp, Stalled::Everything, kBackgroundColour & 0xFFFFFF},
      {"second cycle, its check", When::AtTheSecondCycle, Stalled::Listings, kFirst},
      {"second cycle, its load", When::AtTheSecondCycle, Stalled::Opens, kFirst},
      {"second cycle, everything", When::AtTheSecondCycle, Stalled::Everything, kFirst},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.name);
    StalledShow s;
    Micros key_at = 3'000'000;
    if (c.when == When::AtStartUp) {
      s.files.Stall(s.Folder(), c.what);
    } else {
      s.FirstPictureShown();
      s.files.Stall(s.Folder(), c.what);
      key_at += s.h.program->clock.Now();
    }
    s.h.program->Schedule(headless::Input::KeyUp, key_at);
    const std::optional<int> code = c.when == When::AtStartUp
                                        ? s.h.Run(60'000'000)
                                        : s.h.program->RunUntil(*s.h.form, 60'000'000);
    EXPECT_EQ(code, kExitNormal);
    EXPECT_EQ(s.h.program->clock.Now(), key_at);
    EXPECT_TRUE(s.h.program->window_shown);
    EXPECT_TRUE(s.h.program->messages.shown.empty());
    EXPECT_GT(s.files.Waiting(), 0) << "the end did not wait for the share";
    EXPECT_TRUE(s.h.form->WorkRunning());
    EXPECT_EQ(s.Centre(), c.centre) << std::hex << s.Centre();
  }
}

// While the cycle waits for the share the picture stays and the firings that
// come are dropped; once the share answers, that one cycle runs at once, and
// the next one comes a display interval after its entry.
TEST(StalledFiles, CycleWaitsForTheShareThenRunsOnce) {
  StalledShow s;
  s.FirstPictureShown();
  s.files.Stall(s.Folder(), Stalled::Everything);
  std::vector<Micros> starts, ends;
  s.h.program->on_timer = [&](Micros t) { starts.push_back(t); };
  s.h.program->after_timer = [&](Micros t) { ends.push_back(t); };
  ASSERT_EQ(s.h.program->RunUntil(*s.h.form, 20'000'000), std::nullopt);
  EXPECT_GE(starts.size(), 5u) << "the timer kept firing";
  EXPECT_EQ(s.Centre(), kFirst);
  EXPECT_EQ(s.h.form->picture_index, 2);

  s.files.Release();
  starts.clear();
  ends.clear();
  ASSERT_EQ(s.h.program->RunUntil(*s.h.form, 20'000'001), std::nullopt);
  EXPECT_EQ(s.Centre(), kSecond);
  EXPECT_EQ(s.h.form->picture_index, 1);
  EXPECT_TRUE(starts.empty()) << "the cycle ran as the share answered, not at a firing";
  const Micros entered = s.h.program->clock.Now();  // its exit and entry took their frames
  EXPECT_GT(entered, 20'100'000);

  ASSERT_EQ(s.h.program->RunUntil(*s.h.form, 30'000'000), std::nullopt);
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts[0], entered + 2'000'000);
  EXPECT_EQ(starts[1] - ends[0], 2'000'000);
}

// What the share says once it answers is what the cycle goes by: a picture
// taken away meanwhile is reported, a folder without pictures too, each in its
// own box and with its own code.
TEST(StalledFiles, ShareAnswersLateWithBadNews) {
  const struct {
    const char* name;
    When when;
    void (*meanwhile)(const StalledShow&);
    const char* text;
    const char* title;
    int code;
  } cases[] = {
      {"picture taken away", When::AtTheSecondCycle,
       [](const StalledShow& s) { std::filesystem::remove(s.Folder() + "/b.bmp"); },
       "L'image D:\\Photos\\b.bmp\n\rn'existe plus ou a été déplacée.", "Affichage",
       kExitReportedProblem},
      {"folder emptied", When::AtStartUp,
       [](const StalledShow& s) {
         for (const char* name : {"/a.bmp", "/b.bmp"}) std::filesystem::remove(s.Folder() + name);
       },
       "Le répertoire D:\\Photos\\ ne contient pas d'images", "Lumivel", kExitReportedProblem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StalledShow s;
    if (c.when == When::AtTheSecondCycle) s.FirstPictureShown();
    s.files.Stall(s.Folder(), Stalled::Listings);
    const std::optional<int> waited = c.when == When::AtStartUp
                                          ? s.h.Run(5'000'000)
                                          : s.h.program->RunUntil(*s.h.form, 5'000'000);
    ASSERT_EQ(waited, std::nullopt);
    EXPECT_TRUE(s.h.program->window_shown);
    EXPECT_TRUE(s.h.program->messages.shown.empty());
    c.meanwhile(s);
    s.files.Release();
    EXPECT_EQ(s.h.program->RunUntil(*s.h.form, 10'000'000), c.code);
    ASSERT_EQ(s.h.program->messages.shown.size(), 1u);
    EXPECT_EQ(s.h.program->messages.shown[0].text, c.text);
    EXPECT_EQ(s.h.program->messages.shown[0].title, c.title);
    EXPECT_EQ(s.h.program->messages.shown[0].at, 5'000'000) << "told as the share answered";
  }
}

// A listing that the share gives back late starts the show then, with the
// first picture as it would have come at once.
TEST(StalledFiles, LateListingStartsTheShow) {
  StalledShow s;
  s.files.Stall(s.Folder(), Stalled::Listings);
  ASSERT_EQ(s.h.Run(4'000'000), std::nullopt);
  EXPECT_EQ(s.h.form->picture_count, 0);
  EXPECT_EQ(s.Centre(), kBackgroundColour & 0xFFFFFF);
  s.files.Release();
  ASSERT_EQ(s.h.program->RunUntil(*s.h.form, 5'000'000), std::nullopt);
  EXPECT_EQ(s.h.form->picture_names, (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(s.Centre(), kFirst);
  EXPECT_TRUE(s.h.program->messages.shown.empty());
}

// The folder is listed before the display is opened, and where the screen's
// size is known by then (the headless screen's is) the first picture's decode
// begins too: with no display to be had, it has still come to its open of a.bmp.
TEST(StalledFiles, FirstDecodeBeginsBeforeTheDisplayOpens) {
  StalledShow s;
  s.files.Stall(s.Folder() + "/a.bmp", Stalled::Opens);
  s.h.program->display_available = false;
  const RunOutcome outcome = RunProgram(s.h.program->platform(), *s.h.form);
  EXPECT_EQ(outcome.exit_code, kExitRuntimeError);
  for (int i = 0; i < 5000 && s.files.EverStalled() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(s.files.EverStalled(), 1);
  EXPECT_FALSE(s.h.program->window_shown);
}

}  // namespace
}  // namespace lumivel
