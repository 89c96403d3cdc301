#pragma once
// The four persisted settings and their file "Lumivel.par" beside the program.

#include <string>

#include "platform/file_system.h"
#include "platform/numbers.h"

namespace lumivel {

inline constexpr const char* kSettingsFileName = "Lumivel.par";
// The picture folder when the file names none, and where the dialog falls back to.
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

// Writes the four lines into the program's folder, replacing the file
// atomically; a failure is a run-time error and leaves the earlier file whole.
void WriteSettingsFile(const FileSystem& files, Int16 display_interval,
                       const std::string& image_folder, Int16 transition_setting,
                       Int16 animation_delay);

}  // namespace lumivel
