// The folders, drives and session lock the system gives the program.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/files/file_system.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_instance_lock.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"
#include "settings/settings.h"
#include "tests/support/windows_folder_fixture.h"

namespace lumivel::windows {
namespace {

// Gives a folder from the environment in the host form, so it can be compared directly with what
// the system's folders return. An unset variable gives 0 and so an empty string. A value too long
// for the buffer makes the call return the size it needs, which the second half of the check turns
// into an empty string too.
std::string Environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(name, value, 32768);
  if (n == 0 || n >= 32768) return "";
  return AsFolder(HostPath(value));
}

// The string is built from the returned length, so a failed call, which returns 0, gives an empty
// path.
std::wstring ModulePath() {
  wchar_t path[32768];
  const DWORD n = GetModuleFileNameW(nullptr, path, 32768);
  return std::wstring(path, n);
}

std::string ThisProgram() { return HostPath(ModulePath()); }

TEST(WindowsUserFoldersTest, TheSystemsFoldersInTheHostForm) {
  const UserFolders& folders = System().folders;
  const std::optional<std::string> program = folders.ProgramFolder();
  ASSERT_TRUE(program);
  // The folder must end with its slash for this join to give the whole path, and the test binary
  // must keep this file name.
  EXPECT_EQ(*program + "test_platform_windows.exe", ThisProgram());
  EXPECT_EQ(folders.HomeFolder(), Environment(L"USERPROFILE"));
  EXPECT_EQ(folders.ConfigFolder(), Environment(L"APPDATA"));
  const struct {
    const char* what;
    std::optional<std::string> folder;
  } cases[] = {
      {"program", program},
      {"home", folders.HomeFolder()},
      {"configuration", folders.ConfigFolder()},
      {"runtime", folders.RuntimeFolder()},
      {"pictures", folders.PicturesFolder()},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.folder) << c.what;
    // A bare root such as "C:/" is exactly three characters long, so it does not pass for one of
    // these folders.
    EXPECT_TRUE(c.folder->size() > 3 && (*c.folder)[1] == ':' && c.folder->back() == '/')
        << c.what << ": " << *c.folder;
    EXPECT_TRUE((*c.folder)[0] >= 'A' && (*c.folder)[0] <= 'Z') << c.what << ": " << *c.folder;
    EXPECT_EQ(c.folder->find('\\'), std::string::npos) << c.what << ": " << *c.folder;
    EXPECT_EQ(System().tree.KindOf(*c.folder), EntryKind::Folder) << c.what << ": " << *c.folder;
  }
}

// Where the program's folder cannot be written, the settings go to
// %APPDATA%\Lumivel\, as Windows programs name their folders there.
TEST(WindowsUserFoldersTest, TheUserSettingsLiveInAppDataLumivel) {
  FileSystem files(Drives(), System());
  files.SetProgramFolder("C:\\Program Files\\Lumivel\\");
  const SettingsPlaces places = FindSettingsPlaces(files);
  const std::optional<std::string> app_data = files.ToWindowsPath(Environment(L"APPDATA"));
  ASSERT_TRUE(app_data);
  EXPECT_EQ(places.user_folder, *app_data + "Lumivel\\");
  EXPECT_EQ(places.program_folder, "C:\\Program Files\\Lumivel\\");
}

TEST(WindowsDrivesTest, EveryDriveOfTheSystemAsItsRoot) {
  const DriveTable drives = Drives();
  ASSERT_TRUE(drives.drives.count('C'));
  EXPECT_EQ(drives.drives.at('C'), "C:/");
  if (test::UnderWine()) {
    ASSERT_TRUE(drives.drives.count('Z')) << "Wine's drive for the Linux root";
    EXPECT_EQ(drives.drives.at('Z'), "Z:/");
  }
  const DWORD letters = GetLogicalDrives();
  for (const auto& [letter, root] : drives.drives) {
    // Bit 0 of the mask stands for A: for 'C' the shift is 2 and the bit tested is 4.
    EXPECT_TRUE(letters & (DWORD(1) << (letter - 'A'))) << letter;
    EXPECT_EQ(root, std::string(1, letter) + ":/");
  }
  EXPECT_FALSE(drives.drives.count(test::FreeDriveLetter()));
}

