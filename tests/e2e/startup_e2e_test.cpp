#include <gtest/gtest.h>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::e2e {
namespace {

constexpr std::uint32_t kBackground = 0xFF050000u;

// Share of the screen's pixels that have exactly this colour.
double Share(const Shot& shot, std::uint32_t colour) {
  long n = 0;
  for (std::uint32_t pixel : shot.pixels) n += pixel == colour;
  return double(n) / (double(shot.width) * shot.height);
}

// Starts a show of one small white picture with the given transition and
// waits for its window.
void StartShowOfOnePicture(Program& program, const test::TempDir& pictures, int transition,
                           const std::vector<std::string>& arguments = {}) {
  pictures.Write("a.bmp", test::BmpBytes(64, 48, 0xFFFFFF));
  program.WriteSettings(10000, Program::WindowsPath(pictures.path()) + "\\", transition, 10000);
  program.Start(arguments);
  ASSERT_TRUE(WaitForWindow("^Lumivel - diaporama$", 10).has_value());
}

TEST(StartUpOnX, PreviewEndsAtOnceAndShowsNothing) {
  Program program;
  program.Start({"/p", "1234"});
  EXPECT_EQ(program.Wait(5), 0);
  EXPECT_TRUE(FindWindows("Lumivel").empty());
  // Preview mode does not even need a display.
  const CommandResult headless = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                       program.folder() + "/lumivel /p 1234");
  EXPECT_EQ(headless.code, 0);
}

// Every other mode needs the display: without one it ends with 1 and says why.
TEST(StartUpOnX, NoDisplayIsSaidOnStandardErrorAndEndsWithOne) {
  Program program;
  for (const char* mode : {"/s", "/c"}) {
    SCOPED_TRACE(mode);
    const CommandResult result =
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" +
              program.RuntimeFolder() + " " + program.folder() + "/lumivel " + mode + " 2>&1");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "Lumivel : aucun écran n'est disponible (DISPLAY n'est pas défini).\n");
  }
}

TEST(StartUpOnX, MissingSettingsAreReportedAndOkEndsTheProgram) {
  Program program;
  program.Start({"/s"});
  const auto box = WaitForWindow("^Lumivel$", 10);
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(program.Running());  // the box waits for its OK
  Key("Return", *box);
  EXPECT_EQ(program.Wait(5), 2);
  // A sanitized program reports its suppressions after it.
  const std::string err = program.ErrorOutput();
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), "Lumivel : aucun fichier Lumivel.par dans " +
                                                   program.folder() + "/ ni dans " +
                                                   program.ConfigFolder() + "/lumivel/\n");
}

TEST(StartUpOnX, EmptyFolderIsReported) {
  Program program;
  program.WriteSettings(1000, Program::WindowsPath(program.PictureFolder()) + "\\", 1, 10000);
  program.Start({});
  const auto box = WaitForWindow("^Lumivel$", 10);
  ASSERT_TRUE(box.has_value());
  Key("Return", *box);
  EXPECT_EQ(program.Wait(5), 2);
}

TEST(StartUpOnX, ShowCoversTheScreenAndEndsOnAKeyButNotOnAMouseMove) {
  Program program;
  test::TempDir pictures;
  // No transition: the picture is never drawn and the screen stays near-black.
  StartShowOfOnePicture(program, pictures, 0, {"/s"});
  Sleep(0.5);
  const Shot shot = Screenshot();
  ASSERT_EQ(shot.width, 1024);
  EXPECT_EQ(Share(shot, kBackground), 1.0);

  MouseMove(100, 100);
  MouseMove(600, 500);
  Sleep(0.5);
  EXPECT_TRUE(program.Running());
  Key("a");
  EXPECT_EQ(program.Wait(5), 0);
}

TEST(StartUpOnX, ShowEndsOnAClick) {
  Program program;
  test::TempDir pictures;
  StartShowOfOnePicture(program, pictures, 1);
  Sleep(1.0);
  Click(1);
  EXPECT_EQ(program.Wait(5), 0);
}

TEST(StartUpOnX, SecondCopyEndsSilently) {
  Program first;
  test::TempDir pictures;
  StartShowOfOnePicture(first, pictures, 1);
  // The same runtime folder means the same lock: start a copy of the same program.
  const CommandResult second =
      Shell("XDG_RUNTIME_DIR=" + first.RuntimeFolder() + " " + first.folder() + "/lumivel /c");
  EXPECT_EQ(second.code, 0);
  EXPECT_TRUE(first.Running());
  Key("Escape");
  EXPECT_EQ(first.Wait(5), 0);
}

}  // namespace
}  // namespace lumivel::e2e
