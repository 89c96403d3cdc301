// What the settings dialog's folder and file lists show, on real folders: a
// typed path resolved to the folders as stored, and the files of a folder by
// a list of patterns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/real_system.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

using Names = std::vector<std::string>;

// C: and D: in a temporary folder; E: is a drive whose medium is missing.
class FolderListsTest : public ::testing::Test {
 protected:
  FolderListsTest() {
    temp_.MakeDir("c");
    for (const char* folder : {"Photos/Été/Sub", "Photos/Autres", "Photos/.cache", "Twin", "twin"})
      temp_.MakeDir("d/" + std::string(folder));
    test::MakeHidden(temp_.File("d/Photos/.cache"));
    temp_.Write("d/Photos/a.jpg", "x");
  }

  test::TempDir temp_;
  FileSystem files_{DriveTable{{{'C', temp_.path() + "/c"},
                                {'D', temp_.path() + "/d"},
                                {'E', temp_.path() + "/e-absent"}}},
                    RealHostSystem()};
};

struct ResolveCase {
  const char* path;
  const char* resolved;  // the location's Path(), or the error's text
  bool readable = true;
  // Where names differ only in capitals, only the first of "Twin" and "twin" is made.
  const char* resolved_ignoring_case = nullptr;  // when not the same
};

TEST_F(FolderListsTest, ResolvesTypedPathsToTheFoldersAsStored) {
  const ResolveCase cases[] = {
      {"D:\\Photos", "D:\\Photos"},
      {"d:\\photos\\", "D:\\Photos"},
      {"D:\\PHOTOS\\été", "D:\\Photos\\Été"},
      {"D:/Photos/./Autres", "D:\\Photos\\Autres"},
      {"D:\\Photos\\Été\\..\\Autres", "D:\\Photos\\Autres"},
      {"D:\\..\\..\\Photos", "D:\\Photos"},
      {"D:", "D:\\"},
      {"D:\\", "D:\\"},
      // The name as typed wins over a folder that differs only in capitals.
      {"D:\\twin", "D:\\twin", true, "D:\\Twin"},
      {"D:\\Twin", "D:\\Twin"},
      {"D:\\TWIN", "D:\\Twin"},
      // A hidden folder is found by its exact name only.
      {"D:\\Photos\\.cache", "D:\\Photos\\.cache"},
      {"D:\\Photos\\.CACHE", "chemin introuvable : D:\\Photos\\.CACHE"},
      // Every name must be there when it is reached, even one ".." takes back.
      {"D:\\Missing\\..\\Photos", "chemin introuvable : D:\\Missing\\..\\Photos"},
      {"D:\\Photos\\a.jpg", "chemin introuvable : D:\\Photos\\a.jpg"},
      {"Photos", "chemin introuvable : Photos"},
      {"", "chemin introuvable : "},
      {"F:\\", "lecteur introuvable : F:"},
      // Without its medium a drive can be chosen, nothing on it.
      {"e:", "E:\\", false},
      {"E:\\", "le lecteur E: n'est pas prêt"},
      {"E:\\Photos", "le lecteur E: n'est pas prêt"},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.path);
    const char* resolved =
        test::kNamesIgnoreCase && c.resolved_ignoring_case ? c.resolved_ignoring_case : c.resolved;
    try {
      const FolderLocation at = files_.ResolveFolder(c.path);
      EXPECT_EQ(at.Path(), resolved);
      EXPECT_EQ(at.readable, c.readable);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), resolved);
    }
  }
}

TEST_F(FolderListsTest, LocationGivesEachLevelAndItsSubfolders) {
  const FolderLocation at = files_.ResolveFolder("d:\\photos\\ÉTÉ");
  EXPECT_EQ(at.drive, 'D');
  EXPECT_EQ(at.names, (Names{"Photos", "Été"}));
  EXPECT_EQ(at.Path(0), "D:\\");
  EXPECT_EQ(at.Path(1), "D:\\Photos");
  EXPECT_EQ(at.Folder(), "D:\\Photos\\Été\\");
  EXPECT_EQ(files_.Subfolders(at), Names{"Sub"});
  EXPECT_EQ(files_.Subfolders(files_.ResolveFolder("D:\\Photos")), (Names{"Autres", "Été"}));
  EXPECT_EQ(files_.Subfolders(files_.ResolveFolder("E:")), Names{});
}

struct PatternCase {
  const char* list;
  Names patterns;
};

TEST(PatternListTest, SplitsAtSemicolons) {
  const PatternCase cases[] = {
      {"*.bmp;*.jpg", {"*.bmp", "*.jpg"}},
      {"*.jpg", {"*.jpg"}},
      {";;*.bmp;", {"*.bmp"}},
      {"", {}},
      {"*.bmp; *.jpg", {"*.bmp", " *.jpg"}},  // taken as written
  };
  for (const PatternCase& c : cases) EXPECT_EQ(SplitPatternList(c.list), c.patterns) << c.list;
}

struct FilesCase {
  const char* folder;
  const char* patterns;
  Names names;
  // Where names differ only in capitals, "a.jpg" and "été.jpg" were
  // made first and the names in other capitals wrote into them.
  Names names_ignoring_case;
};

TEST_F(FolderListsTest, ListsFilesSortedIgnoringCaseThenByBytesEachOnce) {
  for (const char* name : {"b.jpg", "a.jpg", "A.JPG", "c.bmp", "B.bmp", "été.jpg", "Été.jpg",
                           "zz.jpg", ".h.jpg", "d.png"})
    temp_.Write("d/Files/" + std::string(name), "x");
  test::MakeHidden(temp_.File("d/Files/.h.jpg"));
  temp_.MakeDir("d/Files/e.jpg");
  const Names all = {"A.JPG", "a.jpg", "B.bmp", "b.jpg", "c.bmp", "zz.jpg", "Été.jpg", "été.jpg"};
  const Names all_once = {"a.jpg", "B.bmp", "b.jpg", "c.bmp", "zz.jpg", "été.jpg"};
  const FilesCase cases[] = {
      {"D:\\Files", "*.bmp;*.jpg", all, all_once},
      {"D:\\Files\\", "*.bmp;*.jpg", all, all_once},
      {"D:\\Files",
       "*.jpg;*.JPG;*.bmp;*",
       {"A.JPG", "a.jpg", "B.bmp", "b.jpg", "c.bmp", "d.png", "zz.jpg", "Été.jpg", "été.jpg"},
       {"a.jpg", "B.bmp", "b.jpg", "c.bmp", "d.png", "zz.jpg", "été.jpg"}},
      {"D:\\Files", "*.png", {"d.png"}, {"d.png"}},
      {"D:\\Files", "", {}, {}},
      {"D:\\Missing", "*.jpg", {}, {}},
      {"", "*.jpg", {}, {}},
  };
  for (const FilesCase& c : cases) {
    EXPECT_EQ(files_.ListFiles(c.folder, SplitPatternList(c.patterns)),
              test::kNamesIgnoreCase ? c.names_ignoring_case : c.names)
        << c.folder << " " << c.patterns;
  }
  EXPECT_THROW(files_.ListFiles("F:\\", {"*.jpg"}), RuntimeError);
}

}  // namespace
}  // namespace lumivel
