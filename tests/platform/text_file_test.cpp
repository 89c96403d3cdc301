// Text lines between UTF-8 and Windows-1252, bounded reads and atomic writes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/posix/posix_system.h"
#include "platform/utf8.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;

// Exercises the text-line codec, the bounded reader and the atomic writer against real bytes on a
// real file system. The codec tests run tables and ranges of characters through decoding and
// encoding, while the file tests work in a temporary folder that the fixture makes anew for each
// test. Calls that read or write take both a host path and a Windows-style name; errors must quote
// the second. After a write the tests look at the bytes and, where a temporary file could linger,
// at the folder's entries.
struct LineCase {
  const char* name;
  std::string bytes;  // on disk
  std::string text;   // in memory
};

// Lines that both decode to their text and are written back as the same bytes.
const std::vector<LineCase>& TwoWayLines() {
  // A literal is split after \xE9 where the next letter is a hex digit: in "\xE9es" the escape
  // would swallow the e. In the last case, "Ã©" as Windows-1252 would be C3 A9, which decodes as
  // "é", so the encoder has to keep UTF-8.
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
  // C3 opens a two-byte UTF-8 sequence, but 28 cannot continue it, so the line is read as
  // Windows-1252: C3 is "Ã" and 28 is "(".
  EXPECT_EQ(DecodeTextLine("\xC3\x28"), "Ã(");
  EXPECT_EQ(DecodeTextLine("\xED\xA0\x80"), "í\u00A0€");  // an encoded surrogate is no UTF-8
  EXPECT_EQ(DecodeTextLine(""), "");
}

TEST(TextLineTest, EveryPairOfHighCharactersComesBack) {
  for (int a = 0x80; a <= 0xFF; ++a) {
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string bytes = {'x', static_cast<char>(a), static_cast<char>(b)};
      // Each byte is decoded alone, since a lone high byte is never valid UTF-8 and so gives its
      // Windows-1252 character. Decoded together, C3 A9 would give "é" instead of the pair "Ã©"
      // wanted here.
      const std::string text = DecodeTextLine(std::string(1, static_cast<char>(a))) +
                               DecodeTextLine(std::string(1, static_cast<char>(b)));
      ASSERT_EQ(DecodeTextLine(EncodeTextLine("x" + text)), "x" + text) << a << " " << b;
    }
  }
  // Covers UTF-8 sequences of one, two and three bytes (three from 0x800 on), with and without a
  // place in Windows-1252.
  for (char32_t c = 1; c < 0x3000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text = "a";
    utf8::Append(text, c);
    ASSERT_EQ(DecodeTextLine(EncodeTextLine(text)), text) << static_cast<unsigned>(c);
  }
}

class TextFileTest : public ::testing::Test {
 protected:
  // The names of the folder's entries, to see that no temporary file is left.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp_.path()))
      names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  test::TempDir temp_;
};

