// Any bytes as "Lumivel.par": the reader reports the file present, never fails,
// and what it read, written back, reads the same.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/posix/posix_system.h"
#include "platform/base/utf8.h"
#include "settings/settings.h"
#include "tests/fuzz/fuzz_fixture.h"

namespace lumivel::fuzz {
namespace {

constexpr const char* kApp = "C:\\Lumivel\\";

struct Setup {
  Setup() {
    std::filesystem::create_directories(ScratchFolder() + "/c/Lumivel");
    files.SetProgramFolder(kApp);
  }
  std::string file = ScratchFolder() + "/c/Lumivel/Lumivel.par";
  FileSystem files{DriveTable{{{'C', ScratchFolder() + "/c"}}}, posix::System()};
};

std::string Shown(const Settings& s) {
  return std::to_string(s.display_interval_ms) + " [" + s.picture_folder + "] " +
         std::to_string(s.transition_setting) + " " + std::to_string(s.animation_delay);
}

bool Same(const Settings& a, const Settings& b) {
  return a.display_interval_ms == b.display_interval_ms && a.picture_folder == b.picture_folder &&
         a.transition_setting == b.transition_setting && a.animation_delay == b.animation_delay;
}

}  // namespace
}  // namespace lumivel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivel;
  using namespace lumivel::fuzz;
  static Setup setup;
  WriteFile(setup.file, data, size);

  Settings read;
  if (!ReadSettingsFile(setup.files, kApp, read))
    Finding("the file is there, yet reported missing");
  if (read.picture_folder.find_first_of(std::string("\r\n", 2)) != std::string::npos)
    Finding("a line end in the folder: " + Shown(read));
  if (!utf8::IsValid(read.picture_folder)) Finding("the folder is not UTF-8: " + Shown(read));

  // The dialog writes back what the show read; a folder the writer refuses is
  // reported, anything it writes must read the same.
  try {
    WriteSettingsFile(setup.files, read.display_interval_ms, read.picture_folder,
                      read.transition_setting, read.animation_delay);
  } catch (const RuntimeError&) {
    return 0;
  }
  Settings again;
  if (!ReadSettingsFile(setup.files, kApp, again)) Finding("the written file is reported missing");
  if (!Same(read, again)) Finding("written " + Shown(read) + ", read back " + Shown(again));
  return 0;
}
