/*
 * Checks the font by drawing short texts in one ink colour and comparing the dots, so the tests
 * rest on how glyphs relate to each other and not on stored pictures. Drawn makes an image that
 * fits its text, and Dots counts the ink in it. The measuring functions and the drawing are tested
 * together, since the image's size comes from the first and its dots from the second.
 */
#include "tools/bitmap_font.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lumivel::tools {
namespace {

constexpr std::uint32_t kInk = 0xFFFFFFFFu;

// The dots of one text drawn at (1, 1) on a black image just big enough.
test::RgbImage Drawn(const std::string& text, int scale = 1) {
  // Two more each way leaves a border of one dot around the text.
  test::RgbImage image(TextWidth(text, scale) + 2, TextHeight(scale) + 2);
  DrawText(image, 1, 1, text, scale, kInk);
  return image;
}

int Dots(const test::RgbImage& image) {
  int dots = 0;
  for (std::uint32_t p : image.pixels) dots += p == kInk;
  return dots;
}

// Every character the sheet writes: the digits, the letters of the names and
// of "sortie" and "entrée".
const std::vector<std::string> kCharacters = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "B", "D", "G", "H", "R", "S", "a", "b", "c",
    "d", "e", "f", "g", "h", "i", "l", "m", "n", "o", "r", "s", "t", "u", "v", "z", "à", "é"};

TEST(BitmapFont, EveryCharacterHasAGlyphOfItsOwn) {
  // Compares each pair once, with the characters before it: 37 characters make 666 pairs.
  for (std::size_t i = 0; i < kCharacters.size(); ++i) {
    const test::RgbImage a = Drawn(kCharacters[i]);
    EXPECT_GT(Dots(a), 0) << kCharacters[i];
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(a.pixels, Drawn(kCharacters[j]).pixels) << kCharacters[i] << " " << kCharacters[j];
  }
}

TEST(BitmapFont, AccentsSitAboveTheLetter) {
  const test::RgbImage plain = Drawn("a"), accented = Drawn("à");
  int above = 0;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      if (plain.Pixel(x, y) == kInk) {
        EXPECT_EQ(accented.Pixel(x, y), kInk) << x << "," << y;
      }
      if (accented.Pixel(x, y) == kInk && plain.Pixel(x, y) != kInk) {
        ++above;
        // Row 0 is the border, so the accent has the glyph's top two rows, 1 and 2.
        EXPECT_LE(y, 2) << "the accent is over the letter, not in it";
      }
    }
  // Without this, an accented letter drawn just like the plain one would pass.
  EXPECT_GT(above, 0);
}

TEST(BitmapFont, TextRunsLeftToRightAndScales) {
  EXPECT_EQ(TextWidth("", 1), 0);
  EXPECT_EQ(TextWidth("a", 1), kGlyphWidth);
  // No gap follows the last glyph, so two glyphs take one advance and one width.
  EXPECT_EQ(TextWidth("ab", 1), kGlyphAdvance + kGlyphWidth);
  EXPECT_EQ(TextWidth("àé", 3), 3 * (kGlyphAdvance + kGlyphWidth));  // two bytes each, one glyph
  EXPECT_EQ(TextHeight(2), 2 * kGlyphHeight);
  // At scale 2 each dot becomes a square of 2 by 2, hence four times the ink.
  EXPECT_EQ(Dots(Drawn("Rideau", 2)), 4 * Dots(Drawn("Rideau", 1)));

  // "ba" is "b" then "a" one advance further on.
  const test::RgbImage b = Drawn("b"), a = Drawn("a"), ba = Drawn("ba");
  for (int y = 0; y < ba.height; ++y)
    for (int x = 0; x < ba.width; ++x) {
      // "b" and "a" have narrower images than "ba", so x is checked before Pixel is asked. The
      // comparison below also demands that the gap between the letters stays blank.
      const bool in_b = x < b.width && b.Pixel(x, y) == kInk;
      const int ax = x - kGlyphAdvance;
      const bool in_a = ax >= 0 && ax < a.width && a.Pixel(ax, y) == kInk;
      EXPECT_EQ(ba.Pixel(x, y) == kInk, in_b || in_a) << x << "," << y;
    }
}

TEST(BitmapFont, DrawingIsClippedToTheImage) {
  test::RgbImage image(4, 4);
  DrawText(image, -3, -5, "Gauche", 2, kInk);  // runs off every edge
  // Only the 2 by 2 corner of the image is left for this letter.
  DrawText(image, 2, 2, "H", 1, kInk);
  EXPECT_GT(Dots(image), 0);
  EXPECT_EQ(image.pixels.size(), 16u);
}

TEST(BitmapFont, CharactersWithoutAGlyphAreRefused) {
  EXPECT_FALSE(HasGlyph(U'Q'));
  EXPECT_TRUE(HasGlyph(U'é'));
  test::RgbImage image(100, 10);
  // One character without a glyph is enough, though the font has the other three.
  EXPECT_THROW(TextWidth("Quai", 1), std::invalid_argument);
  EXPECT_THROW(DrawText(image, 0, 0, "ô", 1, kInk), std::invalid_argument);
  // 0xC3 opens a two-byte UTF-8 character, and the second byte is not there.
  EXPECT_THROW(TextWidth("\xC3", 1), std::invalid_argument);  // half a character
}

}  // namespace
}  // namespace lumivel::tools
