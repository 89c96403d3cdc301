// Pictures decoded in parts show exactly what they show decoded whole: for
// every transition type, pictures smaller than, as large as and larger than
// the screen in each direction, every presented frame of a show is the same
// with either decode; so too where the first picture's decode started from a
// guess of the screen that the display then belied.

#include "show/picture_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "tests/show/show_program_fixture.h"
#include "tests/support/picture_writer_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel::test {
namespace {

constexpr int kScreenW = 96;
constexpr int kScreenH = 64;

// The real decoder; `in_parts` false makes the decode ahead decode every
// picture whole, as before.
class ChoosingDecoder final : public PictureDecoder {
 public:
  ChoosingDecoder(PictureDecoder& real, bool in_parts) : real_(real), in_parts_(in_parts) {}
  PicturePtr Decode(const std::string& host_path, const std::string& shown_name) override {
    return real_.Decode(host_path, shown_name);
  }
  PicturePtr DecodeBytes(std::shared_ptr<const std::string> bytes, const std::string& shown_name,
                         const FirstParts& first) override {
    if (!in_parts_) return nullptr;
    PicturePtr picture = real_.DecodeBytes(std::move(bytes), shown_name, first);
    if (picture && !picture->Whole()) ++decoded_in_parts;
    if (picture && first && first_asked.empty())
      first_asked = first(picture->WidthPixels(), picture->HeightPixels());
    return picture;
  }
  int decoded_in_parts = 0;
  std::vector<PixelRect> first_asked;  // what the first decode ahead was asked for first

 private:
  PictureDecoder& real_;
  bool in_parts_;
};

RgbImage Busy(int w, int h, int seed) {
  RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.At(x, y) = Rgb((x * 5 + seed * 70) & 0xFF, (y * 7 + x * seed) & 0xFF, (x ^ y) & 0xFF);
  return image;
}

struct Shown {
  std::vector<std::uint64_t> frames;  // a hash of the canvas at each presentation
  int decoded_in_parts = 0;
  std::vector<PixelRect> first_asked;
  int served_ahead = 0;
  std::optional<int> exit_code;
};

// What the display tells of the screen before it opens, where it is not the screen.
struct Guess {
  const char* name;
  std::optional<PixelSize> size;
};

// Three pictures of one size, JPEG and BMP, each entering and leaving with
// `type`.
Shown RunShow(int type, int w, int h, bool in_parts, const Guess* guess = nullptr) {
  ShowHarness harness("/s", kScreenW, kScreenH);
  if (guess) harness.program->screen_guess = guess->size;
  harness.WriteSettings(1000, "D:\\Photos\\", type, 10000);
  harness.root.Write("d/Photos/a.jpg", JpegBytes(Busy(w, h, 1)));
  harness.root.Write("d/Photos/b.bmp", BmpBytes(Busy(w, h, 2)));
  harness.root.Write("d/Photos/c.jpg", JpegBytes(Busy(w, h, 3)));
  ChoosingDecoder decoder(*harness.program->decoder, in_parts);
  Platform platform = harness.program->platform();
  Platform choosing{platform.command_line, platform.screen, platform.clock,   platform.timer,
                    platform.messages,     platform.files,  platform.folders, platform.random,
                    platform.lock,         decoder,         platform.events};
  ShowWindow form(choosing);
  Shown shown;
  harness.program->screen.on_present = [&](const Canvas& canvas, const PixelRect&) {
    shown.frames.push_back(test::CanvasHash(canvas));
  };
  harness.program->StopAt(3'400'000);  // three cycles, the third's exit included
  shown.exit_code = RunProgram(choosing, form).exit_code;
  form.pictures.WaitForDecodeAhead();
  shown.decoded_in_parts = decoder.decoded_in_parts;
  shown.first_asked = decoder.first_asked;
  shown.served_ahead = form.pictures.served_ahead;
  return shown;
}

void ExpectSameFrames(const Shown& got, const Shown& want) {
  ASSERT_EQ(want.exit_code, std::nullopt);
  ASSERT_EQ(got.exit_code, std::nullopt);
  ASSERT_FALSE(want.frames.empty());
  ASSERT_EQ(got.frames.size(), want.frames.size());
  for (std::size_t i = 0; i < want.frames.size(); ++i)
    ASSERT_EQ(got.frames[i], want.frames[i]) << "frame " << i;
}

TEST(PictureParts, EveryFrameAsWithTheWholeDecode) {
  const int sides_w[] = {kScreenW - 37, kScreenW, 2 * kScreenW + 13};
  const int sides_h[] = {kScreenH - 21, kScreenH, 3 * kScreenH + 5};
  for (int type = 1; type <= kRandomTransition; ++type) {
    int decoded_in_parts = 0;
    for (const int w : sides_w) {
      for (const int h : sides_h) {
        SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(w) + " x " +
                     std::to_string(h));
        const Shown whole = RunShow(type, w, h, false);
        const Shown parts = RunShow(type, w, h, true);
        ExpectSameFrames(parts, whole);
        decoded_in_parts += parts.decoded_in_parts;
      }
    }
    // Some pictures of the table are decoded in parts, but where every entry
    // may draw a diagonal band through the whole picture: the entry of type 6
    // comes along it from the lower right corner, and so may any under the
    // random setting.
    if (type != 6 && type != kRandomTransition) {
      EXPECT_GT(decoded_in_parts, 0) << "type " << type;
    }
  }
}

// Smaller than the screen, larger, of other proportions, or none: with none,
// the first decode waits for the display.
const Guess kGuesses[] = {
    {"smaller", PixelSize{kScreenW / 2, kScreenH / 2}},
    {"larger", PixelSize{2 * kScreenW + 40, 2 * kScreenH + 30}},
    {"taller", PixelSize{kScreenH / 2, kScreenW + 20}},
    {"wider", PixelSize{3 * kScreenW, kScreenH / 3}},
    {"none", std::nullopt},
};

// The first picture's decode ahead, begun with the guess, is the one the
// first cycle shows: what its entry needs on the real screen and the guess
// left out is decoded then, from the bytes kept.
TEST(PictureParts, AWrongGuessOfTheScreenShowsEveryFrameAsTheWholeDecode) {
  const int sides[][2] = {{2 * kScreenW + 13, 3 * kScreenH + 5}, {kScreenW + 30, kScreenH - 10}};
  for (int type = 1; type <= kRandomTransition; ++type) {
    for (const auto& [w, h] : sides) {
      const Shown whole = RunShow(type, w, h, false);
      for (const Guess& guess : kGuesses) {
        SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(w) + " x " +
                     std::to_string(h) + ", guess " + guess.name);
        const Shown parts = RunShow(type, w, h, true, &guess);
        ExpectSameFrames(parts, whole);
        const PixelSize asked = guess.size.value_or(PixelSize{kScreenW, kScreenH});
        const ShowGeometry geometry{asked.width, asked.height, 10000};
        const auto reads = std::make_shared<ReadsCache>();
        EXPECT_EQ(parts.first_asked, PartsDecodedAhead(Int16(type), geometry, true, reads)(w, h));
        EXPECT_GT(parts.served_ahead, 0);
      }
    }
  }
}

}  // namespace
}  // namespace lumivel::test
