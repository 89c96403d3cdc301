#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::e2e {
namespace {

const std::string kTitle = "^Paramètres$";

// xdotool's --shell form: WINDOW=..., X=..., WIDTH=...
std::map<std::string, int> Geometry(const std::string& window) {
  std::map<std::string, int> values;
  std::istringstream lines(Shell("xdotool getwindowgeometry --shell " + window).out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return values;
}

std::optional<std::string> ReadIfPresent(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  return test::ReadAll(path);
}

std::string Line(int number) { return " " + std::to_string(number) + " \r\n"; }

class DialogOnX : public ::testing::Test {
 protected:
  std::string PictureFolder() const {
    return Program::WindowsPath(program_.PictureFolder()) + "\\";
  }
  std::string HomeFolder() const { return Program::WindowsPath(program_.folder()) + "\\"; }

  // Starts configure mode and waits for the dialog; its window id.
  std::string Open() {
    program_.Start({"/c"});
    const auto window = WaitForWindow(kTitle, 10);
    if (!window) {
      ADD_FAILURE() << "no window titled Paramètres";
      return "";
    }
    return *window;
  }

  Program program_;
};

TEST_F(DialogOnX, WindowHasItsClientSizeAndStandsCentred) {
  const std::string window = Open();
  ASSERT_FALSE(window.empty());
  const auto g = Geometry(window);
  EXPECT_EQ(g.at("WIDTH"), 450);
  EXPECT_EQ(g.at("HEIGHT"), 390);
  // Centred by its outer size; a window manager's frame may shift it a little.
  EXPECT_NEAR(g.at("X"), (1024 - 450) / 2, 20);
  EXPECT_NEAR(g.at("Y"), (768 - 390) / 2, 30);
  EXPECT_EQ(FindWindows(kTitle).size(), 1u);
  Key("alt+a", window);
  EXPECT_EQ(program_.Wait(5), 0);
}

struct OkCase {
  const char* name;
  bool with_file;  // the stored settings: 5000 ms, the picture folder, 7, 14000
  const char* keys;
  int interval;  // what line 1 must then hold
};

void PrintTo(const OkCase& c, std::ostream* out) { *out << c.name; }

class DialogOkOnX : public DialogOnX, public ::testing::WithParamInterface<OkCase> {};

// display_speed_bar has the first focus, so the arrows move it; Enter presses OK.
TEST_P(DialogOkOnX, EnterWritesTheControlsInTheFileFormat) {
  const OkCase& c = GetParam();
  std::string folder;
  int transition = 0;
  int delay = 10000;
  if (c.with_file) {
    program_.WriteSettings(5000, PictureFolder(), 7, 14000);
    folder = PictureFolder();
    transition = 7;
    delay = 14000;
  } else {
    // The user's pictures folder; Program's home (its own folder) holds none.
    folder = HomeFolder();
  }
  const std::string window = Open();
  ASSERT_FALSE(window.empty());
  if (*c.keys) Key(c.keys, window);
  Key("Return", window);
  ASSERT_EQ(program_.Wait(5), 0);
  EXPECT_TRUE(FindWindows(kTitle).empty());
  EXPECT_EQ(ReadIfPresent(program_.SettingsPath()),
            Line(c.interval) + folder + "\r\n" + std::to_string(transition) + "\r\n" + Line(delay));
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogOkOnX,
                         ::testing::Values(OkCase{"NoFileLeftTwice", false, "Left Left", 3000},
                                           OkCase{"NoFileNoKey", false, "", 1000},
                                           OkCase{"StoredLeftTwice", true, "Left Left", 7000},
                                           OkCase{"StoredPastTheSlowEnd", true,
                                                  "Left Left Left Left Left Left Left", 10000},
                                           OkCase{"StoredPastTheFastEnd", true,
                                                  "Right Right Right Right Right", 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// An installed program's folder is not the user's to write: the dialog keeps
// the settings in $XDG_CONFIG_HOME/lumivel/, and the show reads them there.
TEST_F(DialogOnX, AReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder) {
  if (!program_.StartInReadOnlyFolder({"/c"})) GTEST_SKIP() << "no read-only bind mount here";
  const auto window = WaitForWindow(kTitle, 10);
  ASSERT_TRUE(window.has_value());
  Key("Left Left", *window);
  Key("Return", *window);
  ASSERT_EQ(program_.Wait(5), 0);
  EXPECT_FALSE(std::filesystem::exists(program_.SettingsPath()));
  // Without a file the dialog opened on the home folder: no pictures folder here.
  EXPECT_EQ(ReadIfPresent(program_.UserSettingsPath()),
            Line(3000) + HomeFolder() + "\r\n0\r\n" + Line(10000));

  test::TempDir pictures;
  pictures.Write("a.bmp", test::BmpBytes(64, 48, 0xFFFFFF));
  const std::string folder = Program::WindowsPath(pictures.path()) + "\\";
  std::ofstream(program_.UserSettingsPath(), std::ios::binary)
      << Line(10000) + folder + "\r\n1\r\n" + Line(10000);
  ASSERT_TRUE(program_.StartInReadOnlyFolder({"/s"}));
  ASSERT_TRUE(WaitForWindow("^Lumivel - diaporama$", 10).has_value());
  Key("Escape");
  EXPECT_EQ(program_.Wait(5), 0);
  EXPECT_EQ(program_.ErrorOutput().find("Lumivel :"), std::string::npos) << program_.ErrorOutput();
}

struct CancelCase {
  const char* name;
  bool with_file;
  const char* keys;  // sent before Alt+A
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class DialogCancelOnX : public DialogOnX, public ::testing::WithParamInterface<CancelCase> {};

// Escape closes nothing; Annuler closes and writes nothing.
TEST_P(DialogCancelOnX, AnnulerLeavesTheFileUntouched) {
  const CancelCase& c = GetParam();
  // Not the writer's own form, so that a rewrite of the same values would show.
  const std::string stored = "5000\r\n" + PictureFolder() + "\r\n7\r\n14000\r\n";
  if (c.with_file) {
    FILE* f = fopen(program_.SettingsPath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(stored.data(), 1, stored.size(), f);
    fclose(f);
  }
  const std::string window = Open();
  ASSERT_FALSE(window.empty());
  Key(c.keys, window);
  Sleep(0.7);
  EXPECT_TRUE(program_.Running());
  EXPECT_EQ(FindWindows(kTitle).size(), 1u);

  Key("alt+a", window);
  ASSERT_EQ(program_.Wait(5), 0);
  EXPECT_TRUE(FindWindows(kTitle).empty());
  EXPECT_EQ(ReadIfPresent(program_.SettingsPath()),
            c.with_file ? std::optional<std::string>(stored) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogCancelOnX,
                         ::testing::Values(CancelCase{"EscapeThenAnnuler", true, "Escape"},
                                           CancelCase{"MovedThenAnnuler", true, "Left Left Escape"},
                                           CancelCase{"NoFileEscapeThenAnnuler", false,
                                                      "Left Escape"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivel::e2e
