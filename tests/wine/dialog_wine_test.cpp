// Lumivel.scr's settings dialog under Wine on Xvfb, from outside, as a person
// and a screen-saver host use it: the command lines that open it, its place
// and its controls' places on the screen as the form lays them out, the bytes
// of Lumivel.par after real keys and clicks, a host's window as its owner, and
// the user's own folder where the program's folder cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/real_system.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/picture_writer_fixture.h"
#include "tests/support/recording_dialogs_fixture.h"
#include "tests/support/wine_fixture.h"

namespace lumivel::e2e {
namespace {

namespace fs = std::filesystem;

// Wine's first start in a fresh copy of the prefix takes a few seconds.
constexpr double kStart = 60;
constexpr const char* kTitle = "^Paramètres$";
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

std::optional<std::string> ReadIfPresent(const std::string& path) {
  if (!fs::exists(path)) return std::nullopt;
  return test::ReadAll(path);
}

std::string WindowsFolder(const std::string& host_folder) {
  return WineProgram::WindowsPath(host_folder) + "\\";
}

// The dialog of a run just started; its window id, empty (with the program's
// error output said) when none showed.
std::string DialogOf(WineProgram& program) {
  const auto window = program.screen().WaitForWindow(kTitle, kStart);
  if (!window) ADD_FAILURE() << "no dialog; its error output: " << program.ErrorOutput();
  return window.value_or("");
}

// The form as the program's own code lays it out, in pixels of the client
// area: each twip box rounded to pixels (15 twips to one) in its container, a
// frame's controls moved by the frame's place.
struct FormLayout {
  Box client;
  std::map<std::string, Box> controls;
};

// As the Win32 form rounds a box.
int Pixels(Int32 twips) { return int(std::lround(double(twips) / 15.0)); }

FormLayout LayoutOfTheForm() {
  headless::HeadlessProgram program("/c", DriveTable{{{'C', "/"}}});
  test::RecordingDialogs dialogs;
  program.platform().dialogs = &dialogs;
  const Settings settings;
  SettingsDialog form(program.platform(), settings, {});  // its layout: no entries needed
  FormLayout layout{{0, 0, Pixels(dialogs.client.width), Pixels(dialogs.client.height)}, {}};
  for (const test::PlacedControl& c : dialogs.placed) {
    const Box frame = c.frame.empty() ? Box{0, 0, 0, 0} : layout.controls.at(c.frame);
    const int left = frame.x + Pixels(c.box.left), top = frame.y + Pixels(c.box.top);
    layout.controls[c.name] = {left, top, Pixels(c.box.width), Pixels(c.box.height)};
  }
  return layout;
}

// The dialog's outer box on the screen, and where its client area lies: Wine
// frames an unmanaged window itself, the caption above, borders alike on the
// other three sides.
struct DialogPlace {
  Box outer;
  int client_x, client_y;
};

std::optional<DialogPlace> PlaceOf(const Display& screen, const std::string& window,
                                   const Box& client) {
  const std::optional<Box> outer = screen.WindowBox(window);
  if (!outer) return std::nullopt;
  const int border = (outer->width - client.width) / 2;
  return DialogPlace{*outer, outer->x + border, outer->y + outer->height - border - client.height};
}

// The edges of a control that its drawing must show where its box says: the
// pixel just inside each edge is drawn, the one just outside is the dialog's
// face. Plain labels draw no edge; a frame's top line runs through its caption.
std::vector<std::string> EdgesAmiss(const Shot& shot, const DialogPlace& at, const Box& box,
                                    bool frame, std::uint32_t face) {
  const int x = at.client_x + box.x, y = at.client_y + box.y;
  const int middle_y = y + box.height / 2;
  // Across the top and bottom where an arrow or a border stands, not a track.
  const int across_x = x + std::min(box.width, box.height) / 2;
  struct Edge {
    const char* name;
    int inside_x, inside_y, outside_x, outside_y;
  };
  std::vector<Edge> edges = {
      {"left", x, middle_y, x - 1, middle_y},
      {"right", x + box.width - 1, middle_y, x + box.width, middle_y},
      {"bottom", across_x, y + box.height - 1, across_x, y + box.height},
  };
  if (!frame) edges.push_back({"top", across_x, y, across_x, y - 1});
  std::vector<std::string> amiss;
  for (const Edge& e : edges) {
    if (shot.Pixel(e.inside_x, e.inside_y) == face || shot.Pixel(e.outside_x, e.outside_y) != face)
      amiss.push_back(e.name);
  }
  return amiss;
}

TEST(DialogUnderWine, StandsCentredWithItsControlsWhereTheFormPutsThem) {
  const FormLayout layout = LayoutOfTheForm();
  WineProgram dialog(LUMIVEL_WINDOWS_PROGRAM);
  dialog.Start({"/c"});
  const std::string window = DialogOf(dialog);
  ASSERT_FALSE(window.empty());
  const std::optional<DialogPlace> at = PlaceOf(dialog.screen(), window, layout.client);
  ASSERT_TRUE(at);
  // Centred by its outer size, as the form moves itself.
  EXPECT_EQ(at->outer.x, std::lround((kScreenWidth - at->outer.width) / 2.0));
  EXPECT_EQ(at->outer.y, std::lround((kScreenHeight - at->outer.height) / 2.0));
  EXPECT_GT(at->outer.height - layout.client.height, at->outer.width - layout.client.width)
      << "no caption above the client area";

  // The face: the client area's corner, where no control stands.
  const std::vector<std::string> plain_labels = {"slow_caption", "fast_caption",
                                                 "transition_caption", "animation_speed_caption"};
  const auto amiss = [&](const Shot& shot) {
    std::vector<std::string> wrong;
    const std::uint32_t face = shot.Pixel(at->client_x + 3, at->client_y + 3);
    for (const auto& [name, box] : layout.controls) {
      if (std::count(plain_labels.begin(), plain_labels.end(), name)) continue;
      const bool frame = name.ends_with("_frame");
      for (const std::string& edge : EdgesAmiss(shot, *at, box, frame, face))
        wrong.push_back(name + " " + edge);
    }
    return wrong;
  };
  const auto drawn = WaitForScreen(
      dialog.screen(), [&](const Shot& s) { return amiss(s).empty(); }, 10);
  if (!drawn) {
    for (const std::string& wrong : amiss(dialog.screen().Screenshot()))
      ADD_FAILURE() << "no edge where the form puts it: " << wrong;
  }
  dialog.screen().Key("alt+a", window);
  EXPECT_EQ(dialog.Wait(10), 0);
}

struct LineCase {
  const char* what;
  std::vector<std::string> arguments;
  bool dialog;  // else the show, which wants its settings: the box "Lumivel" and 2
};

// The first two characters decide, letter case included.
TEST(DialogUnderWine, TheFirstTwoCharactersOfTheLineOpenIt) {
  const LineCase cases[] = {
      {"/c", {"/c"}, true},
      {"/c: without a window", {"/c:"}, true},
      {"/c: naming no window opens it without an owner", {"/c:4242"}, true},
      {"/c and more", {"/cxyz"}, true},
      {"/c, then a host's window apart", {"/c", "1234"}, true},
      {"/C is the show", {"/C"}, false},
      {"/C: is the show", {"/C:1234"}, false},
  };
  WineProgram program(LUMIVEL_WINDOWS_PROGRAM);
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    program.Start(c.arguments);
    const auto window = program.screen().WaitForWindow(c.dialog ? kTitle : "^Lumivel$", kStart);
    ASSERT_TRUE(window) << program.ErrorOutput();
    program.screen().Key(c.dialog ? "alt+a" : "Return", *window);
    EXPECT_EQ(program.Wait(10), c.dialog ? 0 : 2) << program.ErrorOutput();
    EXPECT_FALSE(fs::exists(program.SettingsPath()));
  }
}

// What the Linux program writes for these settings, into a folder of Z:.
std::string WrittenOnLinux(int interval, const std::string& folder, int transition, int delay) {
  test::TempDir written;
  const FileSystem files{DriveTable{{{'Z', "/"}}}, RealHostSystem()};
  WriteSettingsFile(files, WindowsFolder(written.path()), Int16(interval), folder,
                    Int16(transition), Int16(delay));
  return test::ReadAll(written.File(kSettingsFileName));
}

enum class Press { AltO, EnterInTheFileList, ClickOnOk };

struct OkCase {
  const char* what;
  Press press;
};

void PrintTo(const OkCase& c, std::ostream* out) { *out << c.what; }

class DialogUnderWineOk : public ::testing::TestWithParam<OkCase> {};

// Keys move both bars and the transition list, the folder list opens a
// folder of Z:\tmp\ with a name out of ASCII; OK, however pressed, writes
// Lumivel.par beside the program in Windows-1252 with CR LF, the Linux
// program's bytes for the same choices.
TEST_P(DialogUnderWineOk, WritesTheChosenSettingsAsLinuxDoes) {
  WineProgram dialog(LUMIVEL_WINDOWS_PROGRAM);
  fs::create_directories(dialog.PictureFolder() + "/été");
  // The stored settings: 5000 ms (the bar at 6), the test's folder, 7, 14000 (at 4).
  dialog.WriteSettings(5000, WindowsFolder(dialog.folder()), 7, 14000);
  dialog.Start({"/c"});
  const std::string window = DialogOf(dialog);
  ASSERT_FALSE(window.empty());
  const Display& screen = dialog.screen();
  // The display speed has the first focus; Shift+Tab goes back through the
  // tab order: the animation speed, the transitions, the file and folder lists.
  screen.Key("Left Left", window);
  screen.Key("shift+Tab Right Right Right", window);
  screen.Key("shift+Tab Down Down", window);
  screen.Key("shift+Tab shift+Tab", window);
  // The folder list: the drive's root, tmp, the test's folder highlighted,
  // then its subfolders, "pictures" first; Enter opens the highlighted one.
  screen.Key("Down Return", window);
  screen.Key("Down Return", window);
  switch (GetParam().press) {
    case Press::AltO:
      screen.Key("alt+o", window);
      break;
    case Press::EnterInTheFileList:
      screen.Key("Tab Return", window);
      break;
    case Press::ClickOnOk: {
      const FormLayout layout = LayoutOfTheForm();
      const std::optional<DialogPlace> at = PlaceOf(screen, window, layout.client);
      ASSERT_TRUE(at);
      const Box ok = layout.controls.at("ok_button");
      screen.MouseMove(at->client_x + ok.x + ok.width / 2, at->client_y + ok.y + ok.height / 2);
      screen.Click(1);
      break;
    }
  }
  ASSERT_EQ(dialog.Wait(10), 0) << dialog.ErrorOutput();
  EXPECT_TRUE(screen.FindWindows(kTitle).empty());
  const std::string folder = WindowsFolder(dialog.PictureFolder()) + "\xE9t\xE9\\";
  const std::string expected = " 7000 \r\n" + folder + "\r\n9\r\n 8000 \r\n";
  EXPECT_EQ(ReadIfPresent(dialog.SettingsPath()), expected);
  EXPECT_EQ(expected, WrittenOnLinux(7000, folder, 9, 8000));
  // Wine says on standard error what it cannot read of Z:, the root; the program says nothing.
  EXPECT_EQ(dialog.ErrorOutput().find("Lumivel"), std::string::npos) << dialog.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Presses, DialogUnderWineOk,
                         ::testing::Values(OkCase{"AltO", Press::AltO},
                                           OkCase{"EnterInTheFileList", Press::EnterInTheFileList},
                                           OkCase{"ClickOnOk", Press::ClickOnOk}),
                         [](const auto& info) { return std::string(info.param.what); });

struct CloseCase {
  const char* what;
  const char* keys;  // after Left Left and Escape; empty: the close box
};

// Escape closes nothing; Annuler, Alt+F4 and the close box close it and write
// nothing.
TEST(DialogUnderWine, ClosingWithoutOkWritesNothing) {
  const CloseCase cases[] = {
      {"Annuler by its letter", "alt+a"},
      {"Alt+F4", "alt+F4"},
      {"the close box", ""},
  };
  WineProgram dialog(LUMIVEL_WINDOWS_PROGRAM);
  // Not the writer's own form, so that a rewrite of the same values would show.
  const std::string stored = "5000\r\n" + dialog.WindowsPictureFolder() + "\r\n7\r\n14000\r\n";
  test::WriteFileBytes(dialog.SettingsPath(), stored);
  const FormLayout layout = LayoutOfTheForm();
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    dialog.Start({"/c"});
    const std::string window = DialogOf(dialog);
    ASSERT_FALSE(window.empty());
    dialog.screen().Key("Left Left Escape", window);
    Sleep(0.7);
    EXPECT_TRUE(dialog.Running()) << "Escape closed the dialog";
    if (*c.keys) {
      dialog.screen().Key(c.keys, window);
    } else {
      // The close box ends the caption, a square of the caption's height.
      const std::optional<DialogPlace> at = PlaceOf(dialog.screen(), window, layout.client);
      ASSERT_TRUE(at);
      const int border = at->client_x - at->outer.x;
      const int caption = at->client_y - at->outer.y - border;
      dialog.screen().MouseMove(at->outer.x + at->outer.width - border - caption / 2,
                                at->outer.y + border + caption / 2);
      dialog.screen().Click(1);
    }
    EXPECT_EQ(dialog.Wait(10), 0);
    EXPECT_TRUE(dialog.screen().FindWindows(kTitle).empty());
    EXPECT_EQ(ReadIfPresent(dialog.SettingsPath()), stored);
  }
}

