// Any bytes as "Lumivel.par": the reader reports the file present, never fails,
// and what it read, written back, reads the same.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/utf8.h"
#include "settings/settings.h"

namespace lumivel::fuzz {
namespace {

constexpr const char* kApp = "C:\\Lumivel\\";

struct Setup {
  Setup() {
    std::filesystem::create_directories(ScratchFolder() + "/c/Lumivel");
    files.SetProgramFolder(kApp);
  }
  std::string file = ScratchFolder() + "/c/Lumivel/Lumivel.par";
  FileSystem files{DriveTable{{{'C', ScratchFolder() + "/c"}}}};
};

std::string Shown(const Settings& s) {
  return std::to_string(s.DisplayInterval) + " [" + s.ImageFolder + "] " +
         std::to_string(s.TransitionSetting) + " " + std::to_string(s.AnimationDelay);
}

bool Same(const Settings& a, const Settings& b) {
  return a.DisplayInterval == b.DisplayInterval && a.ImageFolder == b.ImageFolder &&
         a.TransitionSetting == b.TransitionSetting && a.AnimationDelay == b.AnimationDelay;
}

}  // namespace
}  // namespace lumivel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivel;
  using namespace lumivel::fuzz;
  static Setup setup;
  WriteFile(setup.file, data, size);

  Settings read;
  if (!ReadSettingsFile(setup.files, kApp, read)) Finding("the file is there, yet reported missing");
  if (read.ImageFolder.find_first_of(std::string("\r\n", 2)) != std::string::npos)
    Finding("a line end in the folder: " + Shown(read));
  if (!utf8::IsValid(read.ImageFolder)) Finding("the folder is not UTF-8: " + Shown(read));

  // The dialog writes back what the show read; a folder the writer refuses is
  // reported, anything it writes must read the same.
  try {
    WriteSettingsFile(setup.files, read.DisplayInterval, read.ImageFolder, read.TransitionSetting,
                      read.AnimationDelay);
  } catch (const RuntimeError&) {
    return 0;
  }
  Settings again;
  if (!ReadSettingsFile(setup.files, kApp, again)) Finding("the written file is reported missing");
  if (!Same(read, again)) Finding("written " + Shown(read) + ", read back " + Shown(again));
  return 0;
}
