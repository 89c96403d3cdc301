// Wildcards, capitals and the mapping between Windows paths and host paths.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/real_system.h"

namespace lumivel {
namespace {

// Tables of input and expected output drive the text side of file access: matching names against
// wildcards, folding capitals, and turning Windows paths into host paths and back. The path tests
// build a FileSystem from a drive table chosen for the case, and the table alone decides which
// drives are ready and where they lead. Going to the host, a path that cannot be mapped throws
// RuntimeError; going to Windows it gives nullopt.
struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// A star may have to take more than its first try: for "*aab" on "aaaab" it starts with nothing,
// fails at the third letter, and fits once it has taken two a's.
TEST(WildcardMatchTest, Table) {
  const WildcardCase cases[] = {
      {"*.jpg", "a.jpg", true},
      {"*.jpg", "a.JPG", true},
      {"*.JPG", "photo.jpg", true},
      {"*.jpg", "a.jpeg", false},
      {"*.jpg", "a.jpg.bak", false},
      {"*.jpg", "jpg", false},
      {"*.jpg", ".jpg", true},
      {"?.bmp", "b.bmp", true},
      {"?.bmp", "bb.bmp", false},
      {"?.bmp", ".bmp", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"**", "abc", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYYcZ", false},
      {"a*a*a", "aaaa", true},
      {"*aab", "aaaab", true},
      {"Photos*.jpg", "PHOTOS-2023.JPG", true},
      {"Photos*.jpg", "Photo.jpg", false},
      {"Lumivel.par", "LUMIVEL.PAR", true},
      // Accented letters: one character each, capitals ignored.
      {"É*.jpg", "étang.jpg", true},
      {"?t?.jpg", "été.jpg", true},
      {"??.jpg", "é.jpg", false},
      {"ŒUVRE.bmp", "œuvre.BMP", true},
      {"ÿ", "Ÿ", true},
      {"ÀÉÎÕÜÇÑ", "àéîõüçñ", true},
      {"ЛЕТО.jpg", "лето.jpg", true},
      {"ΑΘΗΝΑ", "αθηνα", true},
      {"×", "÷", false},
      {"e", "é", false},
      // A byte that is not UTF-8 is a character of its own.
      {"a?c",
       "a\xFF"
       "c",
       true},
      {"a\xE9"
       "c",
       "aéc", false},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
  }
}

TEST(UpperCaseTest, FoldsLettersAndKeepsOtherBytes) {
  EXPECT_EQ(UpperCase("Lumivel.par"), "LUMIVEL.PAR");
  EXPECT_EQ(UpperCase("été à Noël"), "ÉTÉ À NOËL");
  // The full capital of ß is two letters, SS; it is left as it is.
  EXPECT_EQ(UpperCase("straße"), "STRAßE");
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  EXPECT_EQ(UpperCase("a\xFF"
                      "b"),
            "A\xFF"
            "B");
}

class PathsTest : public ::testing::Test {
 protected:
  // D: lies inside C:, so that the longest prefix decides.
  FileSystem files{DriveTable{{{'C', "/"}, {'D', "/data/d"}}}, RealHostSystem()};
};

struct HostCase {
  const char* windows;
  const char* host;
};

TEST_F(PathsTest, ToHostPath) {
  // The path is cleaned part by part, and ".." stops at the drive's root. In
  // "D:\Photos\..\..\..\x\" the first ".." removes Photos, the other two do nothing, and the final
  // separator is kept: "/data/d/x/". A path without a drive letter goes to C:.
  const HostCase cases[] = {
      {"D:\\Photos\\a.jpg", "/data/d/Photos/a.jpg"},
      {"D:\\Photos\\", "/data/d/Photos/"},
      {"d:\\photos", "/data/d/photos"},
      {"D:\\", "/data/d/"},
      {"D:", "/data/d/"},
      {"D:a.jpg", "/data/d/a.jpg"},
      {"D:/Photos/a.jpg", "/data/d/Photos/a.jpg"},
      {"D:\\Photos/Été\\a.jpg", "/data/d/Photos/Été/a.jpg"},
      {"D:\\\\Photos\\\\\\a.jpg", "/data/d/Photos/a.jpg"},
      {"D:\\.\\Photos\\.\\a.jpg", "/data/d/Photos/a.jpg"},
      {"D:\\Photos\\..\\a.jpg", "/data/d/a.jpg"},
      {"D:\\..\\..\\etc\\passwd", "/data/d/etc/passwd"},
      {"D:\\Photos\\..\\..\\..\\x\\", "/data/d/x/"},
      {"D:/../../etc", "/data/d/etc"},
      {"C:\\home\\anna\\Images\\", "/home/anna/Images/"},
      {"C:\\..", "/"},
      {"\\Windows\\", "/Windows/"},
  };
  for (const HostCase& c : cases) {
    EXPECT_EQ(files.ToHostPath(c.windows), c.host) << c.windows;
  }
}

TEST_F(PathsTest, DriveNotInTheTableIsNotReady) {
  EXPECT_TRUE(files.DriveReady('d'));
  EXPECT_FALSE(files.DriveReady('E'));
  try {
    files.ToHostPath("E:\\Photos\\");
    FAIL() << "no error for a drive that is not ready";
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Périphérique non prêt : E:");
  }
  // The length 6 keeps the zero byte and the b after it in the string; the path is refused, not
  // cut short.
  EXPECT_THROW(files.ToHostPath(std::string("D:\\a\0b", 6)), RuntimeError);
  // A network path names no drive, so there is nothing in the table to map it to.
  EXPECT_THROW(files.ToHostPath("\\\\server\\share\\"), RuntimeError);

  const FileSystem c_only{DriveTable::Default(), RealHostSystem()};
  EXPECT_EQ(c_only.ToHostPath("C:\\opt\\lumivel\\"), "/opt/lumivel/");
  EXPECT_THROW(c_only.ToHostPath("D:\\Photos\\"), RuntimeError);
}

struct WindowsCase {
  const char* host;
  std::optional<std::string> windows;
};

TEST_F(PathsTest, ToWindowsPathTakesTheLongestPrefix) {
  // A prefix must end at a separator: "/data/dd/x" begins with the text "/data/d" but belongs to
  // C:. Dots and double slashes are resolved before the drive is chosen, so "/etc/../data/./d//x"
  // is on D:. A backslash or a byte that is not UTF-8 cannot be written in a Windows path.
  const WindowsCase cases[] = {
      {"/data/d/Photos/a.jpg", "D:\\Photos\\a.jpg"},
      {"/data/d/Photos/", "D:\\Photos\\"},
      {"/data/d", "D:\\"},
      {"/data/d/", "D:\\"},
      {"/data/dd/x", "C:\\data\\dd\\x"},
      {"/data", "C:\\data"},
      {"/", "C:\\"},
      {"/etc/../data/./d//x", "D:\\x"},
      {"/opt/lumivel/", "C:\\opt\\lumivel\\"},
      {"relative/path", std::nullopt},
      {"", std::nullopt},
      {"/data/d/a\\b", std::nullopt},
      {"/data/d/\xFF", std::nullopt},
  };
  for (const WindowsCase& c : cases) {
    EXPECT_EQ(files.ToWindowsPath(c.host), c.windows) << c.host;
  }
  // With no drive at "/", a path outside D:'s folder has no Windows form.
  const FileSystem d_only{DriveTable{{{'D', "/data/d/"}}}, RealHostSystem()};
  EXPECT_EQ(d_only.ToWindowsPath("/etc/passwd"), std::nullopt);
}

// Drives as the Windows backend gives them, each its own root: host paths
// there start with the drive ("C:/Photos/a.jpg").
TEST(DriveFormPathsTest, HostPathsThatStartWithTheirDrive) {
  const FileSystem files{DriveTable{{{'C', "C:/"}, {'Z', "Z:/"}}}, RealHostSystem()};
  // The drive is part of the root here, so ".." cannot remove it: "Z:\tmp\..\..\x" stays on Z:.
  const HostCase to_host[] = {
      {"C:\\Photos\\a.jpg", "C:/Photos/a.jpg"},
      {"c:\\Photos\\", "C:/Photos/"},
      {"Z:\\tmp\\..\\..\\x", "Z:/x"},
      {"C:\\", "C:/"},
  };
  for (const HostCase& c : to_host) EXPECT_EQ(files.ToHostPath(c.windows), c.host) << c.windows;
  // "C:" and "C:Photos" lack the slash of the root "C:/" and so are not under it.
  const WindowsCase to_windows[] = {
      {"C:/Photos/a.jpg", "C:\\Photos\\a.jpg"},
      {"C:/Photos/", "C:\\Photos\\"},
      {"Z:/", "Z:\\"},
      {"C:", std::nullopt},
      {"C:Photos", std::nullopt},
      {"Q:/Photos", std::nullopt},
      {"Photos/a.jpg", std::nullopt},
  };
  for (const WindowsCase& c : to_windows)
    EXPECT_EQ(files.ToWindowsPath(c.host), c.windows) << c.host;
}

TEST(ProgramFolderTest, SetFolderGetsItsFinalBackslash) {
  FileSystem files{DriveTable::Default(), RealHostSystem()};
  files.SetProgramFolder("C:\\opt\\lumivel");
  EXPECT_EQ(files.ProgramFolder(), "C:\\opt\\lumivel\\");
  // A root already ends in a backslash and must not get a second one.
  files.SetProgramFolder("C:\\");
  EXPECT_EQ(files.ProgramFolder(), "C:\\");
}

}  // namespace
}  // namespace lumivel
