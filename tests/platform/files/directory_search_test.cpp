// Directory search, folder lists and folder tests on real folders, under a
// drive table of the test's own: C: and D: in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/files/file_tree.h"
#include "platform/real_system.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The fixture fills a temporary folder with entries a search must find and others it must pass
// over, and maps D: onto it, so the tests ask with Windows paths and get the host's names back.
// Links, FIFOs and odd names are made only where the host allows them, and the expected lists hold
// either way. The order of a search is the folder's own, so the table sorts results before
// comparing, while one test reads that order itself. The last test replaces the real tree with one
// in memory that records how far a search went and what it looked up.
Names Sorted(Names names) {
  // Compares bytes, so capitals come before small letters and expected lists are written that way:
  // "Photos1.jpg" before "photos2.JPG".
  std::sort(names.begin(), names.end());
  return names;
}

class DirectorySearchTest : public ::testing::Test {
 protected:
  // The members, files_ among them, are made before this body runs; the folders are there by the
  // time a test asks for anything.
  DirectorySearchTest() {
    photos_ = temp_.MakeDir("d/Photos");
    // Left empty, so a search on a ready drive can still find nothing.
    temp_.MakeDir("c");
    for (const char* name : {"b.bmp", "a.JPG", "c.jpg", ".d.jpg"})
      temp_.Write("d/Photos/" + std::string(name), "x");
    // A leading dot hides a name by Unix custom but not on Windows.
    test::MakeHidden(photos_ + "/.d.jpg");
    // None of these is an ordinary file with a Windows name.
    temp_.MakeDir("d/Photos/e.jpg");
    if (test::kAnyoneMakesLinks) {
      // Matches *.jpg by name but leads to a folder, the parent of Photos. The FolderExists test
      // uses it too.
      fs::create_directory_symlink(temp_.path() + "/d", photos_ + "/f.jpg");
      // The target is never made, so this link leads nowhere.
      fs::create_symlink(photos_ + "/missing", photos_ + "/h.jpg");
    }
    if (test::kFilesHoldFifos) {
      // Neither a file nor a folder, so its kind alone keeps it out of *.jpg.
      EXPECT_TRUE(test::MakeFifo(photos_ + "/p.jpg"));
    }
    if (test::kNamesHoldAnyByte) {
      // Each ends in .jpg and would match, but holds something a Windows file name cannot: bytes
      // that are not UTF-8, a control character, a backslash, a question mark or a colon.
      for (const char* name :
           {"\xFF\xFE.jpg", "tab\t.jpg", "back\\slash.jpg", "what?.jpg", "a:b.jpg"}) {
        temp_.Write("d/Photos/" + std::string(name), "x");
      }
    }
    // A link to an ordinary file is found; where links cannot be made, an
    // ordinary file stands for it, so that the same names are found.
    if (test::kAnyoneMakesLinks) {
      fs::create_symlink(photos_ + "/c.jpg", photos_ + "/g.jpg");
    } else {
      temp_.Write("d/Photos/g.jpg", "x");
    }

    // Next to the folder Photos, with names that start like it, for patterns such as
    // "D:\Photos*.jpg".
    for (const char* name : {"Photos1.jpg", "photos2.JPG", "Other.jpg", "Photos3.bmp"}) {
      temp_.Write("d/" + std::string(name), "x");
    }
  }

  test::TempDir temp_;
  std::string photos_;
  // One root is given without a final slash and one with it; both forms must work.
  FileSystem files_{DriveTable{{{'C', temp_.path() + "/c"}, {'D', temp_.path() + "/d/"}}},
                    RealHostSystem()};
};

struct SearchCase {
  const char* path;
  Names found;  // sorted
};

TEST_F(DirectorySearchTest, FindsOrdinaryFilesByPattern) {
  // A missing folder, a file used as a folder and an empty pattern all give an empty list, not an
  // error. Of the three ".." in one path, the first leaves Photos and the other two stay at the
  // root of D:, so Photos is found again.
  const SearchCase cases[] = {
      {"D:\\Photos\\*.jpg", {"a.JPG", "c.jpg", "g.jpg"}},
      {"D:\\Photos\\*.bmp", {"b.bmp"}},
      {"D:\\Photos\\*.JPG", {"a.JPG", "c.jpg", "g.jpg"}},
      {"D:\\Photos\\*", {"a.JPG", "b.bmp", "c.jpg", "g.jpg"}},
      {"D:\\Photos\\C.JPG", {"c.jpg"}},
      {"D:\\Photos\\?.bmp", {"b.bmp"}},
      {"D:/Photos/*.bmp", {"b.bmp"}},
      // The pattern starts after the last backslash: no separator is added.
      {"D:\\Photos*.jpg", {"Photos1.jpg", "photos2.JPG"}},
      {"D:\\Photos*.bmp", {"Photos3.bmp"}},
      {"D:*.jpg", {"Other.jpg", "Photos1.jpg", "photos2.JPG"}},
      {"D:\\Photos\\..\\..\\..\\Photos\\*.bmp", {"b.bmp"}},
      {"D:\\Photos\\", {}},
      {"D:\\Photos\\d.jpg", {}},
      {"D:\\Photos\\e.jpg", {}},
      {"D:\\Missing\\*.jpg", {}},
      {"D:\\Photos\\b.bmp\\*.jpg", {}},
      {"C:\\*.jpg", {}},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(Sorted(files_.DirectorySearch(c.path)), c.found) << c.path;
  }
}

