#include "app/run_program.h"

#include <string>
#include <utility>

#include "platform/dispatch.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"

namespace lumivel {

namespace {

// From the settings file to the show's start, as one handler: where the
// program ends before its window, it ends by EndProgram.
void StartUp(Platform& platform, RunMode mode, ShowWindow& show) {
  const SettingsPlaces places = FindSettingsPlaces(platform.files);
  const SettingsRead read = ReadSettings(platform.files, places);
  if (mode == RunMode::Configure) {
    RunConfigureMode(platform, read.settings, read.folder);
    EndProgram(kExitNormal);
  }
  if (!read.folder) {
    platform.messages.WriteNote(MissingSettingsNote(platform.files, places));
    platform.messages.ShowErrorMessage("Le paramétrage n'a pas été effectué", "Lumivel");
    EndProgram(kExitReportedProblem);
  }
  show.Load(read.settings, places.program_folder);
}

}  // namespace

RunMode ParseRunMode(std::string_view command_line) {
  const std::string_view start = command_line.substr(0, 2);
  if (start == "/p") return RunMode::Preview;
  if (start == "/c") return RunMode::Configure;
  return RunMode::Show;
}

RunOutcome RunProgram(Platform& platform, ShowWindow& show) {
  const RunMode mode = ParseRunMode(platform.command_line);
  if (mode == RunMode::Preview || platform.lock.AnotherCopyRunning()) return {kExitNormal, {}};
  if (std::optional<RuntimeError> error = platform.events.OpenDisplay())
    return {kExitRuntimeError, std::move(error)};
  const std::optional<int> ended =
      RunHandler(platform.messages, [&] { StartUp(platform, mode, show); });
  if (ended) return {ended, {}};
  return {platform.events.RunWindow(show), {}};
}

}  // namespace lumivel
