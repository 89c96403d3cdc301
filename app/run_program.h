#pragma once
// The run modes, over the platform's interfaces: the real program and the
// headless tests run this same code.

#include <optional>
#include <string_view>

#include "platform/errors.h"
#include "platform/platform.h"
#include "show/show_window.h"

namespace lumivel {

enum class RunMode { Preview, Configure, Show };

// The first two characters of the command line decide, letter case included:
// "/p" preview, "/c" configure, anything else the show.
RunMode ParseRunMode(std::string_view command_line);

struct RunOutcome {
  // Nothing while a headless run goes on past its test's time.
  std::optional<int> exit_code;
  // An error that no message box could show, for main to print: no display.
  std::optional<RuntimeError> unshown_error;
};

// Preview ends at once, and so does a copy that finds another one running;
// then the settings file, and the settings dialog or the show in `show`.
RunOutcome RunProgram(Platform& platform, ShowWindow& show);

}  // namespace lumivel
