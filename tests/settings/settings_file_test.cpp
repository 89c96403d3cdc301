// "Lumivel.par": what the reader makes of every kind of file, the bytes the
// writer produces, and the way back from one to the other.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/utf8.h"
#include "platform/files/file_system.h"
#include "platform/real_system.h"
#include "settings/settings.h"
#include "tests/support/file_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel {

// Puts bytes or settings into a temporary folder that stands for drive C:, passes them through
// ReadSettingsFile or WriteSettingsFile, and compares the outcome with exact values. Reader tests
// place the file by plain host calls and check the returned flag and the four settings; writer
// tests read the host file as raw bytes; round trips go through ReadBack. The failure test spoils
// the target first, then checks the message and what is left on disk. The reader's table builds a
// folder and a FileSystem per case, while the other tests share the fixture's files_. This
// comparison and PrintTo stand outside the unnamed namespace so that gtest finds them through
// their argument's namespace.
bool operator==(const Settings& a, const Settings& b) {
  return a.display_interval_ms == b.display_interval_ms && a.picture_folder == b.picture_folder &&
         a.transition_setting == b.transition_setting && a.animation_delay == b.animation_delay;
}

// gtest calls this when a comparison fails. The folder is cut after 80 bytes because one case
// reads a name of a million characters, which would flood the log; the cut counts bytes, so it may
// split a UTF-8 character.
void PrintTo(const Settings& s, std::ostream* os) {
  *os << "{" << s.display_interval_ms << ", \"" << s.picture_folder.substr(0, 80) << "\""
      << (s.picture_folder.size() > 80 ? "..." : "") << ", " << s.transition_setting << ", "
      << s.animation_delay << "}";
}

namespace {

namespace fs = std::filesystem;

// C: and D: in a temporary folder; the program lives in C:\Lumivel\.
class SettingsFileTest : public ::testing::Test {
 protected:
  // The member initializers have already run, so files_ got its drive table before the folders c
  // and d existed; they are made here, before a test can read or write.
  SettingsFileTest() {
    app_dir_ = temp_.MakeDir("c/Lumivel");
    temp_.MakeDir("d");
    files_.SetProgramFolder("C:\\Lumivel");
  }

  // Writes s, reads the file again and returns "" when nothing changed, otherwise the settings
  // that came back, so that a caller's EXPECT_EQ with "" prints them. The check inside is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string ReadBack(const Settings& s) {
    WriteSettingsFile(files_, s.display_interval_ms, s.picture_folder, s.transition_setting,
                      s.animation_delay);
    Settings read;
    EXPECT_TRUE(ReadSettingsFile(files_, kApp, read));
    return read == s ? "" : ::testing::PrintToString(read);
  }

  static constexpr const char* kApp = "C:\\Lumivel\\";
  // Must stay declared before files_, whose initializer asks it for the path; members are built in
  // order of declaration.
  test::TempDir temp_;
  std::string app_dir_;
  FileSystem files_{DriveTable{{{'C', temp_.path() + "/c"}, {'D', temp_.path() + "/d"}}},
                    RealHostSystem()};
};

using Setup = std::function<void(const std::string& app_dir)>;

// Makes a setup that writes these bytes under this name. The lambda copies both strings, since the
// parameters are gone by the time the setup runs. Binary mode keeps CR and LF as given, and the
// temporary stream is closed at the end of the statement, so the file is complete before the
// reader opens it.
Setup Put(std::string name, std::string bytes) {
  return
      [=](const std::string& dir) { std::ofstream(dir + "/" + name, std::ios::binary) << bytes; };
}

// One row of the reader's table. "present" is the result expected of ReadSettingsFile, not whether
// something of that name exists: a folder called Lumivel.par gives false, a file that cannot be
// opened gives true with default settings. The last three members have defaults, so that ordinary
// rows can leave them out.
struct ReadCase {
  const char* name;
  Setup setup;
  bool present;
  Settings expected;
  bool needs_permission_bits = false;
  // Handed to the reader exactly as written here; one row drops the final backslash on purpose.
  const char* app_folder = "C:\\Lumivel\\";
  bool needs_links = false;
};

const std::string kExample = " 8000 \r\nD:\\Photos\\\r\n7\r\n 14000 \r\n";
const Settings kExampleSettings{8000, "D:\\Photos\\", 7, 14000};

