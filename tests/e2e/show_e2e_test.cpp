#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>

#include "tests/e2e/hack_fixture.h"
#include "tests/e2e/x_session_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::e2e {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// The .bmp names of a folder in the order the folder lists them, which is the
// order the show takes them in.
std::vector<std::string> ListedBitmaps(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".bmp") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

TEST(ShowOnX, PicturesCycleInOrderAndSettleExactlyAtTheirPlace) {
  Program program;
  const std::map<std::string, std::uint32_t> colours = {
      {"rouge.bmp", 0xFFC02020u}, {"vert.bmp", 0xFF20C020u}, {"bleu.bmp", 0xFF2020C0u}};
  for (const auto& [name, rgb] : colours) {
    std::filesystem::path p = program.PictureFolder() + "/" + name;
    FILE* f = fopen(p.c_str(), "wb");
    const std::string bytes = test::BmpBytes(320, 240, rgb & 0xFFFFFF);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  const std::vector<std::string> order = ListedBitmaps(program.PictureFolder());
  ASSERT_EQ(order.size(), 3u);
  program.WriteSettings(1000, Program::WindowsPath(program.PictureFolder()) + "\\", 1, 2000);
  program.Start({"/s"});
  ASSERT_TRUE(WaitForWindow("^Lumivel - diaporama$", 10).has_value());

  // Settled screens, one entry per picture shown.
  const Box place{352, 264, 320, 240};
  std::vector<std::string> seen;
  for (int i = 0; i < 200 && seen.size() < 4; ++i) {
    const Shot shot = Screenshot();
    for (const auto& [name, rgb] : colours) {
      if (Mismatches(shot, place, rgb) == 0 && (seen.empty() || seen.back() != name)) {
        seen.push_back(name);
      }
    }
    Sleep(0.05);
  }
  ASSERT_EQ(seen.size(), 4u) << "the pictures did not all settle at their place";
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], order[i % 3]);
  Key("space");
  EXPECT_EQ(program.Wait(10), 0);
}

TEST(ShowOnX, ClosingCurtainErasesToBlackAboveTheClosingLine) {
  Program program;
  // The .jpg comes first in the list: the large picture, then the small one.
  test::WriteFileBytes(program.PictureFolder() + "/grande.jpg",
                       test::JpegBytes(test::RgbImage(800, 600, 0xFFC8B428u), {.quality = 90}));
  const std::string small = test::BmpBytes(200, 150, 0x3060F0);
  FILE* f = fopen((program.PictureFolder() + "/petite.bmp").c_str(), "wb");
  fwrite(small.data(), 1, small.size(), f);
  fclose(f);
  program.WriteSettings(3000, Program::WindowsPath(program.PictureFolder()) + "\\", 9, 10000);
  program.Start({});
  ASSERT_TRUE(WaitForWindow("^Lumivel - diaporama$", 10).has_value());

  // Wait until the small picture has arrived after the large one left.
  const Box small_place{412, 309, 200, 150};
  Shot shot;
  bool arrived = false;
  for (int i = 0; i < 200 && !arrived; ++i) {
    Sleep(0.05);
    shot = Screenshot();
    arrived = shot.Pixel(512, 384) == 0xFF3060F0u && shot.Pixel(150, 100) == kBlack;
  }
  ASSERT_TRUE(arrived);
  Sleep(0.3);  // the entry paints its last rows
  shot = Screenshot();
  // The closing line lies 10 pixels above the screen's middle: row 374.
  const Box large_place{112, 84, 800, 600};
  long wrong = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      if (small_place.Contains(x, y)) {
        wrong += shot.Pixel(x, y) != 0xFF3060F0u;
        continue;
      }
      const bool blank_right_of_new = x >= 612 && y >= 309;  // the cycle's closing blank
      const bool erased = large_place.Contains(x, y) && y < 374 && !blank_right_of_new;
      wrong += shot.Pixel(x, y) != (erased ? kBlack : kShowBackground);
    }
  EXPECT_EQ(wrong, 0);
  Key("Escape");
  EXPECT_EQ(program.Wait(10), 0);
}

// How the show window's pixels reach the server.
struct Presenting {
  const char* what;
  std::vector<std::string> server_options;
  const char* no_shm;  // LUMIVEL_NO_SHM
};

class ShowWindowPresenting : public ::testing::TestWithParam<Presenting> {};

// Only the canvas paints the show window: what a window over it hid comes back
// from the canvas, every pixel of a picture where no two rows are alike, and
// the screen is the same whether the server shares memory with the program or not.
TEST_P(ShowWindowPresenting, WhatAWindowOverItHidComesBackExactly) {
  std::vector<std::string> command = {"Xvfb",      "-screen", "0",       "1024x768x24",
                                      "-nolisten", "tcp",     "-noreset"};
  command.insert(command.end(), GetParam().server_options.begin(), GetParam().server_options.end());
  const XServer server(command);
  Program program;
  test::RgbImage picture(640, 480);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.At(x, y) = test::Rgb(40 + x % 200, 40 + y % 180, 40 + (x + y) % 170);
  test::WriteFileBytes(program.PictureFolder() + "/motif.bmp", test::BmpBytes(picture));
  program.WriteSettings(10000, Program::WindowsPath(program.PictureFolder()) + "\\", 1, 2000);
  Launch launch = On(server.display());
  launch.environment = {std::string("LUMIVEL_NO_SHM=") + GetParam().no_shm};
  program.Start({"/s"}, launch);

  test::RgbImage expected(1024, 768, kShowBackground);
  expected.Paste(picture, 192, 144);
  const auto shows_it = [&] { return server.screen().Screenshot().pixels == expected.pixels; };
  bool settled = false;
  for (int i = 0; i < 200 && !settled; ++i, Sleep(0.05)) settled = shows_it();
  ASSERT_TRUE(settled) << "the picture did not settle at its place\n" << program.ErrorOutput();
  {
    TestWindow cover(server.display(), {100, 100, 600, 400}, true);
    Sleep(0.3);
    ASSERT_EQ(server.screen().Screenshot().Pixel(300, 300), 0xFFFFFFFFu) << "the cover is on top";
  }
  bool back = false;
  for (int i = 0; i < 40 && !back; ++i, Sleep(0.05)) back = shows_it();
  EXPECT_TRUE(back) << "the uncovered part was not painted again exactly";
  server.screen().Key("space");
  EXPECT_EQ(program.Wait(10), 0) << program.ErrorOutput();
}

const Presenting kPresentings[] = {
    {"SharedMemory", {}, ""},
    {"PutImageByChoice", {}, "1"},
    {"PutImageOnAServerWithoutSharedMemory", {"-extension", "MIT-SHM"}, ""},
};
INSTANTIATE_TEST_SUITE_P(Ways, ShowWindowPresenting, ::testing::ValuesIn(kPresentings),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace lumivel::e2e
