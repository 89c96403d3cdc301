#pragma once
// The run modes, over the platform's interfaces: the real program and the
// headless tests run this same code.

#include <optional>
#include <string>

#include "app/invocation.h"
#include "platform/base/errors.h"
#include "platform/platform.h"
#include "show/show_window.h"

namespace lumivel {

struct RunOutcome {
  // Nothing while a headless run goes on past its test's time.
  std::optional<int> exit_code;
  // An error that no message box could show, for main to print: no display,
  // arguments it cannot use.
  std::optional<RuntimeError> unshown_error;
  // What main prints on standard output: the help, the version.
  std::string printed = {};
};

// Help and version print and end; so do bad arguments, with 2. Preview ends
// at once, and so does a copy that finds another one running (in hack mode one
// copy runs per monitor: no lock); then the settings file, and the settings
// dialog or the show in `show`. In hack mode `platform` is a backend that
// draws into the host's window.
RunOutcome RunProgram(Platform& platform, ShowWindow& show, const Invocation& invocation);
// The invocation of platform.command_line alone, as tests give it.
RunOutcome RunProgram(Platform& platform, ShowWindow& show);

// What the program's entry prints of the outcome (what it has for standard
// output, the error no box could show on standard error), and its exit code.
int FinishRun(const RunOutcome& outcome);

}  // namespace lumivel
