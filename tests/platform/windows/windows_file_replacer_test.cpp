// The atomic write on Windows: the file holds the old bytes or the new ones,
// never part of either, and a failure leaves it and its folder as they were.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"
#include "tests/support/windows_folder_fixture.h"

namespace lumivel::windows {
namespace {

using Names = std::vector<std::string>;
using test::WindowsTempFolder;

const FileReplacer& Replacer() { return System().replacer; }

// The seed is added to every byte, so patterns of equal index differ everywhere: 'a' and 'q' are
// 16 apart, and a single byte from the other version is enough to show a mixture.
std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

TEST(WindowsReplaceTest, NewAndEarlierFilesHoldExactlyTheBytesAndNothingIsLeftBeside) {
  // The shorter text over the longer one would show a tail left from the earlier file, and the 3
  // MB case a write that stops partway.
  const struct {
    const char* what;
    const char* earlier;  // nothing there when null
    std::string bytes;
  } cases[] = {
      {"a new file", nullptr, "new"},
      {"an empty new file", nullptr, ""},
      {"over a longer file", "a much longer earlier file", "short"},
      {"a file of 3 MB", "x", Pattern(3 << 20, 'a')},
  };
  for (const auto& c : cases) {
    WindowsTempFolder temp;
    if (c.earlier) temp.Write("Lumivel.par", c.earlier);
    ASSERT_TRUE(Replacer().Replace(temp.File("Lumivel.par"), c.bytes)) << c.what;
    EXPECT_EQ(test::ReadWholeFile(temp.File("Lumivel.par")), c.bytes) << c.what;
    // The folder must list the target alone, which also shows that no temporary file stayed
    // behind.
    EXPECT_EQ(temp.Names(), Names{"Lumivel.par"}) << c.what;
  }
}

// The replaced file's attributes go on: a file the user hid stays hidden, and
// the temporary file's own (none) do not come over.
TEST(WindowsReplaceTest, TheEarlierFilesAttributesStay) {
  WindowsTempFolder temp;
  const std::string path = temp.Write("Lumivel.par", "earlier");
  ASSERT_TRUE(test::SetAttributes(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(Replacer().Replace(path, "later"));
  EXPECT_EQ(test::ReadWholeFile(path), "later");
  // Tests the one bit, so other attributes the system may set on the file do not matter.
  EXPECT_TRUE(test::Attributes(path) & FILE_ATTRIBUTE_HIDDEN);

  ASSERT_TRUE(Replacer().Replace(temp.File("new.par"), "new"));
  EXPECT_FALSE(test::Attributes(temp.File("new.par")) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(WindowsReplaceTest, AFailureLeavesTheEarlierFileAndNoTemporary) {
  const struct {
    const char* what;
    // Sets the case up in the folder; the handle to close afterwards, if any.
    HANDLE (*prepare)(const WindowsTempFolder& temp);
  } cases[] = {
      {"read-only attribute",
       [](const WindowsTempFolder& temp) {
         // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
         // to return a handle.
         EXPECT_TRUE(test::SetAttributes(temp.File("Lumivel.par"), FILE_ATTRIBUTE_READONLY));
         return INVALID_HANDLE_VALUE;
       }},
      {"held by another program without sharing",
       [](const WindowsTempFolder& temp) {
         const HANDLE held = CreateFileW(Win32Path(temp.File("Lumivel.par")).c_str(), GENERIC_READ,
                                         0, nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         return held;
       }},
      {"a folder at its place",
       [](const WindowsTempFolder& temp) {
         // The name has to be free before the folder can take it, so the file written for every
         // case is deleted first.
         test::SetAttributes(temp.File("Lumivel.par"), FILE_ATTRIBUTE_NORMAL);
         DeleteFileW(Win32Path(temp.File("Lumivel.par")).c_str());
         temp.MakeFolder("Lumivel.par");
         return INVALID_HANDLE_VALUE;
       }},
  };
  for (const auto& c : cases) {
    WindowsTempFolder temp;
    temp.Write("Lumivel.par", "earlier");
    const HANDLE held = c.prepare(temp);
    EXPECT_FALSE(Replacer().Replace(temp.File("Lumivel.par"), "later")) << c.what;
    // Closed only after Replace was tried, so that it met the lock, and before the contents are
    // read, which the unshared handle would prevent.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // In the last case a folder stands at the path, so there are no earlier bytes to compare.
    if (System().tree.KindOf(temp.File("Lumivel.par")) == EntryKind::File) {
      EXPECT_EQ(test::ReadWholeFile(temp.File("Lumivel.par")), "earlier") << c.what;
    }
    EXPECT_EQ(temp.Names(), Names{"Lumivel.par"}) << c.what;
  }
  // The parent folder does not exist here: Replace must fail without making it, so the folder
  // stays empty.
  WindowsTempFolder temp;
  EXPECT_FALSE(Replacer().Replace(temp.File("missing/Lumivel.par"), "later"));
  EXPECT_EQ(temp.Names(), Names{});
}

// A reader that reads all the while sees one version whole or, in the moment
// of the swap, no file it may open; never a mixture or a shorter file.
TEST(WindowsReplaceTest, AReaderSeesOneVersionWholeAtEveryMoment) {
  WindowsTempFolder temp;
  const std::string path = temp.File("Lumivel.par");
  // The versions differ in length as well as in each byte they share a place for, so a file cut
  // short or only partly written equals neither.
  const std::string versions[] = {Pattern(200000, 'a'), Pattern(300000, 'q')};
  // Written before the reader starts, so that there is a version to read from the beginning.
  ASSERT_TRUE(Replacer().Replace(path, versions[0]));
  std::atomic<bool> done{false};
  std::atomic<int> whole{0}, torn{0};
  std::thread reader([&] {
    while (!done) {
      const std::optional<std::string> bytes = System().reader.ReadBytes(path, SIZE_MAX);
      // Nothing could be opened at this moment, which counts neither as whole nor as torn.
      if (!bytes) continue;
      (*bytes == versions[0] || *bytes == versions[1] ? whole : torn)++;
    }
  });
  // Failures are counted and checked after the join; an ASSERT inside the loop would return while
  // the thread still runs, and destroying a joinable thread ends the program.
  int failed_writes = 0;
  // Odd rounds write versions[1] and even ones versions[0], so round 100 leaves versions[0], the
  // one checked at the end.
  for (int i = 1; i <= 100; ++i) failed_writes += !Replacer().Replace(path, versions[i % 2]);
  done = true;
  reader.join();
  EXPECT_EQ(failed_writes, 0) << "a reader that shares the file must not stop the write";
  EXPECT_EQ(torn, 0);
  // Without at least one whole read, a torn count of 0 would prove nothing.
  EXPECT_GT(whole, 0);
  EXPECT_EQ(test::ReadWholeFile(path), versions[0]);
  EXPECT_EQ(temp.Names(), Names{"Lumivel.par"});
}

TEST(WindowsFolderRightsTest, NewFilesCanBeMadeWhereTheSystemLetsThemBeAndNoProbeIsLeft) {
  WindowsTempFolder temp;
  temp.Write("file", "x");
  const char missing_drive[] = {test::FreeDriveLetter(), ':', '/', '\0'};
  // The same folder is asked for with and without its final separator, and a plain file in a
  // folder's place must give false.
  const struct {
    std::string folder;
    bool can;
  } cases[] = {
      {temp.path(), true},
      {temp.path().substr(0, temp.path().size() - 1), true},
      {temp.File("missing/"), false},
      {temp.File("file/"), false},
      {missing_drive, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Replacer().CanCreateFilesIn(c.folder), c.can) << c.folder;
  EXPECT_EQ(temp.Names(), Names{"file"});
}

TEST(WindowsFolderRightsTest, MakeFoldersMakesTheChainDownAndSaysWhetherItIsThere) {
  WindowsTempFolder temp;
  temp.Write("file", "x");
  EXPECT_TRUE(Replacer().MakeFolders(temp.File("a/b/Lumivel/")));
  EXPECT_EQ(System().tree.KindOf(temp.File("a/b/Lumivel")), EntryKind::Folder);
  EXPECT_TRUE(Replacer().MakeFolders(temp.File("a/b/Lumivel"))) << "already there";
  // Here "a" exists already and only "c" is new, so a chain that is partly there must be
  // completed.
  EXPECT_TRUE(Replacer().MakeFolders(temp.File("a/c")));
  EXPECT_FALSE(Replacer().MakeFolders(temp.File("file/below/")));
  const char missing_drive[] = {test::FreeDriveLetter(), ':', '/', 'x', '/', '\0'};
  EXPECT_FALSE(Replacer().MakeFolders(missing_drive));
  // A relative path would depend on the process's current folder, so it is refused rather than
  // made there.
  EXPECT_FALSE(Replacer().MakeFolders("relative/folder/"));
}

}  // namespace
}  // namespace lumivel::windows
