// The show under a window manager (openbox) as under none, on an Xvfb of the
// test's own where another program's window stood first.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::e2e {
namespace {

constexpr std::uint32_t kBackground = 0xFF050000u;
constexpr const char* kShowWindow = "^Lumivel - diaporama$";

std::uint32_t Pattern(int x, int y) {
  return std::uint32_t(0x204000 + (x * 5 % 256) * 256 + y % 200);
}

test::RgbImage PatternPicture(int width, int height) {
  test::RgbImage picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.At(x, y) = 0xFF000000u | Pattern(x, y);
  return picture;
}

// The other window stands before openbox starts, and openbox has taken it in
// when the test starts: a window mapped while openbox starts may be lost.
class UnderOpenbox : public ::testing::Test {
 protected:
  UnderOpenbox()
      : server_({"Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}),
        other_({"xlogo", "-geometry", "400x300+10+10"}, {"DISPLAY=" + server_.display()}) {}

  void SetUp() override {
    ASSERT_TRUE(screen().WaitForWindow("^xlogo$", 10).has_value()) << "no other window";
    manager_ = std::make_unique<WindowManager>(screen());
    bool managed = false;
    for (int i = 0; i < 100 && !managed; ++i, Sleep(0.05))
      managed =
          screen().Shell("xprop -name xlogo WM_STATE").out.find("Normal") != std::string::npos;
    ASSERT_TRUE(managed) << "openbox did not take the other window in";
  }

  const Display& screen() const { return server_.screen(); }

  void StartShow() {
    program_.Start({"/s"}, On(server_.display()));
    ASSERT_TRUE(screen().WaitForWindow(kShowWindow, 10).has_value());
  }

  XServer server_;
  ChildProcess other_;
  std::unique_ptr<WindowManager> manager_;
  Program program_;
};

TEST_F(UnderOpenbox, ShowCoversTheScreenAboveTheOtherWindowAndAKeyEndsIt) {
  test::TempDir pictures;
  pictures.Write("motif.bmp", test::BmpBytes(PatternPicture(320, 240)));
  program_.WriteSettings(10000, Program::WindowsPath(pictures.path()) + "\\", 1, 2000);
  ASSERT_NO_FATAL_FAILURE(StartShow());

  // Every pixel of the screen is the show's: the picture centred, the
  // background around it, nothing of the other window.
  const Box place{352, 264, 320, 240};
  long wrong = -1;
  for (int i = 0; i < 100 && wrong != 0; ++i) {
    Sleep(0.1);
    const Shot shot = screen().Screenshot();
    ASSERT_EQ(shot.width, 1024);
    wrong = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        wrong +=
            shot.Pixel(x, y) !=
            (place.Contains(x, y) ? 0xFF000000u | Pattern(x - place.x, y - place.y) : kBackground);
  }
  EXPECT_EQ(wrong, 0) << "the show does not cover the screen alone";

  screen().MouseMove(100, 100);
  screen().MouseMove(700, 500);
  Sleep(0.3);
  ASSERT_TRUE(program_.Running());
  screen().Key("a");
  EXPECT_EQ(program_.Wait(10), 0);
}

// Share of the pixels of a part of the shot that `pick` accepts.
template <class Pick>
double Share(const Shot& shot, const Box& part, Pick pick) {
  long n = 0, all = 0;
  for (int y = part.y; y < part.y + part.height; ++y)
    for (int x = part.x; x < part.x + part.width; ++x, ++all) n += pick(shot.Pixel(x, y));
  return all ? double(n) / double(all) : 0;
}

int Channel(std::uint32_t pixel, int shift) { return int(pixel >> shift & 0xFF); }
bool Light(std::uint32_t p) {
  return Channel(p, 16) > 200 && Channel(p, 8) > 200 && Channel(p, 0) > 200;
}
bool Dark(std::uint32_t p) {
  return Channel(p, 16) < 100 && Channel(p, 8) < 100 && Channel(p, 0) < 100;
}

// The next picture vanishes: the box that says so stands over the show on the
// screen, readable, and its OK ends the program.
TEST_F(UnderOpenbox, MessageBoxStandsReadableOverTheShow) {
  const std::string folder = program_.PictureFolder();
  for (const char* name : {"a.bmp", "b.bmp"}) {
    const std::string bytes = test::BmpBytes(64, 48, 0x4080C0);
    std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // No transition: the show's screen stays the background colour.
  program_.WriteSettings(2000, Program::WindowsPath(folder) + "\\", 0, 10000);
  ASSERT_NO_FATAL_FAILURE(StartShow());
  std::filesystem::remove(folder + "/b.bmp");
  const auto box = screen().WaitForWindow("^Affichage$", 15);
  ASSERT_TRUE(box.has_value()) << "no box";
  const std::optional<Box> where = screen().WindowBox(*box);
  ASSERT_TRUE(where.has_value());
  Sleep(0.5);  // the box paints itself
  // As a person takes it: xwd pieces a screen of several colormaps together
  // window by window.
  const Shot shot = screen().XwdScreenshot();
  ASSERT_EQ(shot.width, 1024);
  ASSERT_TRUE(where->x >= 0 && where->y >= 0 && where->x + where->width <= shot.width &&
              where->y + where->height <= shot.height)
      << "the box is not wholly on the screen";

  // The box's face is light, with dark text on it.
  EXPECT_GT(Share(shot, *where, Light), 0.6);
  EXPECT_GT(Share(shot, *where, Dark), 0.005);
  // Around the box and its frame, the show still covers the screen.
  const int margin = 40;
  const Box around{where->x - margin, where->y - margin, where->width + 2 * margin,
                   where->height + 2 * margin};
  long not_show = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      not_show += !around.Contains(x, y) && shot.Pixel(x, y) != kBackground;
  EXPECT_EQ(not_show, 0);

  screen().Key("Return", *box);
  EXPECT_EQ(program_.Wait(10), 2);
}

}  // namespace
}  // namespace lumivel::e2e