TEST_F(TextFileTest, ReadsAtMostTheBound) {
  const std::string big(10 * 1024 * 1024, 'z');
  const std::string path = temp_.Write("big", "head" + big);
  const std::string bytes = ReadFileBytes(posix::System().reader, path, 65536, "C:\\big");
  EXPECT_EQ(bytes.size(), 65536u);
  // The fifth byte is the first z, which shows that the read starts at the head of the file.
  EXPECT_EQ(bytes.substr(0, 5), "headz");

  EXPECT_EQ(ReadFileBytes(posix::System().reader, temp_.Write("small", "abc"), 65536, "C:\\small"),
            "abc");
  EXPECT_EQ(ReadFileBytes(posix::System().reader, temp_.Write("empty", ""), 65536, "C:\\empty"),
            "");
  // A file with no end.
  EXPECT_EQ(ReadFileBytes(posix::System().reader, "/dev/zero", 1 << 20, "C:\\zero"),
            std::string(1 << 20, '\0'));
  // A pipe nobody writes into does not hang.
  ASSERT_EQ(mkfifo(temp_.File("pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadFileBytes(posix::System().reader, temp_.File("pipe"), 100, "C:\\pipe"), "");
}

TEST_F(TextFileTest, ReadErrorsNameTheFile) {
  temp_.MakeDir("folder");
  // Linux lets a folder be opened for reading and fails only at the read, so a successful open
  // must not count as success.
  for (const std::string& path : {temp_.File("missing"), temp_.File("folder")}) {
    try {
      ReadFileBytes(posix::System().reader, path, 100, "C:\\x\\Lumivel.par");
      FAIL() << path;
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Impossible de lire le fichier C:\\x\\Lumivel.par");
    }
  }
}

TEST_F(TextFileTest, WritesEncodedLinesAndReplacesTheFile) {
  // The old contents are longer so that overwriting in place without truncating would leave a tail
  // behind.
  const std::string path = temp_.Write("Lumivel.par", "old contents, longer than the new ones");
  // The replacement has to take over this mode, which is checked below.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  WriteTextFileAtomically(posix::System().replacer, path,
                          {" 5000 ", "C:\\Données\\", "", "D:\\日本\\"}, "C:\\x\\Lumivel.par");
  // The encoding is chosen line by line: "Données" goes out in Windows-1252 and "日本" in UTF-8
  // within one file. Spaces are kept, and every line, the empty one too, ends in CR LF.
  EXPECT_EQ(test::ReadAll(path),
            " 5000 \r\nC:\\Donn\xE9"
            "es\\\r\n\r\nD:\\日本\\\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Lumivel.par"});

  // No lines give an empty file, without a stray line end.
  WriteTextFileAtomically(posix::System().replacer, temp_.File("new.par"), {}, "C:\\x\\new.par");
  EXPECT_EQ(test::ReadAll(temp_.File("new.par")), "");
}

TEST_F(TextFileTest, DoesNotWriteThroughALink) {
  const std::string target = temp_.Write("target", "keep");
  fs::create_symlink(target, temp_.File("Lumivel.par"));
  WriteTextFileAtomically(posix::System().replacer, temp_.File("Lumivel.par"), {"1"},
                          "C:\\x\\Lumivel.par");
  // The link itself is replaced by a regular file; opening it for writing would have changed its
  // target.
  EXPECT_EQ(test::ReadAll(target), "keep");
  EXPECT_FALSE(fs::is_symlink(temp_.File("Lumivel.par")));
  EXPECT_EQ(test::ReadAll(temp_.File("Lumivel.par")), "1\r\n");
}

// The prepare member is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct WriteFailure {
  const char* name;
  bool needs_non_root;
  // Prepares the folder; returns the host path to write.
  std::string (*prepare)(const test::TempDir&);
};

TEST_F(TextFileTest, FailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
  const WriteFailure failures[] = {
      {"the path is a folder", false,
       [](const test::TempDir& t) { return t.MakeDir("Lumivel.par"); }},
      {"the folder is missing", false,
       [](const test::TempDir& t) { return t.File("missing/Lumivel.par"); }},
      {"the folder is read-only", true,
       [](const test::TempDir& t) {
         const std::string dir = t.MakeDir("ro");
         t.Write("ro/Lumivel.par", "earlier\r\n");
         // The earlier file is written first, because mode 0555 then forbids new entries in the
         // folder.
         chmod(dir.c_str(), 0555);
         return dir + "/Lumivel.par";
       }},
      {"the file is read-only", true,
       [](const test::TempDir& t) {
         const std::string path = t.Write("Lumivel.par", "earlier\r\n");
         // A rename needs write permission on the folder only, so 0444 on the file would not stop
         // one by itself.
         chmod(path.c_str(), 0444);
         return path;
       }},
  };
  for (const WriteFailure& f : failures) {
    if (f.needs_non_root && geteuid() == 0) continue;  // permission bits do not stop root
    // A folder per case, since Lumivel.par is a folder in one case and a file in another.
    test::TempDir temp;
    const std::string path = f.prepare(temp);
    const bool had_file = fs::is_regular_file(path);
    const std::string earlier = had_file ? test::ReadAll(path) : "";
    const std::string folder = fs::path(path).parent_path().string();
    std::vector<std::string> before;
    // Iterating over a missing folder would throw, so its list stays empty.
    if (fs::is_directory(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) before.push_back(e.path().string());
    }
    try {
      WriteTextFileAtomically(posix::System().replacer, path, {" 1000 "}, "C:\\x\\Lumivel.par");
      // Unlike FAIL, this does not return, so the checks below still run for this case.
      ADD_FAILURE() << f.name << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Impossible d'écrire le fichier C:\\x\\Lumivel.par") << f.name;
    }
    if (had_file) {
      EXPECT_EQ(test::ReadAll(path), earlier) << f.name;
    }
    std::vector<std::string> after;
    if (fs::is_directory(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) after.push_back(e.path().string());
    }
    // The lists are compared unsorted, which works because each prepared folder holds at most one
    // entry.
    EXPECT_EQ(after, before) << f.name;
  }
}

}  // namespace
}  // namespace lumivel
