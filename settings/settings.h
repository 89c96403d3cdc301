#pragma once
// The four persisted settings and their file "Lumivel.par": beside the program,
// or in the user's own folder where the program's folder cannot be written.

#include <optional>
#include <string>

#include "platform/files/file_system.h"
#include "platform/base/numbers.h"

namespace lumivel {

inline constexpr const char* kSettingsFileName = "Lumivel.par";
// The picture folder when the file names none, and where the dialog falls back
// to on a system that names no pictures folder of the user's (Windows).
inline constexpr const char* kDefaultPictureFolder = "C:\\Windows\\";

struct Settings {
  Int16 display_interval_ms = 1000;
  std::string picture_folder = kDefaultPictureFolder;
  Int16 transition_setting = 0;
  Int16 animation_delay = 10000;
};

// Sets the defaults, then what program_folder + "Lumivel.par" holds; true when the
// file was present. Reading never fails: an item that does not read keeps its
// default.
bool ReadSettingsFile(const FileSystem& files, const std::string& app_folder, Settings& settings);

// Writes the four lines into the folder (Windows form, ending in "\"),
// replacing the file atomically; a failure is a run-time error and leaves the
// earlier file whole.
void WriteSettingsFile(const FileSystem& files, const std::string& folder, Int16 display_interval,
                       const std::string& image_folder, Int16 transition_setting,
                       Int16 animation_delay);
// The same into the program's folder.
void WriteSettingsFile(const FileSystem& files, Int16 display_interval,
                       const std::string& image_folder, Int16 transition_setting,
                       Int16 animation_delay);

// The two folders that may hold the file, in Windows form ending in "\".
struct SettingsPlaces {
  std::string program_folder;
  // The program's own folder in the user's configuration folder (lumivel\ on
  // Linux, Lumivel\ on Windows); nothing where the system names none that the
  // program's paths can hold.
  std::optional<std::string> user_folder;
};
SettingsPlaces FindSettingsPlaces(const FileSystem& files);

struct SettingsRead {
  Settings settings;
  std::optional<std::string> folder;  // whose file was read; nothing when neither holds one
};
// The file beside the program, else the user's. Without either the picture
// folder is DefaultPictureFolder.
SettingsRead ReadSettings(const FileSystem& files, const SettingsPlaces& places);

// Where the dialog writes: where it read; without a file, beside the program
// when new files can be made there, else in the user's folder, made first.
std::string SettingsFolderToWrite(const FileSystem& files, const SettingsPlaces& places,
                                  const std::optional<std::string>& read_from);

// The line for standard error when neither folder holds the file, naming both
// as host paths.
std::string MissingSettingsNote(const FileSystem& files, const SettingsPlaces& places);

// The user's pictures folder, where the system names one; else kDefaultPictureFolder.
std::string DefaultPictureFolder(const FileSystem& files);

}  // namespace lumivel