// Bytes from low to high, both included. A given seed repeats the same bytes with the same
// standard library, so a failing seed can be run again. The distribution works on int because the
// standard does not allow it a char type.
std::string RandomBytes(unsigned seed, std::size_t n, int low, int high) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> byte(low, high);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(byte(gen));
  return out;
}

TEST_F(SettingsFileTest, ReadsEveryKindOfFile) {
  // Used once as a number and once inside a folder name. Such an item costs its own value and
  // those after it: in the folder row the 5000 before it is kept, but the good 7 on the next line
  // reads as 0.
  const std::string million(1'000'000, '7');
  const ReadCase cases[] = {
      {"no file", [](const std::string&) {}, false, {}},
      {"the writer's example", Put("Lumivel.par", kExample), true, kExampleSettings},
      {"name in capitals", Put("LUMIVEL.PAR", kExample), true, kExampleSettings},
      {"hidden file", Put(".Lumivel.par", kExample), false, {}},
      {"a folder of that name",
       [](const std::string& dir) { fs::create_directory(dir + "/Lumivel.par"); },
       false,
       {}},
      {"a link to the file",
       [](const std::string& dir) {
         std::ofstream(dir + "/real", std::ios::binary) << kExample;
         fs::create_symlink(dir + "/real", dir + "/Lumivel.par");
       },
       true, kExampleSettings, false, "C:\\Lumivel\\", true},
      {"app folder without its backslash: another name is found",
       [](const std::string& dir) {
         // Two files are written, c/Lumivel/Lumivel.par and, because no slash is put between,
         // c/LumivelLumivel.par. With the app folder given as C:\Lumivel neither may count as the
         // settings file.
         std::ofstream(dir + "/Lumivel.par", std::ios::binary) << kExample;
         std::ofstream(dir + "Lumivel.par", std::ios::binary) << kExample;
       },
       false,
       {},
       false,
       "C:\\Lumivel"},
      {"empty file", Put("Lumivel.par", ""), true, {}},
      {"two lines",
       Put("Lumivel.par", " 3000 \r\nE:\\Images\\\r\n"),
       true,
       {3000, "E:\\Images\\", 0, 10000}},
      {"40000 on line 1",
       Put("Lumivel.par", " 40000 \r\nD:\\P\\\r\n5\r\n 4000 \r\n"),
       true,
       {1000, "D:\\P\\", 5, 4000}},
      {"-1 on line 3",
       Put("Lumivel.par", " 1000 \r\nD:\\P\\\r\n-1\r\n 2000 \r\n"),
       true,
       {1000, "D:\\P\\", -1, 2000}},
      {"13 on line 3",
       Put("Lumivel.par", " 1000 \r\nD:\\P\\\r\n13\r\n 2000 \r\n"),
       true,
       {1000, "D:\\P\\", 13, 2000}},
      {"16-bit limits",
       Put("Lumivel.par", "-32768 \r\nD:\\P\\\r\n32767\r\n 32768 \r\n"),
       true,
       {-32768, "D:\\P\\", 32767, 10000}},
      {"below 16 bits",
       Put("Lumivel.par", "-32769\r\nD:\\P\\\r\n-0\r\n 00000000000000002000\r\n"),
       true,
       {1000, "D:\\P\\", 0, 2000}},
      {"not numbers",
       Put("Lumivel.par", "abc\r\nD:\\P\\\r\n7x\r\n 1 2 \r\n"),
       true,
       {1000, "D:\\P\\", 0, 10000}},
      {"no number at all", Put("Lumivel.par", "\r\n\r\n-\r\n+5\r\n"), true, {1000, "", 0, 10000}},
      {"bare numbers, LF line ends, no final line end",
       Put("Lumivel.par", "5000\nD:\\P\\\n3\n12000"),
       true,
       {5000, "D:\\P\\", 3, 12000}},
      {"CR line ends and tabs",
       Put("Lumivel.par", "\t5000\t\rD:\\P\\\r 3\r12000 \r"),
       true,
       {5000, "D:\\P\\", 3, 12000}},
      {"items on one line",
       Put("Lumivel.par", "5000,D:\\Photos\\,7,14000\r\n"),
       true,
       {5000, "D:\\Photos\\", 7, 14000}},
      {"commas ending lines",
       Put("Lumivel.par", "5000,\r\nD:\\Photos\\ ,\r\n7 ,\r\n14000\r\n"),
       true,
       {5000, "D:\\Photos\\ ", 7, 14000}},
      {"unquoted folder with a comma",
       Put("Lumivel.par", " 5000 \r\nD:\\A,B\\\r\n7\r\n 14000 \r\n"),
       true,
       {5000, "D:\\A", 0, 7}},
      {"quoted folder",
       Put("Lumivel.par", " 5000 \r\n\"D:\\A,B\\\"\r\n7\r\n 14000 \r\n"),
       true,
       {5000, "D:\\A,B\\", 7, 14000}},
      {"quoted folder, rest of item dropped",
       Put("Lumivel.par", "5000\r\n  \"D:\\A\\\"xyz,7\r\n14000\r\n"),
       true,
       {5000, "D:\\A\\", 7, 14000}},
      {"quote never closed",
       Put("Lumivel.par", "5000\r\n\"D:\\A,B\\\r\n7\r\n14000\r\n"),
       true,
       {5000, "D:\\A,B\\", 7, 14000}},
      {"blanks before the folder",
       Put("Lumivel.par", "5000\r\n   D:\\P Q\\\r\n"),
       true,
       {5000, "D:\\P Q\\", 0, 10000}},
      {"folder in Windows-1252",
       Put("Lumivel.par",
           " 5000 \r\nC:\\Donn\xE9"
           "es\\\r\n7\r\n 14000 \r\n"),
       true,
       {5000, "C:\\Données\\", 7, 14000}},
      {"folder in UTF-8",
       Put("Lumivel.par", " 5000 \r\nC:\\Données\\\r\n7\r\n 14000 \r\n"),
       true,
       {5000, "C:\\Données\\", 7, 14000}},
      {"UTF-8 mark at the start", Put("Lumivel.par", "\xEF\xBB\xBF" + kExample), true,
       kExampleSettings},
      {"random bytes, no separators",
       Put("Lumivel.par", RandomBytes(1, 4096, 0x80, 0xFF)),
       true,
       {}},
      {"10 MB file", Put("Lumivel.par", kExample + RandomBytes(2, 10 << 20, 0, 255)), true,
       kExampleSettings},
      {"a line of one million digits",
       Put("Lumivel.par", million + "\r\nD:\\P\\\r\n7\r\n 14000 \r\n"),
       true,
       {}},
      {"a folder of one million characters",
       Put("Lumivel.par", " 5000 \r\nD:\\" + million + "\r\n7\r\n"),
       true,
       {5000, "C:\\Windows\\", 0, 10000}},
      {"a file that cannot be opened",
       [](const std::string& dir) {
         std::ofstream(dir + "/Lumivel.par", std::ios::binary) << kExample;
         // The name can still be found in its folder, only opening fails; hence "present" is true
         // and the settings are the defaults.
         fs::permissions(dir + "/Lumivel.par", fs::perms::none);
       },
       true,
       {},
       true},
  };
  for (const ReadCase& c : cases) {
    if (c.needs_permission_bits && !test::PermissionBitsStopThisProcess()) continue;
    if (c.needs_links && !test::kAnyoneMakesLinks) continue;
    // A new folder for each case, or a LUMIVEL.PAR left by one row would be found by the next.
    test::TempDir temp;
    const std::string app_dir = temp.MakeDir("c/Lumivel");
    c.setup(app_dir);
    // Only C: is mapped, yet rows expect folders on D: and E: to come back: the reader returns the
    // folder's text without requiring its drive.
    const FileSystem files{DriveTable{{{'C', temp.path() + "/c"}}}, RealHostSystem()};
    // Starts from values that no row expects, so a field the reader left untouched would show,
    // also in the rows where it returns false.
    Settings read{-7, "garbage", -7, -7};
    EXPECT_EQ(ReadSettingsFile(files, c.app_folder, read), c.present) << c.name;
    EXPECT_EQ(read, c.expected) << c.name;
  }
}

