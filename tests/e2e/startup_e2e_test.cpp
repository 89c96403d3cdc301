#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

// A display number that no server serves: neither its socket nor its lock
// file is there.
std::string UnservedDisplay() {
  for (int n = 600; n < 700; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
        !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
  return ":699";
}

// An Xauthority file with one MIT-MAGIC-COOKIE-1 for any display: a server
// started with -auth on it lets in only the clients that hold the cookie.
std::string CookieFile(const test::TempDir& dir) {
  auto counted = [](const std::string& bytes) {
    return std::string{char(bytes.size() >> 8), char(bytes.size() & 0xFF)} + bytes;
  };
  const std::string wild_family = "\xFF\xFF";
  return dir.Write("cookie", wild_family + counted("") + counted("") +
                                 counted("MIT-MAGIC-COOKIE-1") + counted("0123456789abcdef"));
}

// A sanitized program reports its suppressions after its own line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// Qt's own words on a display it could not open, before its abort.
bool SaysQt(const std::string& text) {
  return text.find("qt.qpa") != std::string::npos || text.find("Reinstalling") != std::string::npos;
}

// How a display is out of reach, and the one line the program says then.
struct Unreachable {
  Launch launch;
  std::string line;
};

struct NoDisplay {
  const char* name;
  // May start a server into `server`, which lives as long as the case.
  std::function<Unreachable(const test::TempDir&, std::unique_ptr<XServer>&)> make;
};

void PrintTo(const NoDisplay& c, std::ostream* os) { *os << c.name; }

// The user's environment on top: no platform chosen for Qt.
Launch Without(const std::string& display, std::vector<std::string> environment) {
  Launch launch = On(display);
  environment.push_back("QT_QPA_PLATFORM");
  launch.environment = std::move(environment);
  return launch;
}

const NoDisplay kNoDisplays[] = {
    {"nobody_serves",
     [](const test::TempDir&, std::unique_ptr<XServer>&) {
       const std::string display = UnservedDisplay();
       return Unreachable{Without(display, {}), "Lumivel : impossible d'ouvrir l'écran " + display +
                                                    " (aucun serveur X ne répond)."};
     }},
    {"connection_refused",
     [](const test::TempDir& dir, std::unique_ptr<XServer>& server) {
       server = std::make_unique<XServer>(std::vector<std::string>{"Xvfb", "-auth", CookieFile(dir),
                                                                   "-nolisten", "tcp", "-noreset"});
       return Unreachable{
           Without(server->display(), {"XAUTHORITY=" + dir.Write("empty", "")}),
           "Lumivel : impossible d'ouvrir l'écran " + server->display() + " (connexion refusée)."};
     }},
    {"display_name_invalid",
     [](const test::TempDir&, std::unique_ptr<XServer>&) {
       return Unreachable{Without("pas-un-écran", {}),
                          "Lumivel : impossible d'ouvrir l'écran pas-un-écran (nom d'écran "
                          "invalide)."};
     }},
    {"wayland_without_xwayland",
     [](const test::TempDir&, std::unique_ptr<XServer>&) {
       return Unreachable{
           Without("", {"DISPLAY", "WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"}),
           "Lumivel : aucun écran X n'est disponible : la session Wayland n'offre pas XWayland "
           "(DISPLAY n'est pas défini)."};
     }},
};

class NoDisplayOnX : public ::testing::TestWithParam<NoDisplay> {};

// Each mode that needs the display ends with 1 and says why in one line,
// never through Qt's abort; preview mode never opens it and ends with 0.
TEST_P(NoDisplayOnX, IsSaidInOneLineAndEndsWithOne) {
  test::TempDir dir;
  std::unique_ptr<XServer> server;
  const Unreachable unreachable = GetParam().make(dir, server);
  Program program;
  for (const char* mode : {"/s", "/c"}) {
    SCOPED_TRACE(mode);
    program.Start({mode}, unreachable.launch);
    EXPECT_EQ(program.Wait(10), 1);
    const std::string err = program.ErrorOutput();
    EXPECT_EQ(FirstLine(err), unreachable.line + "\n");
    EXPECT_FALSE(SaysQt(err)) << err;
  }
  program.Start({"/p", "1234"}, unreachable.launch);
  EXPECT_EQ(program.Wait(10), 0);
  EXPECT_EQ(program.ErrorOutput().find("Lumivel"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(StartUp, NoDisplayOnX, ::testing::ValuesIn(kNoDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

// On Wayland with XWayland the program goes through X, without a word of
// Wayland from Qt.
TEST(StartUpOnX, OnWaylandWithXWaylandTheShowRunsThroughX) {
  Program program;
  test::TempDir pictures;
  pictures.Write("a.bmp", test::BmpBytes(64, 48, 0xFFFFFF));
  program.WriteSettings(10000, Program::WindowsPath(pictures.path()) + "\\", 1, 10000);
  program.Start({"/s"}, Without(XServer::Get().display(),
                                {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"}));
  ASSERT_TRUE(WaitForWindow("^Lumivel - diaporama$", 10).has_value());
  Key("a");
  EXPECT_EQ(program.Wait(5), 0);
  std::string errors = program.ErrorOutput();
  std::transform(errors.begin(), errors.end(), errors.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  EXPECT_EQ(errors.find("wayland"), std::string::npos) << program.ErrorOutput();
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