// "/c:HWND" with a window of another program of the session: the dialog is
// its, and the owner takes no click while the dialog shows, as it does again
// once the dialog has closed.
TEST(DialogUnderWine, AHostsWindowOwnsItAndWaitsWhileItShows) {
  WineProgram dialog(LUMIVEL_WINDOWS_PROGRAM);
  const Box host{20, 20, 200, 120};
  std::unique_ptr<ChildProcess> owner =
      dialog.StartOther(LUMIVEL_WINE_PROBE,
                        {"window", "3366CC", std::to_string(host.x), std::to_string(host.y),
                         std::to_string(host.width), std::to_string(host.height)},
                        "host-std");
  ASSERT_TRUE(dialog.screen().WaitForWindow("^Lumivel probe$", kStart));
  std::string hwnd;
  for (int i = 0; i < 100 && hwnd.empty(); ++i, Sleep(0.1)) {
    const std::string out = dialog.OutputOf("host-std");
    const auto at = out.find("hwnd:");
    if (at != std::string::npos && out.find('\n', at) != std::string::npos)
      hwnd = out.substr(at + 5, out.find_first_of("\r\n", at) - at - 5);
  }
  ASSERT_FALSE(hwnd.empty()) << "the probe said no HWND";

  dialog.Start({"/c:" + hwnd});
  const std::string window = DialogOf(dialog);
  ASSERT_FALSE(window.empty());
  dialog.screen().MouseMove(host.x + 50, host.y + 50);
  dialog.screen().Click(1);
  EXPECT_FALSE(owner->Wait(1).has_value()) << "the owner took a click while its dialog showed";
  // A click, not a key: the key's release would reach the owner once active again.
  const FormLayout layout = LayoutOfTheForm();
  const std::optional<DialogPlace> at = PlaceOf(dialog.screen(), window, layout.client);
  ASSERT_TRUE(at);
  const Box cancel = layout.controls.at("cancel_button");
  dialog.screen().MouseMove(at->client_x + cancel.x + cancel.width / 2,
                            at->client_y + cancel.y + cancel.height / 2);
  dialog.screen().Click(1);
  EXPECT_EQ(dialog.Wait(10), 0);
  dialog.screen().MouseMove(host.x + 60, host.y + 50);
  dialog.screen().Click(1);
  EXPECT_EQ(owner->Wait(10), 250) << "the owner took no click once its dialog had closed";
}