TEST_F(SettingsFileTest, RandomFilesAlwaysReadToSomething) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    // Lengths run from 0 to below 300: seed 0 gives an empty file, seed 43 a single byte, since
    // 301 % 300 is 1.
    const std::string bytes = RandomBytes(seed, seed * 7 % 300, 0, 255);
    std::ofstream(app_dir_ + "/Lumivel.par", std::ios::binary | std::ios::trunc) << bytes;
    Settings read;
    ASSERT_TRUE(ReadSettingsFile(files_, kApp, read)) << seed;
    // Bytes that are not UTF-8 are read as Windows-1252, as the table's "Donn\xE9es" shows;
    // whatever the file held, the folder must come out as valid UTF-8.
    EXPECT_TRUE(utf8::IsValid(read.picture_folder)) << seed;
  }
}

struct WriteCase {
  Settings values;
  std::string bytes;
};

// The rows fix the writer's form. 8000 becomes " 8000 " and -5 becomes "-5 ", but the transition
// has no blanks. A comma or a leading blank puts the folder in quotes. A name that Windows-1252
// can hold is written in it, so é is the single byte E9; 日本 does not fit and is written in UTF-8.
TEST_F(SettingsFileTest, WritesTheFourLines) {
  const WriteCase cases[] = {
      {{8000, "D:\\Photos\\", 7, 14000}, " 8000 \r\nD:\\Photos\\\r\n7\r\n 14000 \r\n"},
      {{1000, "C:\\", 0, 2000}, " 1000 \r\nC:\\\r\n0\r\n 2000 \r\n"},
      {{-5, "D:\\a,b\\", -1, -32768}, "-5 \r\n\"D:\\a,b\\\"\r\n-1\r\n-32768 \r\n"},
      {{5000, " D:\\x\\", 13, 10000}, " 5000 \r\n\" D:\\x\\\"\r\n13\r\n 10000 \r\n"},
      {{5000, "C:\\Données\\", 13, 10000},
       " 5000 \r\nC:\\Donn\xE9"
       "es\\\r\n13\r\n 10000 \r\n"},
      {{5000, "D:\\日本\\", 2, 10000}, " 5000 \r\nD:\\日本\\\r\n2\r\n 10000 \r\n"},
      {{5000, "", 2, 10000}, " 5000 \r\n\r\n2\r\n 10000 \r\n"},
  };
  for (const WriteCase& c : cases) {
    const Settings& v = c.values;
    WriteSettingsFile(files_, v.display_interval_ms, v.picture_folder, v.transition_setting,
                      v.animation_delay);
    // Compares the host file's raw bytes, not a reading of it, so that an error shared by reader
    // and writer cannot hide.
    EXPECT_EQ(test::ReadAll(app_dir_ + "/Lumivel.par"), c.bytes) << v.picture_folder;
  }
  // Into the program's folder only, with no file left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(app_dir_), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, WriterKeepsTheNameOfAnExistingFile) {
  std::ofstream(app_dir_ + "/LUMIVEL.PAR", std::ios::binary) << "old";
  // These are the values of kExampleSettings, so the new content must be kExample, found under the
  // name in capitals.
  WriteSettingsFile(files_, 8000, "D:\\Photos\\", 7, 14000);
  EXPECT_EQ(test::ReadAll(app_dir_ + "/LUMIVEL.PAR"), kExample);
  // No second file in other capitals beside it (on Windows it could not be there
  // anyway, and Lumivel.par opens LUMIVEL.PAR).
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(test::FsPath(app_dir_)))
    names.push_back(test::HostPathText(entry.path().filename()));
  // Comparing the whole list also shows that no temporary file was left behind.
  EXPECT_EQ(names, std::vector<std::string>{"LUMIVEL.PAR"});
}

