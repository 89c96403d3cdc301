// The host form of Windows paths and its long form at the Win32 call, and the
// one conversion between UTF-8 and UTF-16.

#include "platform/windows/windows_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/file_system.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {
namespace {

// Serves both directions: Win32Path is tested from host to win32, HostPath from win32 to host.
struct Win32Case {
  const char* host;
  const wchar_t* win32;
};

TEST(Win32PathTest, DrivePathsTakeTheLongFormAndOthersOnlyBackslashes) {
  const Win32Case cases[] = {
      {"C:/Photos/a.jpg", L"\\\\?\\C:\\Photos\\a.jpg"},
      {"C:/Photos/", L"\\\\?\\C:\\Photos\\"},
      {"C:/", L"\\\\?\\C:\\"},
      {"D:", L"\\\\?\\D:\\"},
      {"//server/share/a.jpg", L"\\\\?\\UNC\\server\\share\\a.jpg"},
      {"relative/a.jpg", L"relative\\a.jpg"},
      {"C:/Photos/./2024//../a.jpg", L"\\\\?\\C:\\Photos\\a.jpg"},
      {"C:/../Photos/", L"\\\\?\\C:\\Photos\\"},
      {"C:/\xc3\x89t\xc3\xa9/\xf0\x9f\x8c\x84.jpg", L"\\\\?\\C:\\\u00c9t\u00e9\\\U0001F304.jpg"},
  };
  for (const Win32Case& c : cases) EXPECT_EQ(Win32Path(c.host), c.win32) << c.host;
}

// Not a plain inverse of Win32Path: paths also come without the prefix, with a small drive letter,
// or as a bare "d:", which becomes the root "D:/".
TEST(HostPathTest, WhatTheSystemGivesBackTakesTheHostForm) {
  const Win32Case cases[] = {
      {"C:/Photos/", L"\\\\?\\c:\\Photos\\"},
      {"C:/Windows/system32", L"c:\\Windows\\system32"},
      {"D:/", L"d:"},
      {"Z:/tmp/a.jpg", L"Z:\\tmp\\a.jpg"},
      {"//server/share/a", L"\\\\?\\UNC\\server\\share\\a"},
      {"//server/share/", L"\\\\server\\share\\"},
  };
  for (const Win32Case& c : cases) EXPECT_EQ(HostPath(c.win32), c.host) << c.host;
}

TEST(WideTextTest, TextRoundTripsThroughUtf16) {
  const char* const texts[] = {
      "",
      "Lumivel.par",
      "\xc3\x89t\xc3\xa9 \xc3\xa0 No\xc3\xabl",  // Été à Noël
      "\xe6\x97\xa5\xe6\x9c\xac",                // 日本
      "\xf0\x9f\x8c\x84 \xf0\x9d\x84\x9e",       // beyond the BMP: two surrogate pairs
      "\xce\xa9mega \xd0\x96",                   // Greek, Cyrillic
  };
  for (const char* text : texts) {
    EXPECT_EQ(Utf8(Wide(text)), text);
    EXPECT_EQ(ExactUtf8(Wide(text)), text);
  }
  // Four bytes of UTF-8 become two units, as wchar_t has 16 bits on Windows.
  EXPECT_EQ(Wide("\xf0\x9f\x8c\x84"), L"\U0001F304");
  EXPECT_EQ(Wide("\xf0\x9f\x8c\x84").size(), 2u) << "a surrogate pair";
}

TEST(WideTextTest, WhatHasNoCounterpartIsMarkedAndNeverPassesForExact) {
  // The byte 0xFF occurs in no valid UTF-8. The literal is split because "\xffb" would be read as
  // one longer hex escape.
  EXPECT_EQ(Wide("a\xff"
                 "b"),
            L"a\uFFFD"
            L"b");
  const std::wstring lone_surrogate = {L'a', wchar_t(0xD800), L'b'};
  EXPECT_EQ(Utf8(lone_surrogate),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(ExactUtf8(lone_surrogate), std::nullopt);
}

// The portable layer on the system's own drives.
TEST(WindowsDrivePathsTest, ShowPathsAndHostPathsMeetOnTheSystemsDrives) {
  const FileSystem files(Drives(), System());
  EXPECT_EQ(files.ToHostPath("C:\\Photos\\a.jpg"), "C:/Photos/a.jpg");
  // The small letter becomes a capital, ".." is resolved, and the final separator stays.
  EXPECT_EQ(files.ToHostPath("c:\\Photos\\..\\Albums\\"), "C:/Albums/");
  EXPECT_EQ(files.ToHostPath("C:\\"), "C:/");
  EXPECT_EQ(files.ToWindowsPath("C:/Photos/a.jpg"), "C:\\Photos\\a.jpg");
  EXPECT_EQ(files.ToWindowsPath("C:/Photos/"), "C:\\Photos\\");
  EXPECT_EQ(files.ToWindowsPath("C:/"), "C:\\");
  EXPECT_EQ(files.ToWindowsPath("Photos/a.jpg"), std::nullopt) << "relative";
  EXPECT_EQ(files.ToWindowsPath("C:/a*b.jpg"), std::nullopt) << "no Windows name";
}

}  // namespace
}  // namespace lumivel::windows
