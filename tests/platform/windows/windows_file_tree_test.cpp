// Listings, kinds and real paths on Windows: which entries are hidden, the
// folder's own order, paths beyond MAX_PATH and names beyond ASCII.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"
#include "tests/support/windows_folder_fixture.h"

namespace lumivel::windows {
namespace {

using Names = std::vector<std::string>;
using test::WindowsTempFolder;

// What the tree's own listing says of each entry.
struct Listed {
  std::string name;
  EntryKind kind;
  bool hidden;
  // Lets a whole listing be compared with EXPECT_EQ: name, kind and hidden flag must all agree.
  bool operator==(const Listed&) const = default;
};

// Collects the entries in the order the tree reports them, unsorted and with the hidden ones
// included. Each name is copied into a string of its own, so the result does not depend on the
// entry after the callback returns.
std::vector<Listed> ListAll(const std::string& folder) {
  std::vector<Listed> listed;
  System().tree.List(folder, [&](const FolderEntry& e) {
    listed.push_back({std::string(e.Name()), e.Kind(), e.Hidden()});
    return true;
  });
  return listed;
}

// The show's form of a host folder, for the calls that take Windows paths. A final separator is
// kept, and callers rely on it when they append "*.jpg" directly, so pass a folder that ends in
// "/". Without a drive for it, the test is marked failed and "" comes back; ADD_FAILURE is used
// because the fatal assertions cannot return a value.
std::string ShowFolder(const FileSystem& files, const std::string& host_folder) {
  const std::optional<std::string> folder = files.ToWindowsPath(host_folder);
  if (!folder) ADD_FAILURE() << "no drive holds " << host_folder;
  return folder.value_or("");
}

// One entry to create and what the listing should say of it: attributes is what the entry is to
// have, folder how it is created, hidden the expected answer.
struct AttributeCase {
  const char* name;
  DWORD attributes;
  bool folder;
  bool hidden;
};

// Read twice: SetUp creates the entries from it and the first test derives its expected listing
// from it. The second test spells out its names, so a new visible row has to be added there by
// hand.
const AttributeCase kAttributeCases[] = {
    {"visible.jpg", FILE_ATTRIBUTE_NORMAL, false, false},
    {".dotted.jpg", FILE_ATTRIBUTE_NORMAL, false, false},
    {"hidden.jpg", FILE_ATTRIBUTE_HIDDEN, false, true},
    {"system.jpg", FILE_ATTRIBUTE_SYSTEM, false, true},
    {"both.jpg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false, true},
    {"readonly.jpg", FILE_ATTRIBUTE_READONLY, false, false},
    {"Albums", FILE_ATTRIBUTE_DIRECTORY, true, false},
    {".dotted folder", FILE_ATTRIBUTE_DIRECTORY, true, false},
    {"Secret", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, true, true},
};

class WindowsHiddenEntries : public ::testing::Test {
 protected:
  // Creates every entry first and sets its attributes afterwards. A fatal failure here keeps the
  // test body from running, so no test compares listings of a half-made folder.
  void SetUp() override {
    for (const AttributeCase& c : kAttributeCases) {
      const std::string path = c.folder ? temp_.MakeFolder(c.name) : temp_.Write(c.name, "x");
      // The directory attribute comes from creating a folder and cannot be set on an entry, so it
      // is masked out. For "Secret" that leaves FILE_ATTRIBUTE_HIDDEN, for "Albums" 0 and nothing
      // to set.
      const DWORD extra = c.attributes & ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
      if (extra) {
        ASSERT_TRUE(test::SetAttributes(path, extra)) << c.name;
      }
    }
    // Asked of a file that was given no hidden attribute: if it has one all the same, the system
    // added it because of the dot, and the tests would fail without saying why.
    if (test::Attributes(temp_.File(".dotted.jpg")) & FILE_ATTRIBUTE_HIDDEN)
      GTEST_FAIL() << "this system hides names starting with a dot (Wine without "
                      "HKCU\\Software\\Wine ShowDotFiles=Y, which scripts/windows.sh sets)";
  }
  WindowsTempFolder temp_;
};

TEST_F(WindowsHiddenEntries, TheHiddenAndSystemAttributesHideAndALeadingDotDoesNot) {
  std::vector<Listed> expected;
  for (const AttributeCase& c : kAttributeCases)
    expected.push_back({c.name, c.folder ? EntryKind::Folder : EntryKind::File, c.hidden});
  std::vector<Listed> listed = ListAll(temp_.path());
  const auto by_name = [](const Listed& a, const Listed& b) { return a.name < b.name; };
  // The listing comes in the folder's order and the table in its own, so both are sorted by name
  // before they are compared.
  std::sort(listed.begin(), listed.end(), by_name);
  std::sort(expected.begin(), expected.end(), by_name);
  EXPECT_EQ(listed, expected);
}

TEST_F(WindowsHiddenEntries, SearchesAndFolderListsLeaveOutWhatTheAttributesHide) {
  const FileSystem files(Drives(), System());
  const std::string folder = ShowFolder(files, temp_.path());
  // Six entries end in .jpg; the hidden one, the system one and the one with both attributes drop
  // out, which leaves three.
  Names found = files.DirectorySearch(folder + "*.jpg");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Names{".dotted.jpg", "readonly.jpg", "visible.jpg"}));
  // Compared without sorting, unlike the search above, so the order counts too: "." comes before
  // "A".
  EXPECT_EQ(files.ListFolders(folder), (Names{".dotted folder", "Albums"}));
  // A hidden folder is still reached by its exact name.
  EXPECT_EQ(files.ResolveFolder(folder + "Secret").names.back(), "Secret");
}

// The expected order is asked of the folder at run time, as it depends on the file system: NTFS
// lists by name, others may list by creation. The names are written out of alphabetical order, and
// the search result is deliberately not sorted, since sorting would hide a change of order.
TEST(WindowsFileTreeTest, ListsInTheFoldersOwnOrder) {
  WindowsTempFolder temp;
  for (const char* name : {"m.jpg", "b.jpg", "z.jpg", "a.jpg", "k.jpg", "c.jpg"})
    temp.Write(name, "x");
  const FileSystem files(Drives(), System());
  EXPECT_EQ(files.DirectorySearch(ShowFolder(files, temp.path()) + "*.jpg"), temp.Names());
}

TEST(WindowsFileTreeTest, PathsBeyondMaxPathWork) {
  WindowsTempFolder temp;
  // Grows by 41 characters a step until the whole path has at least 300. With a temporary folder
  // of 50 characters that takes seven steps, to 337. Each name stays at 40 characters, since a
  // single name has a limit of its own, which the long path form does not lift.
  std::string deep;
  while (temp.path().size() + deep.size() < 300) deep += std::string(40, 'd') + "/";
  const std::string folder = temp.File(deep);
  // MAX_PATH is 260 and counts the terminating null, so a path of more than 260 characters is
  // surely beyond it.
  ASSERT_GT(folder.size(), 260u);
  // None of the nested folders exists yet, so this one call has to create every level.
  ASSERT_TRUE(System().replacer.MakeFolders(folder));
  ASSERT_TRUE(System().replacer.Replace(folder + "deep.jpg", "deep bytes"));

  const FileSystem files(Drives(), System());
  EXPECT_EQ(files.DirectorySearch(ShowFolder(files, folder) + "*.jpg"), Names{"deep.jpg"});
  EXPECT_EQ(System().tree.KindOf(folder + "deep.jpg"), EntryKind::File);
  EXPECT_EQ(System().tree.KindOf(folder), EntryKind::Folder);
  EXPECT_EQ(System().reader.ReadBytes(folder + "deep.jpg", 100), "deep bytes");
  // Wine 8's GetFinalPathNameByHandleW gives up beyond MAX_PATH: nothing,
  // never a path that might not be the real one.
  const std::optional<std::string> real = System().tree.RealPath(folder + "deep.jpg");
  // Only Wine may answer with nothing. Elsewhere, and under Wine too when it gives a path, the
  // result must be exactly the real one.
  if (!test::UnderWine() || real) {
    EXPECT_EQ(real, folder + "deep.jpg");
  }
  std::string read(10, '\0');
  // The temporary reader lives to the end of the whole expression, so its handle is open during
  // the Read.
  EXPECT_EQ(Opener().Open(folder + "deep.jpg", "deep.jpg")->Read(read.data(), read.size()), 10u);
}

TEST(WindowsFileTreeTest, NamesBeyondAsciiComeBackAsTheyWereWritten) {
  const char* const names[] = {
      "\xc3\x89t\xc3\xa9.jpg",         // Été.jpg
      "na\xc3\xafve caf\xc3\xa9.jpg",  // naïve café.jpg
      "\xe6\x97\xa5\xe6\x9c\xac.jpg",  // 日本.jpg
      "\xf0\x9f\x8c\x84 lever.jpg",    // a character beyond the BMP
      "\xce\xa9mega \xd0\x96.jpg",     // Greek, Cyrillic
  };
  WindowsTempFolder temp;
  for (const char* name : names) {
    // Each file holds its own name, so the ReadBytes check below also shows that the right file
    // was opened.
    ASSERT_TRUE(System().replacer.Replace(temp.File(name), name)) << name;
  }
  Names listed;
  for (const Listed& l : ListAll(temp.path())) listed.push_back(l.name);
  const FileSystem files(Drives(), System());
  const Names found = files.DirectorySearch(ShowFolder(files, temp.path()) + "*.jpg");
  // The names are compared byte for byte, so one that came back in another Unicode normalization
  // would fail. The raw listing, the search, the read and the real path are all checked because
  // each converts names between UTF-8 and UTF-16.
  for (const char* name : names) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
    EXPECT_EQ(System().reader.ReadBytes(temp.File(name), 100), name);
    EXPECT_EQ(System().tree.RealPath(temp.File(name)), temp.File(name));
  }
}

