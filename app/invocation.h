#pragma once
// What the command line and the host ask of the program.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/host_window.h"

namespace lumivel {

enum class RunMode { Preview, Configure, Show, Hack, Help, Version, BadArguments };

struct Invocation {
  RunMode mode = RunMode::Show;
  HostWindow host_window;  // hack mode: where the show draws
  std::string problem;     // bad arguments: what is wrong, in French
  // Configure mode on Windows: the window that owns the dialog ("/c:HWND"); 0 for none.
  std::uint32_t dialog_owner = 0;
};

// The first two characters of the command line decide, letter case included:
// "/p" preview, "/c" configure, anything else the show.
RunMode ParseRunMode(std::string_view command_line);

// "--help" or "--version" as the first argument; then hack mode, as a screen
// saver host starts its hacks: -window-id ID (or --window-id), else
// $XSCREENSAVER_WINDOW (`host_variable`, empty when unset), else -root (or
// --root); then the first two characters of the arguments joined by spaces.
Invocation ParseInvocation(const std::vector<std::string>& arguments,
                           const std::string& host_variable);

// Windows: what follows the program's name in the process's command line (the
// name in quotes, or up to the first blank) and the blanks after it.
std::string_view ArgumentsAfterProgramName(std::string_view command_line);

// Windows: the first two characters alone decide, as the screen-saver host
// writes them; "/c:HWND" names the dialog's owner. No options, no hack mode.
Invocation ParseWindowsInvocation(std::string_view arguments);

// The arguments of a command line, cut at each space: joined again by spaces
// they give the same line.
std::vector<std::string> SplitArguments(std::string_view command_line);

}  // namespace lumivel
