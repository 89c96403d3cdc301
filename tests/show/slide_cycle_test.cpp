#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/file_tree.h"
#include "platform/real_system.h"
#include "tests/show/show_program_fixture.h"
#include "tests/support/show_fixture.h"
#include "transitions/loops.h"
#include "transitions/transition_table.h"

namespace lumivel {
namespace {

using test::ShowHarness;

TEST(SlideCycle, StepPixelsFollowTheAnimationDelay) {
  const struct {
    Int16 delay, step;
  } cases[] = {{2000, 40},  {4000, 36},  {6000, 32},  {8000, 28},  {10000, 24},
               {12000, 20}, {14000, 16}, {16000, 12}, {18000, 8},  {20000, 4},
               {10250, 24}, {10750, 22}, {21750, 0},  {-10767, 66}};
  for (const auto& c : cases) EXPECT_EQ(StepPixelsFor(c.delay), c.step) << c.delay;
  EXPECT_THROW(StepPixelsFor(-10768), RuntimeError);  // 22000 - animation_delay leaves 16 bits
}

struct Placement {
  int w, h;
  Int32 left, top;
  Float32 ratio;
};

class SlideCyclePlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(SlideCyclePlacement, CentresThePictureAndSetsTheSlope) {
  const Placement p = GetParam();
  ShowHarness h;
  h.WriteSettings(1000, "D:\\", 0, 10000);
  h.Picture("a.bmp", p.w, p.h, 0x336699);
  ASSERT_EQ(h.Run(10'000), std::nullopt);  // one cycle
  const Cycle& placed = h.form->placed;
  EXPECT_EQ(placed.picture_left, p.left);
  EXPECT_EQ(placed.picture_top, p.top);
  EXPECT_EQ(placed.diagonal_ratio, p.ratio);
  EXPECT_EQ(placed.twips_per_pixel_x, 15);
  EXPECT_EQ(placed.twips_per_pixel_y, 15);
  EXPECT_EQ(placed.step_pixels, 24);
  EXPECT_EQ(placed.animation_delay, 10000);
  EXPECT_EQ(StepPlusOnePixel(placed, placed.twips_per_pixel_x), 25 * 15);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SlideCyclePlacement,
    ::testing::Values(Placement{640, 480, 2880, 2160, 1.3333334f},
                      // Exact halves to the even neighbour: 2377.5 -> 2378, 3172.5 -> 3172.
                      Placement{601, 451, 3172, 2378, Float32((15360.0 - 3172) / (11520.0 - 2378))},
                      Placement{1280, 1024, 0, 0, Float32(15360.0 / 11520.0)},
                      Placement{1024, 768, 0, 0, Float32(15360.0 / 11520.0)}));

// A picture leaves along the slope of the place it came to, whatever the
// next picture's place: on a 1024 x 768 screen the 640 x 480 picture stands at
// (2880, 2160), slope 12480 / 9360, and climbs 270 twips per frame of 360
// across; the 1280 x 480 one stands at (0, 2160), slope 15360 / 9360, and
// climbs 219.375, rounded to 219.
TEST(SlideCycle, AnExitFollowsTheSlopeOfItsOwnPlace) {
  ShowHarness h;
  h.WriteSettings(1000, "D:\\", 5, 10000);
  h.Picture("a.bmp", 640, 480, 0x336699);
  h.Picture("b.bmp", 1280, 480, 0x996633);
  test::RecordingShow recording(h.stage().canvas_output);
  h.stage().output = &recording;
  ASSERT_EQ(h.Run(6'000'000), std::nullopt);  // three cycles: two exits

  std::map<Float32, std::vector<Float32>> climbs;  // by the picture's width: y step of each exit
  const PictureHolder& on_screen = h.stage().on_screen;
  std::optional<test::ShowEvent> last;
  for (const test::ShowEvent& e : recording.Draws()) {
    if (e.from != &on_screen) continue;
    if (last && last->w == e.w && e.x < last->x) {
      if (last->x == (e.w == 9600 ? 2880 : 0)) climbs[e.w].push_back(e.y - last->y);
    }
    last = e;
  }
  ASSERT_EQ(climbs.size(), 2u);
  EXPECT_EQ(climbs[9600], std::vector<Float32>{-270});
  EXPECT_EQ(climbs[19200], std::vector<Float32>{-219});
}

TEST(SlideCycle, TimingOfTheShow) {
  ShowHarness h;
  h.WriteSettings(3000, "D:\\", 1, 10000);
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) h.Picture(name, 640, 480, 0x808080);
  std::vector<Micros> starts, ends;
  std::vector<Int16> indices;
  h.program->on_timer = [&](Micros t) {
    starts.push_back(t);
    indices.push_back(h.form->picture_index);
  };
  h.program->after_timer = [&](Micros t) { ends.push_back(t); };
  ASSERT_EQ(h.Run(20'000'000), std::nullopt);

  ASSERT_GE(starts.size(), 5u);
  EXPECT_EQ(starts[0], 10'000);  // the first cycle 10 ms after start-up
  for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], Int16(i % 3 + 1));
  // Each picture stands still for display_interval_ms between the end of its
  // entry and the start of the next cycle.
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) EXPECT_EQ(starts[i + 1] - ends[i], 3'000'000);
  // The first cycle only enters: 35 frames of the default slide, about 0.58 s.
  EXPECT_NEAR((ends[0] - starts[0]) / 1e6, 35 / 60.0, 1 / 60.0);
  // Later cycles exit (35 frames) and enter (35 frames) back to back.
  EXPECT_NEAR((ends[1] - starts[1]) / 1e6, 70 / 60.0, 1 / 60.0);
}

// The DelayWaits of a wipe wait as long as the animation delay of the
// settings says: the first entry of vertical blinds, 21 passes of 32 draws of
// 0.5 ms, each pass animation_delay x 0.1 us more.
TEST(SlideCycle, WipesWaitTheAnimationDelayOfTheSettings) {
  const struct {
    Int16 delay;
    Micros entry_us;
  } cases[] = {{2000, 340'200}, {10000, 357'000}, {20000, 378'000}};
  for (const auto& c : cases) {
    ShowHarness h;
    h.WriteSettings(3000, "D:\\", 7, c.delay);
    h.Picture("a.bmp", 640, 480, 0x808080);
    Micros start = 0, end = 0;
    h.program->on_timer = [&](Micros t) { start = t; };
    h.program->after_timer = [&](Micros t) { end = t; };
    ASSERT_EQ(h.Run(10'000), std::nullopt);
    EXPECT_EQ(end - start, c.entry_us) << c.delay;
  }
}

// The show ends at once, not after the cycle: nothing more of it could be seen.
TEST(SlideCycle, InputDuringACycleEndsTheShowThere) {
  ShowHarness h;
  h.WriteSettings(3000, "D:\\", 1, 10000);
  h.Picture("a.bmp", 640, 480, 0x808080);
  Micros cycle_end = 0;
  h.program->after_timer = [&](Micros t) { cycle_end = t; };
  h.program->Schedule(headless::Input::KeyUp, 100'000);  // during the first entry
  EXPECT_EQ(h.Run(20'000'000), kExitNormal);
  EXPECT_EQ(cycle_end, 100'000);
  EXPECT_EQ(h.program->clock.Now(), 100'000);
  // The picture, entering from the right, had not reached its place.
  EXPECT_NE(h.stage().canvas.Pixel(192, 144), 0xFF808080u);
}

TEST(SlideCycle, VanishedPictureIsReportedBeforeTheExit) {
  ShowHarness h;
  h.WriteSettings(1000, "D:\\Photos\\", 1, 10000);
  h.Picture("Photos/a.bmp", 640, 480, 0x804020);
  h.Picture("Photos/b.bmp", 640, 480, 0x204080);
  ASSERT_EQ(h.Run(10'000), std::nullopt);  // first cycle: a.bmp arrives
  const std::string second = h.form->picture_names[1];
  std::filesystem::remove(h.root.path() + "/d/Photos/" + second);
  EXPECT_EQ(h.program->RunUntil(*h.form, 10'000'000), kExitReportedProblem);
  ASSERT_EQ(h.program->messages.shown.size(), 1u);
  EXPECT_EQ(h.program->messages.shown[0].text,
            "L'image D:\\Photos\\" + second + "\n\rn'existe plus ou a été déplacée.");
  EXPECT_EQ(h.program->messages.shown[0].title, "Affichage");
  // The canvas keeps what it showed: the first picture, its exit not begun.
  const std::uint32_t first = h.form->picture_names[0] == "a.bmp" ? 0xFF804020u : 0xFF204080u;
  EXPECT_EQ(h.stage().canvas.Pixel(192, 144), first);
}

// Another program deletes the picture just after the show looked for it in the
// folder: on Windows a picture deleted while the decode ahead still reads it
// stays listed until that read ends, so this is what such a delete looks like
// there. The picture has vanished; its open failing is no run-time error.
class DeletingAfterTheLook final : public FileTree {
 public:
  void List(const std::string& host_folder,
            const std::function<bool(const FolderEntry&)>& visit) const override {
    RealHostSystem().tree.List(host_folder, visit);
    if (!victim.empty()) std::filesystem::remove(test::FsPath(std::exchange(victim, "")));
  }
  EntryKind KindOf(const std::string& host_path) const override {
    return RealHostSystem().tree.KindOf(host_path);
  }
  std::optional<std::string> RealPath(const std::string& host_path) const override {
    return RealHostSystem().tree.RealPath(host_path);
  }
  mutable std::string victim;  // deleted after the next listing
};

TEST(SlideCycle, PictureDeletedJustAfterTheLookHasVanished) {
  const DeletingAfterTheLook tree;
  ShowHarness h("/s", 1024, 768, {&tree, nullptr, nullptr, nullptr});
  h.WriteSettings(1000, "D:\\Photos\\", 1, 10000);
  h.Picture("Photos/a.bmp", 640, 480, 0x804020);
  h.Picture("Photos/b.bmp", 640, 480, 0x204080);
  ASSERT_EQ(h.Run(10'000), std::nullopt);  // first cycle: a.bmp arrives
  h.form->pictures.WaitForDecodeAhead();
  const std::string second = h.form->picture_names[1];
  tree.victim = h.root.path() + "/d/Photos/" + second;
  EXPECT_EQ(h.program->RunUntil(*h.form, 10'000'000), kExitReportedProblem);
  ASSERT_EQ(h.program->messages.shown.size(), 1u);
  EXPECT_EQ(h.program->messages.shown[0].text,
            "L'image D:\\Photos\\" + second + "\n\rn'existe plus ou a été déplacée.");
  EXPECT_EQ(h.program->messages.shown[0].title, "Affichage");
}

TEST(SlideCycle, PictureThatDoesNotDecodeIsARunTimeErrorNamingTheFile) {
  ShowHarness h;
  h.WriteSettings(1000, "D:\\", 1, 10000);
  h.root.Write("d/broken.jpg", "this is not a picture");
  EXPECT_EQ(h.Run(10'000'000), kExitRuntimeError);
  ASSERT_EQ(h.program->messages.shown.size(), 1u);
  EXPECT_NE(h.program->messages.shown[0].text.find("D:\\broken.jpg"), std::string::npos);
}

// The random number r in [0, 1) picks type floor(n x r + 1) of the table's n types.
TEST(SlideCycle, RandomChoiceCoversEveryType) {
  constexpr Int16 n = kTransitionTypeCount;
  const struct {
    float r;
    Int16 type;
  } cases[] = {{0.0f, 1},
               {1.0f / n - 1e-6f, 1},
               {1.0f / n, 2},
               {0.5f, TransitionNumber(n / 2)},
               {(n - 1.0f) / n, TransitionNumber(n - 1)},
               {0.99999994f, TransitionNumber(n - 1)}};
  for (const auto& c : cases) {
    ShowHarness h;
    h.WriteSettings(1000, "D:\\", kRandomTransition, 20000);
    h.Picture("a.bmp", 2, 2, 0x123456);
    h.program->random.values = {c.r};
    ASSERT_EQ(h.Run(10'000), std::nullopt);
    EXPECT_EQ(h.form->current_transition, c.type) << c.r;
  }
}

TEST(SlideCycle, TransitionChoiceFromTheSetting) {
  const struct {
    Int16 setting;
    Int16 after_first, after_second;
  } cases[] = {{5, 5, 5},
               {0, 0, 0},
               {-1, 0, 0},
               {kLastTransitionSetting + 1, kLastTransitionSetting + 1, kLastTransitionSetting + 1},
               {TransitionNumber(kTransitionTypeCount - 1), TransitionNumber(kTransitionTypeCount - 1),
                TransitionNumber(kTransitionTypeCount - 1)}};
  for (const auto& c : cases) {
    ShowHarness h;
    h.WriteSettings(1000, "D:\\", c.setting, 10000);
    h.Picture("a.bmp", 64, 48, 0x123456);
    std::vector<Int16> at_start;
    h.program->on_timer = [&](Micros) { at_start.push_back(h.form->current_transition); };
    ASSERT_EQ(h.Run(10'000), std::nullopt);
    EXPECT_EQ(h.form->current_transition, c.after_first) << c.setting;
    ASSERT_EQ(h.program->RunUntil(*h.form, 20'000'000), std::nullopt);
    EXPECT_EQ(h.form->current_transition, c.after_second) << c.setting;
    EXPECT_EQ(at_start.front(), 0);  // no picture on screen: no exit in the first cycle
  }
}

// With no transition the picture is loaded, placed and handed over, but no
// step draws it: the screen stays near-black.
TEST(SlideCycle, NoTransitionDrawsNothingButHandsThePictureOver) {
  ShowHarness h;
  h.WriteSettings(1000, "D:\\", 0, 10000);
  h.Picture("a.bmp", 640, 480, 0xFFFFFF);
  ASSERT_EQ(h.Run(5'000'000), std::nullopt);
  for (int y = 0; y < 768; y += 50)
    for (int x = 0; x < 1024; x += 50) ASSERT_EQ(h.stage().canvas.Pixel(x, y), kBackgroundColour);
  ASSERT_TRUE(h.stage().on_screen.Picture());
  EXPECT_EQ(h.stage().on_screen.Picture(), h.stage().incoming.Picture());
  EXPECT_EQ(h.stage().on_screen.Left(), 15360.0f);
  EXPECT_EQ(h.stage().on_screen.Top(), 11520.0f);
}

TEST(SlideCycle, EntryLeavesThePictureAtItsPlaceAndBlanksRightOfIt) {
  ShowHarness h;
  h.WriteSettings(1000, "D:\\", 1, 10000);
  h.Picture("a.bmp", 640, 480, 0x20A040);
  ASSERT_EQ(h.Run(10'000), std::nullopt);
  const Canvas& c = h.stage().canvas;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const bool inside = x >= 192 && x < 832 && y >= 144 && y < 624;
      ASSERT_EQ(c.Pixel(x, y), inside ? 0xFF20A040u : kBackgroundColour) << x << "," << y;
    }
}

}  // namespace
}  // namespace lumivel
