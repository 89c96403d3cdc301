/*
 * Runs the whole program's start-up through ShowHarness, which supplies drives in a temporary
 * folder, a virtual clock and recorders for messages and windows. A test lays down the settings
 * and pictures, sets what the platform will report, and only then calls Run, since start-up reads
 * them there. Run takes a limit in microseconds and gives back an exit code if the program ended,
 * or nothing if the show is still going at that limit. The checks then look at that code, the
 * recorded boxes and the state left in the form.
 */
#include <gtest/gtest.h>

#include "tests/show/show_program_fixture.h"
#include "tests/support/recording_dialogs_fixture.h"

namespace lumivel {
namespace {

using test::ShowHarness;

// What start-up does with the first two characters of the command line.
TEST(StartUp, CommandLineChoosesTheMode) {
  enum Mode { kPreview, kConfigure, kShow };
  // Only a lower-case "/p" or "/c" at the very start picks a mode, and what follows is ignored:
  // "/cx" still configures, while "/P", "/C", "x/p" and the lone "/" all fall through to the show.
  const struct {
    const char* command_line;
    Mode mode;
  } cases[] = {
      {"/p 1234", kPreview}, {"/p", kPreview},   {"/P", kShow},  {"/c:1234", kConfigure},
      {"/cx", kConfigure},   {"/c", kConfigure}, {"/s", kShow},  {"", kShow},
      {"/", kShow},          {"/C", kShow},      {"x/p", kShow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    ShowHarness h(c.command_line);   // no settings file
    test::RecordingDialogs dialogs;  // a form shown closes at once
    // Has to be set before Run, so that the form opened by "/c" is recorded here by name.
    h.program->platform().dialogs = &dialogs;
    const std::optional<int> code = h.Run(1'000'000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(dialogs.shown, (c.mode == kConfigure ? std::vector<std::string>{"SettingsDialog"}
                                                   : std::vector<std::string>{}));
    // With no settings file a show cannot start, so this box is the sign that the show branch was
    // taken.
    if (c.mode == kShow) {
      // An ASSERT, because the next lines index shown[0], which an empty list does not have.
      ASSERT_EQ(h.program->messages.shown.size(), 1u);
      EXPECT_EQ(h.program->messages.shown[0].text, "Le paramétrage n'a pas été effectué");
      EXPECT_EQ(h.program->messages.shown[0].title, "Lumivel");
      EXPECT_EQ(*code, kExitReportedProblem);
    } else {
      EXPECT_TRUE(h.program->messages.shown.empty());
      EXPECT_EQ(*code, kExitNormal);
    }
    EXPECT_FALSE(h.program->window_shown);
    // Preview ends before anything is read: the show is not loaded.
    if (c.mode == kPreview) {
      EXPECT_EQ(h.form->picture_index, 0);
    }
    if (c.mode == kConfigure) {
      EXPECT_FALSE(h.form->show_timer.Enabled());
    }
  }
}

// Settings and a picture are in place, so the show would have what it needs, and the lock alone
// accounts for the silent, normal end.
TEST(StartUp, AnotherCopyRunningEndsSilentlyInEveryMode) {
  for (const char* command_line : {"/s", "/c", ""}) {
    ShowHarness h(command_line);
    h.WriteSettings(1000, "D:\\", 1, 10000);
    h.Picture("a.bmp", 4, 4, 0xFF0000);
    h.program->lock.another_copy = true;
    EXPECT_EQ(h.Run(1'000'000), kExitNormal);
    EXPECT_TRUE(h.program->messages.shown.empty());
    EXPECT_FALSE(h.program->window_shown);
  }
}

// Without a display the program ends with 1 and hands main the error to print,
// after the checks that need none: preview and another running copy end with 0.
TEST(StartUp, NoDisplayIsAnErrorForMainAfterTheChecksThatNeedNone) {
  const struct {
    const char* command_line;
    bool another_copy;
    std::optional<int> code;
  } cases[] = {
      {"/p", false, kExitNormal},       {"/s", true, kExitNormal},
      {"/s", false, kExitRuntimeError}, {"/c", false, kExitRuntimeError},
      {"", false, kExitRuntimeError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    ShowHarness h(c.command_line);
    h.WriteSettings(1000, "D:\\", 1, 10000);
    h.Picture("a.bmp", 4, 4, 0xFF0000);
    h.program->lock.another_copy = c.another_copy;
    h.program->display_available = false;
    // Called directly instead of through Run, because the test needs the whole outcome:
    // unshown_error as well as the exit code.
    const RunOutcome outcome = RunProgram(h.program->platform(), *h.form);
    EXPECT_EQ(outcome.exit_code, c.code);
    // Both sides are booleans: the error must be there in the three rows that expect
    // kExitRuntimeError, and absent in the two that end normally.
    EXPECT_EQ(outcome.unshown_error.has_value(), c.code == kExitRuntimeError);
    EXPECT_TRUE(h.program->messages.shown.empty());
    EXPECT_FALSE(h.program->window_shown);
    EXPECT_FALSE(h.form->show_timer.Enabled());
  }
}

// The show reads the file beside the program, else the user's; without
// either, standard error names both places before the box.
TEST(StartUp, ShowReadsBesideTheProgramFirstThenInTheUsersFolder) {
  const struct {
    const char* name;
    std::optional<int> beside, user;  // the display time in the file there
    std::optional<int> shown;         // what the show runs with; nothing: the box
  } cases[] = {
      {"beside", 2000, std::nullopt, 2000},
      {"the user's", std::nullopt, 3000, 3000},
      {"both", 2000, 3000, 2000},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowHarness h;
    // Ends with "/", as the program's own folder does in the note expected below; the settings
    // file lies one level further down, in lumivel/.
    h.program->folders.config = h.root.path() + "/c/home/.config/";
    h.Picture("a.bmp", 4, 4, 0xFF0000);
    if (c.beside) h.WriteSettings(*c.beside, "D:\\", 1, 10000);
    if (c.user) {
      // The user's file is written out by hand in the stored form: display time, folder,
      // transition and delay, one to a line with CRLF ends. The first and last numbers have a
      // space on either side.
      h.root.Write("c/home/.config/lumivel/Lumivel.par",
                   " " + std::to_string(*c.user) + " \r\nD:\\\r\n1\r\n 10000 \r\n");
    }
    // A limit of 0 stops right after start-up, so a show that started well gives no exit code.
    const std::optional<int> code = h.Run(0);
    if (c.shown) {
      EXPECT_EQ(code, std::nullopt);
      EXPECT_TRUE(h.program->window_shown);
      // In the "both" row this must be 2000, the value beside the program, and not the user's
      // 3000.
      EXPECT_EQ(h.form->settings.display_interval_ms, *c.shown);
      EXPECT_TRUE(h.program->messages.shown.empty());
      EXPECT_TRUE(h.program->messages.notes.empty());
      continue;
    }
    EXPECT_EQ(code, kExitReportedProblem);
    ASSERT_EQ(h.program->messages.shown.size(), 1u);
    EXPECT_EQ(h.program->messages.shown[0].text, "Le paramétrage n'a pas été effectué");
    EXPECT_EQ(
        h.program->messages.notes,
        std::vector<std::string>{"aucun fichier Lumivel.par dans " + h.root.path() +
                                 "/c/prog/ ni dans " + h.root.path() + "/c/home/.config/lumivel/"});
  }
}

TEST(StartUp, ListsJpegNamesFirstThenBitmapsAndSkipsHidden) {
  ShowHarness h;
  h.WriteSettings(1000, "D:\\Photos\\", 1, 10000);
  h.Picture("Photos/b.bmp", 2, 2, 0x00FF00);
  h.Picture("Photos/a.JPG", 2, 2, 0x0000FF);
  h.Picture("Photos/.d.jpg", 2, 2, 0x0000FF);
  test::MakeHidden(h.root.File("d/Photos/.d.jpg"));
  // A folder whose name matches *.jpg must not be taken for a picture; if it were, the count below
  // would be 3.
  h.root.MakeDir("d/Photos/folder.jpg");
  EXPECT_EQ(h.Run(0), std::nullopt);
  ASSERT_EQ(h.form->picture_count, 2);
  EXPECT_EQ(h.form->picture_names, (std::vector<std::string>{"a.JPG", "b.bmp"}));
  EXPECT_EQ(h.form->picture_index, 1);
  EXPECT_EQ(h.form->current_transition, 0);
  EXPECT_TRUE(h.program->random.seeded);
  EXPECT_TRUE(h.program->window_shown);
  // Holders parked just beyond the lower right corner; the timer at 10 ms.
  for (const PictureHolder* holder :
       {&h.stage().blank_beside, &h.stage().blank_above_below, &h.stage().on_screen}) {
    // Positions are in units of 15 to the pixel: the 1024-pixel width gives 1024 × 15 = 15360, and
    // 768 × 15 = 11520 down.
    EXPECT_EQ(holder->Left(), 15360.0f);
    EXPECT_EQ(holder->Top(), 11520.0f);
  }
  EXPECT_TRUE(h.form->show_timer.Enabled());
  EXPECT_EQ(h.form->show_timer.Interval(), 10);
  EXPECT_EQ(h.stage().canvas.WidthPixels(), 1024);
  EXPECT_EQ(h.stage().canvas.Pixel(500, 400), kBackgroundColour);
}

TEST(StartUp, FolderWithoutPicturesIsReported) {
  const struct {
    const char* folder;
    // What is created under the root before the run. The "Absent" row makes only the drive, so a
    // missing folder gets the same message as an empty one.
    const char* make;
    const char* text;
  } cases[] = {
      {"D:\\Vide\\", "d/Vide", "Le répertoire D:\\Vide\\ ne contient pas d'images"},
      {"D:\\Absent\\", "d", "Le répertoire D:\\Absent\\ ne contient pas d'images"},
      // Joined exactly as stored: D:\Photos*.jpg searches D:\ for Photos*.
      {"D:\\Photos", "d/Photos", "Le répertoire D:\\Photos ne contient pas d'images"},
  };
  for (const auto& c : cases) {
    ShowHarness h;
    h.root.MakeDir(c.make);
    h.Picture("Photos/inside.jpg", 2, 2, 0xFF0000);  // not found by D:\Photos*.jpg
    h.WriteSettings(1000, c.folder, 1, 10000);
    EXPECT_EQ(h.Run(1'000'000), kExitReportedProblem);
    ASSERT_EQ(h.program->messages.shown.size(), 1u);
    EXPECT_EQ(h.program->messages.shown[0].text, c.text);
    EXPECT_EQ(h.program->messages.shown[0].title, "Lumivel");
    EXPECT_FALSE(h.program->window_shown);
  }
}

// The stored "D:\Photos" is joined to "*.jpg" as it stands, so Photos1.jpg at the drive's root
// matches, and the picture inside Photos does not.
TEST(StartUp, FolderWithoutFinalBackslashSearchesTheParentForNamesThatBeginWithIt) {
  ShowHarness h;
  h.Picture("Photos1.jpg", 2, 2, 0xFF0000);
  h.Picture("Photos/inside.jpg", 2, 2, 0xFF0000);
  h.WriteSettings(1000, "D:\\Photos", 1, 10000);
  EXPECT_EQ(h.Run(0), std::nullopt);
  EXPECT_EQ(h.form->picture_names, (std::vector<std::string>{"Photos1.jpg"}));
}

// Unlike a missing folder on a drive that exists, a missing drive gives the run-time error code.
// The box is searched only for its opening words, so the rest of its text is left free.
TEST(StartUp, DriveNotReadyIsARunTimeError) {
  ShowHarness h;
  h.WriteSettings(1000, "Q:\\Photos\\", 1, 10000);
  EXPECT_EQ(h.Run(1'000'000), kExitRuntimeError);
  ASSERT_EQ(h.program->messages.shown.size(), 1u);
  EXPECT_EQ(h.program->messages.shown[0].title, "Lumivel");
  EXPECT_NE(h.program->messages.shown[0].text.find("Erreur d'exécution"), std::string::npos);
}

// Any key or button release and any click ends the show; the clicks on the
// holders end it without touching the timer.
TEST(StartUp, InputEndsTheShow) {
  using headless::Input;
  // Each input gets a harness of its own, since the first one ends the program.
  for (Input input : {Input::KeyUp, Input::MouseUp, Input::Click, Input::CanvasKeyUp}) {
    ShowHarness h;
    h.WriteSettings(5000, "D:\\", 1, 10000);
    h.Picture("a.bmp", 4, 4, 0xFF0000);
    h.program->Schedule(input, 3'000'000);
    EXPECT_EQ(h.Run(60'000'000), kExitNormal);
    // The clock must stand at the moment of the input, 3 s, which shows that the end waits neither
    // for the 5 s display time nor for the 60 s limit.
    EXPECT_EQ(h.program->clock.Now(), 3'000'000);
    EXPECT_FALSE(h.form->show_timer.Enabled());
  }
  ShowHarness h;
  h.WriteSettings(5000, "D:\\", 1, 10000);
  h.Picture("a.bmp", 4, 4, 0xFF0000);
  ASSERT_EQ(h.Run(0), std::nullopt);
  // Called straight from the test, outside Run, so the exception that ends the program arrives
  // here instead of becoming an exit code.
  EXPECT_THROW(h.form->OnHolderClick(), ProgramEnd);
  EXPECT_TRUE(h.form->show_timer.Enabled());
}

TEST(StartUp, WindowTakesTheScreenSize) {
  ShowHarness h("/s", 640, 480);
  h.WriteSettings(1000, "D:\\", 1, 10000);
  h.Picture("a.bmp", 4, 4, 0xFF0000);
  ASSERT_EQ(h.Run(0), std::nullopt);
  // Differs from the harness's 640 × 480 screen, so the checks pass only if the canvas and its
  // blank picture both follow the size given here.
  h.form->OnResize(800, 600);
  EXPECT_EQ(h.stage().canvas.WidthPixels(), 800);
  EXPECT_EQ(h.stage().canvas.HeightPixels(), 600);
  EXPECT_EQ(h.stage().canvas.BlankPicture()->WidthPixels(), 800);
}

}  // namespace
}  // namespace lumivel