TEST_F(SettingsFileTest, EveryDialogPositionComesBack) {
  for (int timer = 1; timer <= 10; ++timer) {
    for (int speed = 1; speed <= 10; ++speed) {
      for (int type = -1; type <= kRandomTransition; ++type) {
        // Timer 1 to 10 gives 10000 down to 1000 ms, speed 1 to 10 gives 20000 down to 2000, so
        // both casts fit in 16 bits. Timer 3 with speed 4 gives 8000 and 14000.
        const Settings s{static_cast<Int16>(11000 - 1000 * timer), "D:\\Photos\\",
                         static_cast<Int16>(type), static_cast<Int16>(22000 - 2000 * speed)};
        ASSERT_EQ(ReadBack(s), "") << timer << " " << speed << " " << type;
      }
    }
  }
}

TEST_F(SettingsFileTest, EveryFolderComesBack) {
  // Names that a careless writer would lose. "Ã©" in Windows-1252 is the bytes C3 A9, which are
  // also valid UTF-8 for "é", so it must be written in a form that does not read back as "é".
  // U+0081 is a control character, and blanks at either end must survive. The empty name has to
  // come back empty, not as the default folder.
  const char* folders[] = {
      "C:\\",
      "D:\\Photos\\",
      "D:\\Photos",
      "D:\\a,b\\",
      "D:\\,\\",
      "D:\\a, b,\\c\\",
      "C:\\Données\\Été 2023\\",
      "C:\\Ã©\\",
      "D:\\日本\\写真\\",
      "D:\\€uro – œuvre\\",
      "D:\\x\u0081y\\",
      "D:\\trailing blank \\",
      " D:\\leading blank\\",
      "\tD:\\tab\\",
      "D:\\it's\\",
      "D:\\ends in a blank ",
      "",
  };
  for (const char* folder : folders) {
    EXPECT_EQ(ReadBack({5000, folder, 7, 14000}), "") << folder;
  }
}

