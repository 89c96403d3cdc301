// The show on two monitors: Xephyr with two Xinerama heads, 800 x 600 at
// (0, 0) and 640 x 480 at (800, 0), inside an Xvfb of the test's own.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::e2e {
namespace {

constexpr std::uint32_t kBackground = 0xFF050000u;
constexpr const char* kShowWindow = "^Lumivel - diaporama$";
const Box kFirstHead{0, 0, 800, 600};
const Box kSecondHead{800, 0, 640, 480};

// A picture whose every pixel differs from its neighbours', so that a picture
// one pixel off its place shows.
std::uint32_t Pattern(int x, int y) {
  return std::uint32_t(0x400000 + (x * 7 % 256) * 256 + y % 256);
}

test::RgbImage PatternPicture(int width, int height) {
  test::RgbImage picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.At(x, y) = 0xFF000000u | Pattern(x, y);
  return picture;
}

struct Heads {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const Heads& h, std::ostream* os) { *os << h.name; }

// Without RandR the display tells one screen over both heads; Xephyr's RandR
// tells of the first head only.
const Heads kHeads[] = {{"xinerama_without_randr", {"-extension", "RANDR"}},
                        {"randr_of_the_first_head_only", {}}};

std::vector<std::string> XephyrCommand(const Heads& heads) {
  std::vector<std::string> command = {"Xephyr", "+xinerama"};
  command.insert(command.end(), heads.options.begin(), heads.options.end());
  for (const char* option :
       {"-screen", "800x600", "-screen", "640x480", "-ac", "-nolisten", "tcp", "-noreset"})
    command.emplace_back(option);
  return command;
}

// The two servers and a program to show on them.
class TwoMonitors {
 public:
  explicit TwoMonitors(const Heads& heads)
      : host_({"Xvfb", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"}),
        server_(XephyrCommand(heads), {"DISPLAY=" + host_.display()}) {}

  const Display& screen() const { return server_.screen(); }
  Program& program() { return program_; }

  // A show of one 320 x 240 picture that stays: it enters by a slide and
  // then stands for ten seconds.
  bool StartShow() {
    program_.WriteSettings(10000, Program::WindowsPath(pictures_.path()) + "\\", 1, 2000);
    pictures_.Write("motif.bmp", test::BmpBytes(PatternPicture(320, 240)));
    program_.Start({"/s"}, On(server_.display()));
    return screen().WaitForWindow(kShowWindow, 10).has_value();
  }

 private:
  XServer host_;
  XServer server_;
  test::TempDir pictures_;
  Program program_;
};

// Pixels of the first head that differ from the picture centred on it.
long FirstHeadMismatches(const Shot& shot) {
  const Box place{240, 180, 320, 240};
  long n = 0;
  for (int y = 0; y < kFirstHead.height; ++y)
    for (int x = 0; x < kFirstHead.width; ++x) {
      const std::uint32_t want =
          place.Contains(x, y) ? 0xFF000000u | Pattern(x - place.x, y - place.y) : kBackground;
      n += shot.Pixel(x, y) != want;
    }
  return n;
}

long SecondHeadMismatches(const Shot& shot) {
  long n = 0;
  for (int y = kSecondHead.y; y < kSecondHead.y + kSecondHead.height; ++y)
    for (int x = kSecondHead.x; x < kSecondHead.x + kSecondHead.width; ++x)
      n += shot.Pixel(x, y) != kBackground;
  return n;
}

class TwoMonitorsOnX : public ::testing::TestWithParam<Heads> {
 protected:
  TwoMonitors session_{GetParam()};
};

TEST_P(TwoMonitorsOnX, PictureSettlesOnTheFirstHeadAndTheSecondStandsBlank) {
  ASSERT_TRUE(session_.StartShow());
  Shot shot;
  long first = -1;
  for (int i = 0; i < 100 && first != 0; ++i) {
    Sleep(0.1);
    shot = session_.screen().Screenshot();
    ASSERT_EQ(shot.width, 1440);
    first = FirstHeadMismatches(shot);
  }
  EXPECT_EQ(first, 0) << "the picture did not settle, centred, on the first head";
  EXPECT_EQ(SecondHeadMismatches(shot), 0);
  EXPECT_TRUE(session_.program().Running());
}

INSTANTIATE_TEST_SUITE_P(Monitors, TwoMonitorsOnX, ::testing::ValuesIn(kHeads),
                         [](const auto& info) { return std::string(info.param.name); });

struct Input {
  const char* name;
  void (*apply)(const Display&);
};

void PrintTo(const Input& i, std::ostream* os) { *os << i.name; }

const Input kInputs[] = {
    {"key", [](const Display& d) { d.Key("a"); }},
    {"left_click", [](const Display& d) { d.Click(1); }},
    {"right_click", [](const Display& d) { d.Click(3); }},
};

class InputOnTheSecondHead : public ::testing::TestWithParam<std::tuple<Heads, Input>> {
 protected:
  TwoMonitors session_{std::get<0>(GetParam())};
};

TEST_P(InputOnTheSecondHead, EndsTheShowButMovingTheMouseDoesNot) {
  ASSERT_TRUE(session_.StartShow());
  Sleep(0.5);
  session_.screen().MouseMove(1000, 200);
  session_.screen().MouseMove(1300, 400);
  Sleep(0.5);
  ASSERT_TRUE(session_.program().Running()) << "a move of the mouse ended the show";
  std::get<1>(GetParam()).apply(session_.screen());
  EXPECT_EQ(session_.program().Wait(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Monitors, InputOnTheSecondHead,
                         ::testing::Combine(::testing::ValuesIn(kHeads),
                                            ::testing::ValuesIn(kInputs)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace lumivel::e2e