TEST_F(DirectorySearchTest, KeepsTheOrderOfTheFolderAndStopsAtTheCap) {
  Names listed;
  // The expected order is read from the same folder, which does not change between the two
  // listings.
  for (const auto& entry : fs::directory_iterator(test::FsPath(photos_))) {
    const std::string name = test::HostPathText(entry.path().filename());
    if (name == "a.JPG" || name == "b.bmp" || name == "c.jpg" || name == "g.jpg")
      listed.push_back(name);
  }
  EXPECT_EQ(files_.DirectorySearch("D:\\Photos\\*"), listed);
  EXPECT_EQ(files_.DirectorySearch("D:\\Photos\\*", 2), Names(listed.begin(), listed.begin() + 2));
  // A cap of 0 means no names, not no limit.
  EXPECT_EQ(files_.DirectorySearch("D:\\Photos\\*", 0), Names{});
}

TEST_F(DirectorySearchTest, UnreadableFolderGivesNothing) {
  if (!test::PermissionBitsStopThisProcess())
    GTEST_SKIP() << "permission bits do not stop root, nor anyone on Windows";
  fs::permissions(test::FsPath(photos_), fs::perms::none);
  // Folder rights that forbid listing count like a missing folder: an empty list and no exception.
  EXPECT_EQ(files_.DirectorySearch("D:\\Photos\\*.jpg"), Names{});
}

TEST_F(DirectorySearchTest, DriveNotReadyIsARunTimeError) {
  try {
    files_.DirectorySearch("E:\\Photos\\*.jpg");
    FAIL() << "no error for a drive that is not ready";
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Périphérique non prêt : E:");
  }
  // The length 12 keeps the zero byte, at which a plain literal would end after "E:\a". A drive
  // that is not ready throws even for such a path, while on D: it simply finds nothing.
  EXPECT_THROW(files_.DirectorySearch(std::string("E:\\a\0b\\*.jpg", 12)), RuntimeError);
  EXPECT_EQ(files_.DirectorySearch(std::string("D:\\a\0b\\*.jpg", 12)), Names{});
}

TEST_F(DirectorySearchTest, ListsFoldersSortedWithoutHiddenOnes) {
  for (const char* name : {"beta", "Alpha", ".cache", "Été", "zulu"})
    temp_.MakeDir("d/Tree/" + std::string(name));
  test::MakeHidden(temp_.File("d/Tree/.cache"));
  temp_.Write("d/Tree/file", "x");
  // A link to a folder is listed, one to a file is not; where links cannot be
  // made, a folder and a file stand for them.
  if (test::kAnyoneMakesLinks) {
    fs::create_directory_symlink(photos_, temp_.path() + "/d/Tree/Gamma");
    fs::create_symlink(temp_.path() + "/d/Tree/file", temp_.path() + "/d/Tree/link-to-file");
  } else {
    temp_.MakeDir("d/Tree/Gamma");
    temp_.Write("d/Tree/link-to-file", "x");
  }

  // Sorted as a reader would, without regard to capitals and with É among the E's. By bytes it
  // would be Alpha, Gamma, beta, zulu, Été.
  EXPECT_EQ(files_.ListFolders("D:\\Tree\\"), (Names{"Alpha", "beta", "Été", "Gamma", "zulu"}));
  EXPECT_EQ(files_.ListFolders("D:\\Tree"), files_.ListFolders("D:\\Tree\\"));
  EXPECT_EQ(files_.ListFolders("D:\\Missing\\"), Names{});
  EXPECT_THROW(files_.ListFolders("E:\\"), RuntimeError);
}

