// Bounded reads of FIFOs and devices, atomic writes through links and permission bits: Linux's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/real_system.h"
#include "tests/support/file_fixture.h"
#include "tests/support/text_file_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;
using test::TextFileTest;

TEST_F(TextFileTest, ReadsAtMostTheBound) {
  const std::string big(10 * 1024 * 1024, 'z');
  // The four bytes in front show that the read starts at the head of the file: "head" and one z
  // make the first five bytes, and the other 65531 are z as well.
  const std::string path = temp_.Write("big", "head" + big);
  const std::string bytes = ReadFileBytes(RealHostSystem().reader, path, 65536, "C:\\big");
  EXPECT_EQ(bytes.size(), 65536u);
  EXPECT_EQ(bytes.substr(0, 5), "headz");

  EXPECT_EQ(ReadFileBytes(RealHostSystem().reader, temp_.Write("small", "abc"), 65536, "C:\\small"),
            "abc");
  EXPECT_EQ(ReadFileBytes(RealHostSystem().reader, temp_.Write("empty", ""), 65536, "C:\\empty"),
            "");
  // A file with no end.
  EXPECT_EQ(ReadFileBytes(RealHostSystem().reader, "/dev/zero", 1 << 20, "C:\\zero"),
            std::string(1 << 20, '\0'));
  // A pipe nobody writes into does not hang.
  ASSERT_EQ(mkfifo(temp_.File("pipe").c_str(), 0600), 0);
  // A plain blocking open of a FIFO for reading waits until a writer comes, so the reader must get
  // past that and report no bytes.
  EXPECT_EQ(ReadFileBytes(RealHostSystem().reader, temp_.File("pipe"), 100, "C:\\pipe"), "");
}

TEST_F(TextFileTest, WritesEncodedLinesAndReplacesTheFile) {
  // The old text is longer than the new one, so a write in place that did not truncate would leave
  // a visible tail.
  const std::string path = temp_.Write("Lumivel.par", "old contents, longer than the new ones");
  // The mode set here must turn up again on the file that takes this one's place.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  WriteTextFileAtomically(RealHostSystem().replacer, path,
                          {" 5000 ", "C:\\Données\\", "", "D:\\日本\\"}, "C:\\x\\Lumivel.par");
  // The encoding is chosen line by line: é goes out as the single byte E9, while the Japanese line
  // stays UTF-8. Each line ends in CR LF, the empty one too. The literal is cut after \xE9 because
  // the next letter, e, would be read as another hex digit.
  EXPECT_EQ(test::ReadAll(path),
            " 5000 \r\nC:\\Donn\xE9"
            "es\\\r\n\r\nD:\\日本\\\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Lumivel.par"});

  // No lines give a file of zero bytes, without a lone CR LF, and the file need not exist
  // beforehand.
  WriteTextFileAtomically(RealHostSystem().replacer, temp_.File("new.par"), {}, "C:\\x\\new.par");
  EXPECT_EQ(test::ReadAll(temp_.File("new.par")), "");
}

TEST_F(TextFileTest, DoesNotWriteThroughALink) {
  const std::string target = temp_.Write("target", "keep");
  fs::create_symlink(target, temp_.File("Lumivel.par"));
  // The link itself is replaced by a regular file; following it would have overwritten "keep".
  WriteTextFileAtomically(RealHostSystem().replacer, temp_.File("Lumivel.par"), {"1"},
                          "C:\\x\\Lumivel.par");
  EXPECT_EQ(test::ReadAll(target), "keep");
  EXPECT_FALSE(fs::is_symlink(temp_.File("Lumivel.par")));
  EXPECT_EQ(test::ReadAll(temp_.File("Lumivel.par")), "1\r\n");
}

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
         // The file has to be written before the chmod, since a folder of mode 0555 takes no new
         // entries.
         const std::string dir = t.MakeDir("ro");
         t.Write("ro/Lumivel.par", "earlier\r\n");
         chmod(dir.c_str(), 0555);
         return dir + "/Lumivel.par";
       }},
      {"the file is read-only", true,
       [](const test::TempDir& t) {
         const std::string path = t.Write("Lumivel.par", "earlier\r\n");
         // Renaming over a file needs write permission on its folder only, so mode 0444 alone
         // would not stop a replacement. The write must be refused all the same.
         chmod(path.c_str(), 0444);
         return path;
       }},
  };
  for (const WriteFailure& f : failures) {
    if (f.needs_non_root && geteuid() == 0) continue;  // permission bits do not stop root
    test::TempDir temp;
    const std::string path = f.prepare(temp);
    // False for the first two cases, where there is a folder or nothing at the path and so no
    // contents to compare.
    const bool had_file = fs::is_regular_file(path);
    const std::string earlier = had_file ? test::ReadAll(path) : "";
    const std::string folder = fs::path(path).parent_path().string();
    std::vector<std::string> before;
    // Iterating over a missing folder would throw; with this test both listings simply stay empty.
    if (fs::is_directory(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) before.push_back(e.path().string());
    }
    try {
      WriteTextFileAtomically(RealHostSystem().replacer, path, {" 1000 "}, "C:\\x\\Lumivel.par");
      // A non-fatal failure, so the remaining cases still run.
      ADD_FAILURE() << f.name << ": no error";
    } catch (const RuntimeError& e) {
      // The message carries the name given as the last argument, not the host path that was
      // written to.
      EXPECT_STREQ(e.what(), "Impossible d'écrire le fichier C:\\x\\Lumivel.par") << f.name;
    }
    if (had_file) {
      EXPECT_EQ(test::ReadAll(path), earlier) << f.name;
    }
    std::vector<std::string> after;
    if (fs::is_directory(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) after.push_back(e.path().string());
    }
    EXPECT_EQ(after, before) << f.name;
  }
}

}  // namespace
}  // namespace lumivel
