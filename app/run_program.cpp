#include "app/run_program.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "app/usage.h"
#include "platform/display/dispatch.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "transitions/transition_table.h"

namespace lumivel {

namespace {

// The settings file, read before the display opens: it lives beside the
// program or in the user's folder, not on the pictures' share. An error waits
// for the display that its box needs.
struct StartSettings {
  SettingsPlaces places;
  SettingsRead read;
  std::exception_ptr error;
};

StartSettings ReadStartSettings(const FileSystem& files) {
  StartSettings start;
  try {
    start.places = FindSettingsPlaces(files);
    start.read = ReadSettings(files, start.places);
  } catch (...) {
    start.error = std::current_exception();
  }
  return start;
}

// From the settings file to the show's start, as one handler: where the
// program ends before its window, it ends by EndProgram.
void StartUp(Platform& platform, RunMode mode, ShowWindow& show, const StartSettings& start) {
  if (start.error) std::rethrow_exception(start.error);
  const SettingsPlaces& places = start.places;
  const SettingsRead& read = start.read;
  if (mode == RunMode::Configure) {
    RunConfigureMode(platform, read.settings, TransitionListEntries(), read.folder);
    EndProgram(kExitNormal);
  }
  if (!read.folder) {
    platform.messages.WriteNote(MissingSettingsNote(platform.files, places));
    platform.messages.ShowErrorMessage("Le paramétrage n'a pas été effectué", "Lumivel");
    EndProgram(kExitReportedProblem);
  }
  show.Load(read.settings);
}

// The modes that end before the display: nothing for the others.
std::optional<RunOutcome> EndsAtOnce(const Invocation& invocation) {
  switch (invocation.mode) {
    case RunMode::Help:
      return RunOutcome{kExitNormal, {}, UsageText()};
    case RunMode::Version:
      return RunOutcome{kExitNormal, {}, VersionText()};
    case RunMode::BadArguments:
      return RunOutcome{kExitReportedProblem, RuntimeError(invocation.problem)};
    case RunMode::Preview:
      return RunOutcome{kExitNormal, {}};
    case RunMode::Configure:
    case RunMode::Show:
    case RunMode::Hack:
      break;
  }
  return std::nullopt;
}

// False when standard output did not take it all (a full disk, a closed pipe).
bool Print(const std::string& text) {
  if (text.empty()) return true;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && written;
}

}  // namespace

RunOutcome RunProgram(Platform& platform, ShowWindow& show, const Invocation& invocation) {
  if (std::optional<RunOutcome> ended = EndsAtOnce(invocation)) return *std::move(ended);
  if (invocation.mode != RunMode::Hack && platform.lock.AnotherCopyRunning())
    return {kExitNormal, {}};
  const StartSettings start = ReadStartSettings(platform.files);
  // The folder is listed and the first picture decoded while the display opens.
  if (!start.error && start.read.folder && invocation.mode != RunMode::Configure)
    show.StartListing(start.read.settings);
  if (std::optional<RuntimeError> error = platform.events.OpenDisplay())
    return {kExitRuntimeError, std::move(error)};
  const std::optional<int> ended =
      RunHandler(platform.messages, [&] { StartUp(platform, invocation.mode, show, start); });
  if (ended) return {ended, {}};
  return {platform.events.RunWindow(show), {}};
}

RunOutcome RunProgram(Platform& platform, ShowWindow& show) {
  return RunProgram(platform, show, ParseInvocation(SplitArguments(platform.command_line), ""));
}

int FinishRun(const RunOutcome& outcome) {
  if (!Print(outcome.printed)) {
    std::fprintf(stderr, "Lumivel : la sortie standard n'a pas pris le texte.\n");
    return kExitRuntimeError;
  }
  if (outcome.unshown_error) std::fprintf(stderr, "Lumivel : %s\n", outcome.unshown_error->what());
  std::fflush(stderr);
  return outcome.exit_code.value_or(kExitRuntimeError);
}

}  // namespace lumivel
