// The show on several monitors: Xephyr with two Xinerama heads, 800 x 600 at
// (0, 0) and 640 x 480 at (800, 0), or three, with 1024 x 768 at (1440, 0),
// inside an Xvfb of the test's own. Each head has a show of its own.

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
const Box kHeadBoxes[] = {{0, 0, 800, 600}, {800, 0, 640, 480}, {1440, 0, 1024, 768}};
constexpr int kPictureW = 320, kPictureH = 240;

// Picture `p`, whose every pixel differs from its neighbours' and from the
// other pictures', so that a picture one pixel off its place, or another
// picture, shows.
std::uint32_t Pattern(int p, int x, int y) {
  return std::uint32_t(0x400000 + p * 0x300000 + (x * 7 % 256) * 256 + y % 256);
}

test::RgbImage PatternPicture(int p) {
  test::RgbImage picture(kPictureW, kPictureH);
  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kPictureW; ++x) picture.At(x, y) = 0xFF000000u | Pattern(p, x, y);
  return picture;
}

struct Heads {
  const char* name;
  std::vector<std::string> options;
  int count = 2;
};

void PrintTo(const Heads& h, std::ostream* os) { *os << h.name; }

// Without RandR the display tells one screen over the heads; Xephyr's RandR
// tells of the first head only.
const Heads kHeads[] = {{"xinerama_without_randr", {"-extension", "RANDR"}},
                        {"randr_of_the_first_head_only", {}}};
const Heads kAllHeads[] = {{"two_heads_without_randr", {"-extension", "RANDR"}, 2},
                           {"two_heads_randr_of_the_first", {}, 2},
                           {"three_heads_without_randr", {"-extension", "RANDR"}, 3},
                           {"three_heads_randr_of_the_first", {}, 3}};

std::vector<std::string> XephyrCommand(const Heads& heads) {
  std::vector<std::string> command = {"Xephyr", "+xinerama"};
  command.insert(command.end(), heads.options.begin(), heads.options.end());
  for (int k = 0; k < heads.count; ++k) {
    command.emplace_back("-screen");
    command.push_back(std::to_string(kHeadBoxes[k].width) + "x" +
                      std::to_string(kHeadBoxes[k].height));
  }
  for (const char* option : {"-ac", "-nolisten", "tcp", "-noreset"}) command.emplace_back(option);
  return command;
}

// The two servers and a program to show on them.
class Monitors {
 public:
  explicit Monitors(const Heads& heads)
      : host_({"Xvfb", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"}),
        server_(XephyrCommand(heads), {"DISPLAY=" + host_.display()}) {}

  const Display& screen() const { return server_.screen(); }
  Program& program() { return program_; }

  // A show of `pictures` 320 x 240 pictures (a.bmp, b.bmp, ...) that enter
  // by a slide and then stand for `interval_ms`.
  bool StartShow(int pictures, int interval_ms) {
    program_.WriteSettings(interval_ms, Program::WindowsPath(pictures_.path()) + "\\", 1, 2000);
    for (int p = 0; p < pictures; ++p)
      pictures_.Write(std::string(1, char('a' + p)) + ".bmp", test::BmpBytes(PatternPicture(p)));
    program_.Start({"/s"}, On(server_.display()));
    return screen().WaitForWindow(kShowWindow, 10).has_value();
  }

 private:
  XServer host_;
  XServer server_;
  test::TempDir pictures_;
  Program program_;
};

// Pixels of the head that differ from picture `p` centred on it.
long HeadMismatches(const Shot& shot, const Box& head, int p) {
  const Box place{head.x + (head.width - kPictureW) / 2, head.y + (head.height - kPictureH) / 2,
                  kPictureW, kPictureH};
  long n = 0;
  for (int y = head.y; y < head.y + head.height; ++y)
    for (int x = head.x; x < head.x + head.width; ++x) {
      const std::uint32_t want =
          place.Contains(x, y) ? 0xFF000000u | Pattern(p, x - place.x, y - place.y) : kBackground;
      n += shot.Pixel(x, y) != want;
    }
  return n;
}

// Waits until head k shows picture pictures[k], every head at once; the
// mismatches of the last shot.
std::vector<long> WaitForPictures(const Display& screen, const std::vector<int>& pictures,
                                  int expected_width) {
  std::vector<long> mismatches(pictures.size(), -1);
  for (int i = 0; i < 150; ++i) {
    Sleep(0.05);
    const Shot shot = screen.Screenshot();
    if (shot.width != expected_width) continue;
    long total = 0;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
      mismatches[k] = HeadMismatches(shot, kHeadBoxes[k], pictures[k]);
      total += mismatches[k];
    }
    if (total == 0) break;
  }
  return mismatches;
}

class MonitorsOnX : public ::testing::TestWithParam<Heads> {
 protected:
  Monitors session_{GetParam()};
};

// Head k of m starts at picture k of m, centred on it, exact; at the next
// firing every head goes on to its next picture.
TEST_P(MonitorsOnX, EachHeadShowsItsOwnPictureAndChangesAtTheFiring) {
  const int m = GetParam().count;
  const int width = kHeadBoxes[m - 1].x + kHeadBoxes[m - 1].width;
  ASSERT_TRUE(session_.StartShow(m, 2500));
  std::vector<int> first, next;
  for (int k = 0; k < m; ++k) {
    first.push_back(k);
    next.push_back((k + 1) % m);
  }
  EXPECT_EQ(WaitForPictures(session_.screen(), first, width), std::vector<long>(m, 0))
      << "the first pictures did not settle, centred, each on its head";
  EXPECT_EQ(WaitForPictures(session_.screen(), next, width), std::vector<long>(m, 0))
      << "the next pictures did not settle, centred, each on its head";
  EXPECT_TRUE(session_.program().Running());
}

INSTANTIATE_TEST_SUITE_P(Monitors, MonitorsOnX, ::testing::ValuesIn(kAllHeads),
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
  Monitors session_{std::get<0>(GetParam())};
};

TEST_P(InputOnTheSecondHead, EndsTheShowButMovingTheMouseDoesNot) {
  ASSERT_TRUE(session_.StartShow(1, 10000));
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