// The program folder decides where the write goes; the image folder is only a value to be written,
// and two rows fail because of it alone. The message is compared in full.
struct FailedWrite {
  const char* name;
  const char* program_folder;
  const char* image_folder;
  const char* message;
  bool needs_permission_bits = false;
};

TEST_F(SettingsFileTest, FailedWriteLeavesTheEarlierFile) {
  const std::string earlier = kExample;
  // A line end in the folder would end the item early. A comma calls for quotes, and a quote
  // inside them would close the item too soon, as the reader drops what follows it. The writer
  // must therefore refuse both names before touching the file.
  const FailedWrite failures[] = {
      {"the file is a folder", "C:\\Folder\\", "D:\\x\\",
       "Impossible d'écrire le fichier C:\\Folder\\Lumivel.par"},
      {"the program folder is missing", "C:\\Missing\\", "D:\\x\\",
       "Impossible d'écrire le fichier C:\\Missing\\Lumivel.par"},
      {"the drive is not ready", "E:\\Lumivel\\", "D:\\x\\", "Périphérique non prêt : E:"},
      {"a line end in the folder", "C:\\Lumivel\\", "D:\\x\r\ny\\",
       "Impossible d'écrire le fichier C:\\Lumivel\\Lumivel.par : nom de dossier incorrect"},
      {"a quote in a folder that needs quotes", "C:\\Lumivel\\", "D:\\a,\"b\\",
       "Impossible d'écrire le fichier C:\\Lumivel\\Lumivel.par : nom de dossier incorrect"},
      {"the program folder is read-only", "C:\\ReadOnly\\", "D:\\x\\",
       "Impossible d'écrire le fichier C:\\ReadOnly\\Lumivel.par", true},
  };
  std::ofstream(app_dir_ + "/Lumivel.par", std::ios::binary) << earlier;
  // A folder under the file's own name, which the writer can neither replace with a file nor
  // remove.
  temp_.MakeDir("c/Folder/Lumivel.par");
  temp_.Write("c/ReadOnly/Lumivel.par", earlier);
  // Comes after the earlier file has been written there, since nothing can be created in the
  // folder once its write bits are gone.
  fs::permissions(temp_.File("c/ReadOnly"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  for (const FailedWrite& f : failures) {
    if (f.needs_permission_bits && !test::PermissionBitsStopThisProcess()) continue;
    files_.SetProgramFolder(f.program_folder);
    try {
      WriteSettingsFile(files_, 1000, f.image_folder, 0, 2000);
      // Reached only when the write returned normally; the loop still goes on to the other rows.
      ADD_FAILURE() << f.name << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), f.message) << f.name;
    }
  }
  EXPECT_EQ(test::ReadAll(app_dir_ + "/Lumivel.par"), earlier);
  EXPECT_TRUE(fs::is_directory(temp_.File("c/Folder/Lumivel.par")));
  // The one entry is the folder Lumivel.par itself, so the failed write left no temporary file
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.File("c/Folder")), fs::directory_iterator()),
            1);
  EXPECT_EQ(std::distance(fs::directory_iterator(app_dir_), fs::directory_iterator()), 1);
  // The writer must report a missing program folder, not create it.
  EXPECT_FALSE(fs::exists(temp_.File("c/Missing")));
  if (test::PermissionBitsStopThisProcess()) {
    EXPECT_EQ(test::ReadAll(temp_.File("c/ReadOnly/Lumivel.par")), earlier);
  }
}

}  // namespace
}  // namespace lumivel
