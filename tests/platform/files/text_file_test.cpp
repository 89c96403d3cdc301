// Text lines between UTF-8 and Windows-1252, and the errors of reading a text file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/real_system.h"
#include "platform/base/utf8.h"
#include "tests/support/file_fixture.h"
#include "tests/support/text_file_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;

struct LineCase {
  const char* name;
  std::string bytes;  // on disk
  std::string text;   // in memory
};

// Lines that both decode to their text and are written back as the same bytes.
const std::vector<LineCase>& TwoWayLines() {
  // A line goes out as Windows-1252 only if all its characters fit and the bytes would not read
  // back as UTF-8. In the last case Ã© would become C3 A9, which is UTF-8 for é, so the line is
  // kept as C3 83 C2 A9.
  static const std::vector<LineCase> cases = {
      {"ASCII", "D:\\Photos\\", "D:\\Photos\\"},
      {"accents in Windows-1252",
       "C:\\Donn\xE9"
       "es\\\xC9t\xE9\\",
       "C:\\Données\\Été\\"},
      {"the 0x80 block", "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ"},
      {"the 0x90 block", "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F",
       "‘’“”•–—˜™š›œžŸ"},
      {"bytes Windows-1252 leaves unused", "a\x81\x8D\x8F\x90\x9D",
       "a\u0081\u008D\u008F\u0090\u009D"},
      {"no room in Windows-1252: kept UTF-8", "D:\\日本\\", "D:\\日本\\"},
      {"mixed, one character beyond: all UTF-8", "D:\\été\xE2\x86\x92\\", "D:\\été→\\"},
      {"Windows-1252 bytes that would read as UTF-8: kept UTF-8", "C:\\\xC3\x83\xC2\xA9\\",
       "C:\\Ã©\\"},
  };
  return cases;
}

TEST(TextLineTest, DecodesAndEncodes) {
  for (const LineCase& c : TwoWayLines()) {
    EXPECT_EQ(DecodeTextLine(c.bytes), c.text) << c.name;
    EXPECT_EQ(EncodeTextLine(c.text), c.bytes) << c.name;
  }
  // The same folder written by a UTF-8 editor reads the same.
  EXPECT_EQ(DecodeTextLine("C:\\Données\\"), "C:\\Données\\");
  // C3 must be followed by a byte from 80 to BF. 28 is none, so the line falls back to
  // Windows-1252, one character per byte.
  EXPECT_EQ(DecodeTextLine("\xC3\x28"), "Ã(");
  EXPECT_EQ(DecodeTextLine("\xED\xA0\x80"), "í\u00A0€");  // an encoded surrogate is no UTF-8
  EXPECT_EQ(DecodeTextLine(""), "");
}

TEST(TextLineTest, EveryPairOfHighCharactersComesBack) {
  for (int a = 0x80; a <= 0xFF; ++a) {
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string bytes = {'x', static_cast<char>(a), static_cast<char>(b)};
      // Each byte is decoded by itself because a lone high byte is never valid UTF-8 and so gives
      // its Windows-1252 character. Decoded together, C3 and A9 would merge into é.
      const std::string text = DecodeTextLine(std::string(1, static_cast<char>(a))) +
                               DecodeTextLine(std::string(1, static_cast<char>(b)));
      // Only the text has to survive, not the bytes: for pairs such as C3 A9 the encoder must
      // switch to UTF-8 to get the same two characters back.
      ASSERT_EQ(DecodeTextLine(EncodeTextLine("x" + text)), "x" + text) << a << " " << b;
    }
  }
  // This range covers UTF-8 sequences of one, two and three bytes. Surrogates are left out since
  // UTF-8 has no valid form for them.
  for (char32_t c = 1; c < 0x3000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text = "a";
    utf8::Append(text, c);
    ASSERT_EQ(DecodeTextLine(EncodeTextLine(text)), text) << static_cast<unsigned>(c);
  }
}

using test::TextFileTest;

TEST_F(TextFileTest, ReadErrorsNameTheFile) {
  temp_.MakeDir("folder");
  // A missing file and a folder must give the same message, built from the name passed in and not
  // from the host path.
  for (const std::string& path : {temp_.File("missing"), temp_.File("folder")}) {
    try {
      ReadFileBytes(RealHostSystem().reader, path, 100, "C:\\x\\Lumivel.par");
      FAIL() << path;
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Impossible de lire le fichier C:\\x\\Lumivel.par");
    }
  }
}

}  // namespace
}  // namespace lumivel