TEST(WindowsDrivesTest, DescriptionsAreTheLabelOrRemoteNameAndNothingElsewhere) {
  EXPECT_EQ(DriveDescription(test::FreeDriveLetter()), "");
  EXPECT_EQ(DriveDescription('1'), "");
  // A local drive's description is its volume's label, whatever it is.
  wchar_t label[MAX_PATH + 1] = {};
  if (GetVolumeInformationW(L"C:\\", label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) {
    // Asked with a small letter, while the label was read through "C:\", so the case of the letter
    // must not matter.
    EXPECT_EQ(DriveDescription('c'), Utf8(label));
  }
}

// Each test its own mutex, so that the tests and a real copy of the program
// running meanwhile do not meet.
std::string LockName(const char* test) {
  // The process id is the same throughout a run, so two locks made from one test name meet, while
  // a second run of the tests at the same time gets other names.
  return std::string("Lumivel.Test.") + test + "." + std::to_string(GetCurrentProcessId());
}

TEST(WindowsSessionLockTest, OneCopyAtATimeInTheProcessUntilItIsReleased) {
  const std::string name = LockName("InProcess");
  SessionInstanceLock first(name);
  EXPECT_FALSE(first.AnotherCopyRunning());
  // A lock must not take its own hold for another copy's.
  EXPECT_FALSE(first.AnotherCopyRunning()) << "asking again";
  {
    SessionInstanceLock second(name);
    EXPECT_TRUE(second.AnotherCopyRunning());
  }
  // The second lock is already destroyed here, and its end must not have let go of the first one's
  // hold.
  EXPECT_TRUE(SessionInstanceLock(name).AnotherCopyRunning()) << "the second one took nothing";
  first.Release();
  SessionInstanceLock third(name);
  EXPECT_FALSE(third.AnotherCopyRunning());
  {
    SessionInstanceLock gone(LockName("Destroyed"));
    EXPECT_FALSE(gone.AnotherCopyRunning());
  }
  // The earlier lock of this name was never released by a call, so its destructor has to do it.
  EXPECT_FALSE(SessionInstanceLock(LockName("Destroyed")).AnotherCopyRunning());
}

// The lock as another process sees it: this program run again with only the
// child's test, which answers through its exit code.
constexpr int kChildSawACopy = 10, kChildSawNone = 20;

TEST(WindowsSessionLockChild, ReportsWhetherAnotherCopyRuns) {
  const char* name = std::getenv("LUMIVEL_TEST_LOCK_NAME");
  if (!name) GTEST_SKIP() << "run by WindowsSessionLockTest in a process of its own";
  SessionInstanceLock lock(name);
  // Leaving from inside the test puts the answer in the exit code, where 10 and 20 cannot be
  // confused with the 0 or 1 of a normal test run.
  std::exit(lock.AnotherCopyRunning() ? kChildSawACopy : kChildSawNone);
}

// Passes the lock's name through this process's own environment, which the child inherits because
// no other block is given. Returns the child's exit code, or -1 when it could not be started.
int RunChild(const std::string& lock_name) {
  SetEnvironmentVariableW(L"LUMIVEL_TEST_LOCK_NAME", Wide(lock_name).c_str());
  std::wstring command = L"\"" + ModulePath() +
                         L"\" --gtest_filter=WindowsSessionLockChild.ReportsWhetherAnotherCopyRuns";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // With no program name given, the program is taken from the command line, so the quotes keep a
  // path with spaces whole. The call may write into that text, hence a string that can be changed.
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  // Cleared before the result is looked at, so that a failed start does not leave it set: the
  // child's test, run in this process, would then end the whole run.
  SetEnvironmentVariableW(L"LUMIVEL_TEST_LOCK_NAME", nullptr);
  if (!started) return -1;
  // After a minute without an end, the code read below is STILL_ACTIVE (259), which matches
  // neither answer.
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(code);
}

TEST(WindowsSessionLockTest, AnotherProcessSeesTheCopyRunningUntilItIsReleased) {
  const std::string name = LockName("OtherProcess");
  // The child's hold ends with its process, and RunChild waits for that, so the lock made next
  // finds the name free.
  EXPECT_EQ(RunChild(name), kChildSawNone) << "nobody holds it yet";
  SessionInstanceLock lock(name);
  ASSERT_FALSE(lock.AnotherCopyRunning());
  EXPECT_EQ(RunChild(name), kChildSawACopy);
  lock.Release();
  EXPECT_EQ(RunChild(name), kChildSawNone);
}

}  // namespace
}  // namespace lumivel::windows
