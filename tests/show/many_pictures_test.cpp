// A folder of 40,000 pictures: picture_count is 16-bit, so the list stops at
// 32,766 names and the show goes round those. Start-up is measured and printed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tests/show/show_program_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;
using test::ShowHarness;

constexpr int kJpegNames = 20000, kBitmapNames = 20000;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

TEST(ManyPictures, ListStopsAt32766NamesAndTheShowGoesRoundThem) {
  ShowHarness h("/s", 320, 240);
  h.WriteSettings(1000, "D:\\Photos\\", 1, 10000);
  // One small picture under 40,000 names (hard links: quick to make). The
  // content decides, so a bitmap named .jpg is a picture.
  h.Picture("one.bmp", 16, 12, 0x4080C0);
  const std::string one = h.root.path() + "/d/one.bmp";
  h.root.MakeDir("d/Photos");
  char name[64];
  for (int i = 0; i < kJpegNames + kBitmapNames; ++i) {
    std::snprintf(name, sizeof name, "/d/Photos/p%05d.%s", i, i < kJpegNames ? "jpg" : "bmp");
    fs::create_hard_link(test::FsPath(one), test::FsPath(h.root.path() + name));
  }

  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(h.Run(0), std::nullopt);  // Load and the window's first size
  const double load_ms = MillisecondsSince(start);

  ShowWindow& s = *h.form;
  ASSERT_EQ(s.picture_count, kMaxImages);
  ASSERT_EQ(s.picture_names.size(), std::size_t(kMaxImages));
  // Every .jpg name first, then .bmp names up to the cap, none twice.
  const std::set<std::string> distinct(s.picture_names.begin(), s.picture_names.end());
  EXPECT_EQ(distinct.size(), std::size_t(kMaxImages));
  for (int i = 0; i < kMaxImages; ++i) {
    const bool jpeg = s.picture_names[std::size_t(i)].ends_with(".jpg");
    ASSERT_EQ(jpeg, i < kJpegNames) << i << " " << s.picture_names[std::size_t(i)];
  }

  // The first cycle, then the last name of the list and the way back to the first.
  auto timed_cycle = [&](Micros until) {
    const auto t = std::chrono::steady_clock::now();
    EXPECT_EQ(h.program->RunUntil(*h.form, until), std::nullopt);
    return MillisecondsSince(t);
  };
  const double first_cycle_ms = timed_cycle(10'000);
  EXPECT_EQ(s.picture_index, 2);
  s.picture_index = kMaxImages;
  double worst_cycle_ms = first_cycle_ms;
  std::vector<Int16> indices;
  h.program->on_timer = [&](Micros) { indices.push_back(s.picture_index); };
  for (Micros until : {2'000'000, 3'000'000})
    worst_cycle_ms = std::max(worst_cycle_ms, timed_cycle(until));
  EXPECT_EQ(indices, (std::vector<Int16>{kMaxImages, 1}));
  EXPECT_EQ(h.stage().canvas.Pixel(160, 120), 0xFF4080C0u);
  EXPECT_TRUE(h.program->messages.shown.empty());

  std::printf("[ figures  ] 40000 files: Load %.1f ms, slowest of 3 cycles %.1f ms\n", load_ms,
              worst_cycle_ms);
  RecordProperty("load_ms", std::to_string(load_ms));
  RecordProperty("worst_cycle_ms", std::to_string(worst_cycle_ms));
}

}  // namespace
}  // namespace lumivel