TEST_F(DirectorySearchTest, FolderExists) {
  EXPECT_TRUE(files_.FolderExists("D:\\Photos\\"));
  EXPECT_TRUE(files_.FolderExists("D:\\Photos"));
  EXPECT_TRUE(files_.FolderExists("D:\\"));
  // Where links cannot be made f.jpg does not exist, and the answer is false for that reason.
  EXPECT_EQ(files_.FolderExists("D:\\Photos\\f.jpg"),
            test::kAnyoneMakesLinks);  // a link to a folder
  EXPECT_FALSE(files_.FolderExists("D:\\Photos\\b.bmp"));
  EXPECT_FALSE(files_.FolderExists("D:\\Missing\\"));
  // Unlike ListFolders and DirectorySearch, this answers false for a drive that is not ready
  // instead of throwing.
  EXPECT_FALSE(files_.FolderExists("E:\\"));
  EXPECT_FALSE(files_.FolderExists(""));
}

TEST_F(DirectorySearchTest, DriveFolderReachedThroughALinkIsFoundByItsRealPlaceToo) {
  if (!test::kAnyoneMakesLinks) GTEST_SKIP() << "symbolic links need an administrator here";
  fs::create_directory_symlink(temp_.path() + "/d", temp_.path() + "/link-to-d");
  const FileSystem linked{DriveTable{{{'D', temp_.path() + "/link-to-d"}}}, RealHostSystem()};
  EXPECT_EQ(linked.ToWindowsPath(temp_.path() + "/link-to-d/Photos/"), "D:\\Photos\\");
  // photos_ lies under d, not under link-to-d, so it matches D: only once the link is resolved.
  EXPECT_EQ(linked.ToWindowsPath(photos_ + "/b.bmp"), "D:\\Photos\\b.bmp");
  EXPECT_EQ(linked.ToWindowsPath(temp_.path() + "/c"), std::nullopt);
}

// A folder in memory that notes what a search asks of it: which entries it
// offered, and whose kind was looked up (a look at the entry itself on many
// file systems).
class NotingTree final : public FileTree {
 public:
  struct Entry {
    std::string name;
    EntryKind kind;
  };
  explicit NotingTree(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  void List(const std::string&,
            const std::function<bool(const FolderEntry&)>& visit) const override {
    for (const Entry& entry : entries_) {
      offered.push_back(entry.name);
      // Stops at the first refusal, so the last name in offered is the entry at which the search
      // had enough.
      if (!visit(Listed(*this, entry))) return;
    }
  }
  // Every path counts as a folder, so "/pictures" is there without touching the disk.
  EntryKind KindOf(const std::string&) const override { return EntryKind::Folder; }
  std::optional<std::string> RealPath(const std::string&) const override { return std::nullopt; }

  // Mutable because the tree's methods are const and still have to take notes.
  mutable Names offered, kinds_asked;

 private:
  class Listed final : public FolderEntry {
   public:
    Listed(const NotingTree& tree, const Entry& entry) : tree_(tree), entry_(entry) {}
    std::string_view Name() const override { return entry_.name; }
    EntryKind Kind() const override {
      // Noted here and not in Name or Hidden, so a search may test those two freely without
      // leaving a trace.
      tree_.kinds_asked.push_back(entry_.name);
      return entry_.kind;
    }
    bool Hidden() const override { return entry_.name.starts_with('.'); }

   private:
    const NotingTree& tree_;
    const Entry& entry_;
  };
  std::vector<Entry> entries_;
};

TEST(DirectorySearchLookupsTest, KindsOfMatchingVisibleNamesOnlyAndNothingPastTheCap) {
  // With a cap of 2, the hidden name, notes.txt and "what?.jpg" are passed over on their names
  // alone. a.jpg is looked up and counts one, sub.jpg is looked up and turns out to be a folder,
  // b.jpg makes two, and c.jpg is never offered.
  const NotingTree tree({{".hidden.jpg", EntryKind::File},
                         {"notes.txt", EntryKind::File},
                         {"a.jpg", EntryKind::File},
                         {"what?.jpg", EntryKind::File},
                         {"sub.jpg", EntryKind::Folder},
                         {"b.jpg", EntryKind::File},
                         {"c.jpg", EntryKind::File}});
  const HostSystem& real = RealHostSystem();
  const FileSystem files{DriveTable{{{'C', "/pictures"}}},
                         HostSystem{tree, real.reader, real.replacer, real.identity, real.folders}};
  EXPECT_EQ(files.DirectorySearch("C:\\*.jpg", 2), (Names{"a.jpg", "b.jpg"}));
  EXPECT_EQ(tree.kinds_asked, (Names{"a.jpg", "sub.jpg", "b.jpg"}));
  EXPECT_EQ(tree.offered.back(), "b.jpg");
}

}  // namespace
}  // namespace lumivel