// Whatever is neither a file nor a folder is Other, and asking is no error: a missing name, a path
// that leads through a file and a drive that does not exist all give the same answer.
TEST(WindowsFileTreeTest, KindsOfWhatLiesAtAPath) {
  WindowsTempFolder temp;
  temp.Write("a.jpg", "x");
  temp.MakeFolder("Albums");
  const char missing_drive[] = {test::FreeDriveLetter(), ':', '/', '\0'};
  const struct {
    std::string path;
    EntryKind kind;
  } cases[] = {
      {temp.File("a.jpg"), EntryKind::File},
      {temp.File("Albums"), EntryKind::Folder},
      {temp.File("Albums/"), EntryKind::Folder},
      {temp.File("missing.jpg"), EntryKind::Other},
      {temp.File("a.jpg/below"), EntryKind::Other},
      {"C:/", EntryKind::Folder},
      {missing_drive, EntryKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(System().tree.KindOf(c.path), c.kind) << c.path;
}

TEST(WindowsFileTreeTest, LinksAreFollowed) {
  WindowsTempFolder temp;
  temp.Write("a.jpg", "x");
  temp.MakeFolder("Albums");
  const struct {
    const char* link;
    const char* target;
    // Windows fixes at creation whether a link is to a file or a folder, so the flag has to match
    // the target.
    DWORD flags;
    EntryKind kind;
  } cases[] = {
      {"to-file.jpg", "a.jpg", 0, EntryKind::File},
      {"to-folder", "Albums", SYMBOLIC_LINK_FLAG_DIRECTORY, EntryKind::Folder},
      {"nowhere.jpg", "missing.jpg", 0, EntryKind::Other},
  };
  for (const auto& c : cases) {
    // The unprivileged flag lets the link be made without administrator rights where developer
    // mode is on. A system that refuses skips the test instead of failing it.
    if (!CreateSymbolicLinkW(Win32Path(temp.File(c.link)).c_str(),
                             Win32Path(temp.File(c.target)).c_str(),
                             c.flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
      GTEST_SKIP() << "this system makes no symbolic link here (error " << GetLastError() << ")";
    // Wine 8's CreateSymbolicLinkW says it made a link and makes nothing.
    if (test::Attributes(temp.File(c.link)) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "this system's CreateSymbolicLinkW made no link";
  }
  // Listed once, after all the links exist.
  const std::vector<Listed> listed = ListAll(temp.path());
  for (const auto& c : cases) {
    // KindOf and the listing must agree on the target's kind. The link to nowhere is Other in
    // both, but it still has to appear in the listing.
    EXPECT_EQ(System().tree.KindOf(temp.File(c.link)), c.kind) << c.link;
    const auto entry = std::find_if(listed.begin(), listed.end(),
                                    [&](const Listed& l) { return l.name == c.link; });
    ASSERT_NE(entry, listed.end()) << c.link;
    EXPECT_EQ(entry->kind, c.kind) << c.link;
  }
  EXPECT_EQ(System().tree.RealPath(temp.File("to-file.jpg")), temp.File("a.jpg"));
}

TEST(WindowsFileTreeTest, RealPathsAreInTheHostForm) {
  WindowsTempFolder temp;
  temp.MakeFolder("Albums");
  // Asked with a final separator, which the result must drop. A drive's root is the exception
  // below: it keeps its "/", and its letter comes back as a capital.
  const std::optional<std::string> real = System().tree.RealPath(temp.File("Albums/"));
  ASSERT_TRUE(real);
  EXPECT_EQ(*real, temp.File("Albums")) << "no final separator, as on Linux";
  EXPECT_EQ(System().tree.RealPath("c:/"), "C:/");
  EXPECT_EQ(System().tree.RealPath(temp.File("missing")), std::nullopt);
}

// A drive in the table that has no medium now (a letter the system does not
// answer for): the portable layer's "not ready" paths.
TEST(WindowsFileTreeTest, ADriveWithoutItsMediumIsNotReady) {
  const char letter = test::FreeDriveLetter();
  // With 0 for a letter, the drive texts built below would name no drive at all.
  ASSERT_NE(letter, 0);
  // A copy, so the extra drive exists for this test's FileSystem only.
  DriveTable drives = Drives();
  drives.drives[letter] = std::string(1, letter) + ":/";
  const FileSystem files(drives, System());
  const std::string drive = DriveText(letter);
  // The bare drive resolves without an exception and says through readable that it cannot be read;
  // only a folder below it throws.
  const FolderLocation alone = files.ResolveFolder(drive);
  EXPECT_FALSE(alone.readable);
  try {
    files.ResolveFolder(drive + "\\Photos");
    ADD_FAILURE() << "a folder on a drive without its medium was resolved";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "le lecteur " + drive + " n'est pas prêt");
  }
  // Searches, lists and the existence check answer with nothing rather than throw, unlike
  // ResolveFolder.
  EXPECT_EQ(files.DirectorySearch(drive + "\\*.jpg"), Names{});
  EXPECT_EQ(files.ListFolders(drive + "\\"), Names{});
  EXPECT_FALSE(files.FolderExists(drive + "\\"));
  EXPECT_EQ(DriveDescription(letter), "");
}

}  // namespace
}  // namespace lumivel::windows
