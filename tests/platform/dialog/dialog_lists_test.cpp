// What the settings dialog's drive, folder and file lists hold, on real
// folders: the lines the toolkits draw, and when the dialog is told of a change.

#include "platform/dialog/dialog_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/real_system.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

using Lines = std::vector<std::string>;

// C: and D: in a temporary folder; E: is a drive whose medium is missing.
class DialogListsTest : public ::testing::Test {
 protected:
  // Only c and d are made on disk. The folder e-absent never is, which is what leaves E: listed as
  // a drive but without a medium.
  DialogListsTest() {
    temp_.MakeDir("c");
    for (const char* folder : {"Photos/Sub/Deep", "Photos/Autres", "Home"})
      temp_.MakeDir("d/" + std::string(folder));
    for (const char* file : {"Photos/b.jpg", "Photos/A.BMP", "Photos/c.png", "racine.bmp"})
      temp_.Write("d/" + std::string(file), "x");
  }

  // Each line as "text path depth", "+" for the open chain; the open line marked "*".
  static Lines Drawn(const FolderListContents& list) {
    Lines lines;
    for (const FolderRow& row : list.Rows()) {
      // The count of lines so far is the index of the row about to be added, so it can be compared
      // with OpenRow() before the push.
      const bool highlighted = list.OpenRow() == lines.size();
      lines.push_back((highlighted ? "*" : "") + row.text + " " + row.path + " " +
                      std::to_string(row.depth) + (row.open ? "+" : ""));
    }
    return lines;
  }

  // Must stay declared before files_, whose initialiser reads temp_.path() for the three drive
  // roots.
  test::TempDir temp_;
  FileSystem files_{DriveTable{{{'C', temp_.path() + "/c"},
                                {'D', temp_.path() + "/d"},
                                {'E', temp_.path() + "/e-absent"}}},
                    RealHostSystem()};
};

// Rows run from the drive's root down to the open folder, each one deeper, then its subfolders one
// deeper still. For D:\Photos\Sub that is depths 0, 1 and 2 with "+", the last also starred, then
// Deep at 3 with neither mark. A drive without a medium gives no row at all.
TEST_F(DialogListsTest, FolderListShowsTheChainThenTheSubfolders) {
  const struct {
    const char* path;
    Lines lines;
  } cases[] = {
      {"D:\\Photos\\Sub",
       {"D:\\ D:\\ 0+", "Photos D:\\Photos 1+", "*Sub D:\\Photos\\Sub 2+",
        "Deep D:\\Photos\\Sub\\Deep 3"}},
      // Below the root, no second backslash.
      {"d:", {"*D:\\ D:\\ 0+", "Home D:\\Home 1", "Photos D:\\Photos 1"}},
      {"C:\\", {"*C:\\ C:\\ 0+"}},
      {"E:", {}},
  };
  for (const auto& c : cases) {
    int shown = 0;
    FolderListContents list(files_, [&] { ++shown; });
    list.SetPath(c.path);
    EXPECT_EQ(Drawn(list), c.lines) << c.path;
    // One SetPath draws the list once, even when there is nothing to show, as for E:.
    EXPECT_EQ(shown, 1) << c.path;
  }
}

// Each call that succeeds adds a "shown", and a "changed" follows only when the open folder is
// another one than before. The path in each entry is read inside the callback, so it also checks
// that list.Path() is already the new one when the callbacks run.
TEST_F(DialogListsTest, FolderListTellsOfAChangeOfTheOpenFolderOnly) {
  Lines news;
  FolderListContents list(files_, [&] { news.push_back("shown " + list.Path()); });
  list.OnChange([&] { news.push_back("changed " + list.Path()); });
  list.SetPath("D:\\Photos");
  // The same folder in other capitals and with a trailing backslash: shown again, but no change.
  list.SetPath("d:\\PHOTOS\\");
  list.OpenListed("D:\\Photos\\Sub");
  // A path that fails leaves no entry in the news, and Sub stays open for the next step.
  EXPECT_THROW(list.SetPath("D:\\Disparu"), RuntimeError);
  // Gone since it was listed: the open folder, listed again.
  temp_.Write("d/Photos/Sub/Nouveau/x.jpg", "x");
  // Deep is still in the rows listed earlier. Opening it falls back to Sub, and Nouveau, made
  // after that listing, appears only because Sub is read again.
  std::filesystem::remove_all(test::FsPath(temp_.File("d/Photos/Sub/Deep")));
  list.OpenListed("D:\\Photos\\Sub\\Deep");
  EXPECT_EQ(Drawn(list).back(), "Nouveau D:\\Photos\\Sub\\Nouveau 3");
  list.SetPath("E:");
  EXPECT_EQ(news, (Lines{"shown D:\\Photos", "changed D:\\Photos", "shown D:\\Photos",
                         "shown D:\\Photos\\Sub", "changed D:\\Photos\\Sub",
                         "shown D:\\Photos\\Sub", "shown E:\\", "changed E:\\"}));
}

// Unlike the folder list, a missing folder or an absent medium gives an empty list here and no
// error.
TEST_F(DialogListsTest, FileListShowsTheFilesThatMatch) {
  const struct {
    const char* folder;
    const char* pattern;
    Lines names;
  } cases[] = {
      {"D:\\Photos", "*.bmp;*.jpg", {"A.BMP", "b.jpg"}},
      {"D:\\Photos\\", "*.png", {"c.png"}},
      {"D:\\", "*.bmp;*.jpg", {"racine.bmp"}},
      {"D:\\Disparu", "*.bmp", {}},
      {"E:\\", "*.bmp", {}},  // no medium
  };
  for (const auto& c : cases) {
    Lines shown;
    FileListContents list(files_, [&] { shown = list.Names(); });
    list.SetFolder(c.folder);
    // Holds whether or not SetFolder calls back, since without a pattern no name matches.
    EXPECT_TRUE(shown.empty()) << "no pattern yet";
    list.SetPattern(c.pattern);
    EXPECT_EQ(shown, c.names) << c.folder;
    // The folder is kept as it was given, with or without its last backslash.
    EXPECT_EQ(list.Folder(), c.folder);
  }
}

// A drive is found by its letter in either case, with or without what follows it. E: has index 2
// although its medium is missing, because the choice lists drives and not what is on them.
TEST_F(DialogListsTest, DriveChoiceFindsTheDriveAPathNames) {
  DriveChoice drives(files_);
  EXPECT_EQ(drives.Letters(), (std::vector<char>{'C', 'D', 'E'}));
  EXPECT_EQ(drives.Drive(), "");
  const struct {
    const char* drive;
    int index;  // -1: a run-time error
  } cases[] = {{"d:", 1}, {"D:\\Photos\\", 1}, {"e", 2}, {"q:", -1}, {"", -1}, {"1:", -1}};
  for (const auto& c : cases) {
    if (c.index < 0) {
      EXPECT_THROW(drives.IndexOf(c.drive), RuntimeError) << c.drive;
    } else {
      EXPECT_EQ(drives.IndexOf(c.drive), c.index) << c.drive;
    }
  }
  // Show returns true only when the choice changes. Repeating 1, or asking for 3 or -1 where the
  // indexes are 0 to 2, returns false and leaves 1 shown.
  EXPECT_TRUE(drives.Show(1));
  EXPECT_FALSE(drives.Show(1));
  EXPECT_FALSE(drives.Show(3));
  EXPECT_FALSE(drives.Show(-1));
  EXPECT_EQ(drives.Shown(), 1);
  EXPECT_EQ(drives.Drive(), "D:");
}

}  // namespace
}  // namespace lumivel