// Installed where its user cannot write, the program keeps its settings in
// %APPDATA%\Lumivel\: without a file, the dialog's OK makes that folder and
// writes them there, and the show reads them from there.
TEST(DialogUnderWine, AReadOnlyProgramFolderKeepsTheSettingsInAppData) {
  WineProgram program(LUMIVEL_WINDOWS_PROGRAM);
  // Where the user's settings lie, as the probe reads %APPDATA% in this prefix.
  // Under a heavy load the first program of a fresh prefix copy has once come
  // up without the user's environment: the probe is asked again then.
  std::string app_data;
  for (int attempt = 0; attempt < 3 && app_data.find('\\') == std::string::npos; ++attempt) {
    std::unique_ptr<ChildProcess> env =
        program.StartOther(LUMIVEL_WINE_PROBE, {"env", "APPDATA"}, "env-std");
    if (env->Wait(kStart) == 0) app_data = program.OutputOf("env-std");
  }
  ASSERT_NE(app_data.find('\\'), std::string::npos) << "no %APPDATA% in the prefix: " << app_data;
  const std::string user_file =
      program.HostPath(app_data.substr(0, app_data.find('\r')) + "\\Lumivel\\Lumivel.par");
  ASSERT_FALSE(fs::exists(user_file));

  if (!program.StartInReadOnlyFolder({"/c"}))
    GTEST_SKIP() << "no read-only bind mount here: it needs root and mount namespaces";
  const std::string window = DialogOf(program);
  ASSERT_FALSE(window.empty());
  // The display speed at 3; Tab past both buttons to the drive list, where
  // a letter chooses the drive Z: and the folder list opens its root.
  program.screen().Key("Left Left Tab Tab Tab z", window);
  program.screen().Key("Return", window);
  ASSERT_EQ(program.Wait(10), 0) << program.ErrorOutput();
  EXPECT_FALSE(fs::exists(program.ReadOnlyFolder() + "/Lumivel.par"));
  EXPECT_EQ(ReadIfPresent(user_file), " 3000 \r\nZ:\\\r\n0\r\n 10000 \r\n");

  // The show reads that file: its folder, the drive's root, holds no pictures.
  ASSERT_TRUE(program.StartInReadOnlyFolder({"/s"}));
  const auto box = program.screen().WaitForWindow("^Lumivel$", kStart);
  ASSERT_TRUE(box) << program.ErrorOutput();
  program.screen().Key("Return", *box);
  EXPECT_EQ(program.Wait(10), 2);
  EXPECT_NE(program.ErrorOutput().find("Lumivel : Le répertoire Z:\\ ne contient pas d'images"),
            std::string::npos)
      << program.ErrorOutput();
}

}  // namespace
}  // namespace lumivel::e2e
