// The settings file where Windows keeps it from being written: a failed write
// is a run-time error box naming the file, the earlier file stays whole and
// nothing is left beside it; where Windows lets the write happen, it happens.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/display/dispatch.h"
#include "platform/base/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"
#include "settings/settings.h"
#include "tests/support/windows_folder_fixture.h"

namespace lumivel::windows {
namespace {

using Names = std::vector<std::string>;

const char kEarlierBytes[] = " 3000 \r\nD:\\Anciennes\\\r\n2\r\n 8000 \r\n";
const char kLaterBytes[] = " 5000 \r\nD:\\Photos\\\r\n7\r\n 14000 \r\n";

void WriteEarlier(const FileSystem& files) {
  WriteSettingsFile(files, 3000, "D:\\Anciennes\\", 2, 8000);
}
void WriteLater(const FileSystem& files) {
  WriteSettingsFile(files, 5000, "D:\\Photos\\", 7, 14000);
}

auto Fields(const Settings& s) {
  return std::tuple(int(s.display_interval_ms), s.picture_folder, int(s.transition_setting),
                    int(s.animation_delay));
}

// The program in a folder of its own, on the system's drives.
struct ProgramFolder {
  explicit ProgramFolder(const std::string& host_folder)
      : host(host_folder), files(Drives(), System()) {
    files.SetProgramFolder(files.ToWindowsPath(host).value_or("?"));
  }
  std::string SettingsPath() const { return host + "Lumivel.par"; }
  std::string host;
  FileSystem files;
};

struct Outcome {
  std::optional<int> code;
  std::vector<headless::RecordedMessage> shown;
};

Outcome WriteLaterRecorded(const ProgramFolder& program) {
  headless::VirtualClock clock;
  headless::RecordingMessages messages(clock);
  Outcome outcome;
  outcome.code = RunHandler(messages, [&] { WriteLater(program.files); });
  outcome.shown = messages.shown;
  return outcome;
}

void ExpectFailedWrite(const ProgramFolder& program, const Outcome& outcome,
                       const std::string& what) {
  EXPECT_EQ(outcome.code, kExitRuntimeError) << what;
  ASSERT_EQ(outcome.shown.size(), 1u) << what;
  EXPECT_EQ(outcome.shown[0].title, "Lumivel") << what;
  EXPECT_EQ(outcome.shown[0].text, "Erreur d'exécution : Impossible d'écrire le fichier " +
                                       program.files.ProgramFolder() + "Lumivel.par")
      << what;
}

struct WriteFailure {
  const char* name;
  // Sets the case up after the earlier file was written: a handle to close
  // afterwards (or INVALID_HANDLE_VALUE); false in ready when it cannot.
  HANDLE (*prepare)(const ProgramFolder& program, bool& ready);
};

const WriteFailure kWriteFailures[] = {
    {"read-only attribute on the file",
     [](const ProgramFolder& program, bool& ready) {
       ready = test::SetAttributes(program.SettingsPath(), FILE_ATTRIBUTE_READONLY);
       return INVALID_HANDLE_VALUE;
     }},
    {"held by another program without sharing",
     [](const ProgramFolder& program, bool& ready) {
       const HANDLE held = CreateFileW(Win32Path(program.SettingsPath()).c_str(), GENERIC_READ, 0,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
       ready = held != INVALID_HANDLE_VALUE;
       return held;
     }},
};

void PrintTo(const WriteFailure& f, std::ostream* os) { *os << f.name; }

class WindowsSettingsWriteFailure : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(WindowsSettingsWriteFailure, LeavesTheEarlierFileWholeAndShowsARunTimeError) {
  const WriteFailure& f = GetParam();
  test::WindowsTempFolder temp;
  const ProgramFolder program(temp.path());
  WriteEarlier(program.files);
  bool ready = false;
  const HANDLE held = f.prepare(program, ready);
  ASSERT_TRUE(ready) << f.name;
  const Outcome outcome = WriteLaterRecorded(program);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  ExpectFailedWrite(program, outcome, f.name);
  EXPECT_EQ(test::ReadWholeFile(program.SettingsPath()), kEarlierBytes);
  EXPECT_EQ(temp.Names(), Names{"Lumivel.par"}) << "files left beside it";
}

INSTANTIATE_TEST_SUITE_P(Reliability, WindowsSettingsWriteFailure,
                         ::testing::ValuesIn(kWriteFailures), [](const auto& info) {
                           std::string n;
                           for (const char c : std::string(info.param.name))
                             n += c == ' ' || c == '-' ? '_' : c;
                           return n;
                         });

// A file another program holds without sharing is there but cannot be read:
// the defaults, as for a file without read permission on Linux.
TEST(WindowsSettingsRead, AFileHeldWithoutSharingIsPresentAndGivesTheDefaults) {
  test::WindowsTempFolder temp;
  const ProgramFolder program(temp.path());
  WriteEarlier(program.files);
  const HANDLE held = CreateFileW(Win32Path(program.SettingsPath()).c_str(), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Settings read{-7, "garbage", -7, -7};
  EXPECT_TRUE(ReadSettingsFile(program.files, program.files.ProgramFolder(), read));
  EXPECT_EQ(Fields(read), Fields(Settings{}));
  CloseHandle(held);
  EXPECT_TRUE(ReadSettingsFile(program.files, program.files.ProgramFolder(), read));
  EXPECT_EQ(Fields(read), Fields({3000, "D:\\Anciennes\\", 2, 8000})) << "once it is let go";
}

// On Windows the read-only attribute of a folder stops no file from being
// made in it (the shell uses it for folders it customises): the settings are
// written beside the program.
TEST(WindowsSettingsWrite, AFolderWithTheReadOnlyAttributeStillTakesTheSettings) {
  test::WindowsTempFolder temp;
  const std::string folder = temp.MakeFolder("prog");
  const ProgramFolder program(folder);
  WriteEarlier(program.files);
  ASSERT_TRUE(test::SetAttributes(folder, FILE_ATTRIBUTE_READONLY));
  const SettingsPlaces places = FindSettingsPlaces(program.files);
  EXPECT_EQ(SettingsFolderToWrite(program.files, places, std::nullopt),
            program.files.ProgramFolder());
  const Outcome outcome = WriteLaterRecorded(program);
  EXPECT_EQ(outcome.code, std::nullopt);
  EXPECT_TRUE(outcome.shown.empty());
  EXPECT_EQ(test::ReadWholeFile(program.SettingsPath()), kLaterBytes);
  EXPECT_EQ(temp.Names("prog"), Names{"Lumivel.par"});
}

// A full volume: a drive that scripts/windows.sh links, when it can, to a
// small file system of its own (LUMIVEL_TEST_FULL_DRIVE names its letter),
// filled here before the write.
TEST(WindowsSettingsWrite, AFullVolumeLeavesTheEarlierFileWholeAndShowsARunTimeError) {
  const char* drive = std::getenv("LUMIVEL_TEST_FULL_DRIVE");
  if (!drive || !IsDriveLetter(drive[0]))
    GTEST_SKIP() << "no small drive to fill: scripts/windows.sh makes one when it runs as root "
                    "and may mount a tmpfs";
  const std::string root = std::string(1, UpperDriveLetter(drive[0])) + ":/";
  const std::string folder = root + "prog-" + std::to_string(GetCurrentProcessId()) + "/";
  ASSERT_TRUE(System().replacer.MakeFolders(folder)) << folder;
  const ProgramFolder program(folder);
  WriteEarlier(program.files);

  const std::string filler = folder + "filler";
  const HANDLE fill =
      CreateFileW(Win32Path(filler).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(fill, INVALID_HANDLE_VALUE);
  const std::string block(4096, 'f');
  DWORD wrote = 0;
  while (WriteFile(fill, block.data(), DWORD(block.size()), &wrote, nullptr) && wrote > 0) {
  }
  const DWORD error = GetLastError();
  CloseHandle(fill);
  // Single bytes too, so that not even a short file finds room.
  const HANDLE more = CreateFileW(Win32Path(filler).c_str(), FILE_APPEND_DATA, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  while (more != INVALID_HANDLE_VALUE && WriteFile(more, "f", 1, &wrote, nullptr) && wrote > 0) {
  }
  if (more != INVALID_HANDLE_VALUE) CloseHandle(more);
  ASSERT_EQ(error, DWORD(ERROR_DISK_FULL)) << "the drive did not fill up";

  const Outcome outcome = WriteLaterRecorded(program);
  DeleteFileW(Win32Path(filler).c_str());
  ExpectFailedWrite(program, outcome, "full volume");
  EXPECT_EQ(test::ReadWholeFile(program.SettingsPath()), kEarlierBytes);
  DeleteFileW(Win32Path(program.SettingsPath()).c_str());
  std::vector<std::string> left;
  System().tree.List(folder, [&](const FolderEntry& e) {
    left.emplace_back(e.Name());
    return true;
  });
  EXPECT_EQ(left, Names{}) << "files left beside it";
  RemoveDirectoryW(Win32Path(folder).c_str());
}

// Where the program's folder takes no file, the settings go to the user's own
// folder, made for them.
TEST(WindowsSettingsWrite, AProgramFolderThatTakesNoFileSendsTheSettingsToAppData) {
  const char letter = test::FreeDriveLetter();
  DriveTable drives = Drives();
  drives.drives[letter] = std::string(1, letter) + ":/";
  FileSystem files(drives, System());
  files.SetProgramFolder(DriveText(letter) + "\\Windows\\System32\\");
  const SettingsPlaces places = FindSettingsPlaces(files);
  ASSERT_TRUE(places.user_folder);
  const std::string user_host = files.ToHostPath(*places.user_folder);
  const bool was_there = System().tree.KindOf(user_host) == EntryKind::Folder;
  EXPECT_EQ(SettingsFolderToWrite(files, places, std::nullopt), *places.user_folder);
  EXPECT_EQ(System().tree.KindOf(user_host), EntryKind::Folder);
  if (!was_there) RemoveDirectoryW(Win32Path(user_host).c_str());
}

}  // namespace
}  // namespace lumivel::windows
