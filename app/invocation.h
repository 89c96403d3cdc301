#pragma once
// What the command line and the host ask of the program.

#include <string>
#include <string_view>
#include <vector>

#include "platform/host_window.h"

namespace lumivel {

enum class RunMode { Preview, Configure, Show, Hack, Help, Version, BadArguments };

struct Invocation {
  RunMode mode = RunMode::Show;
  HostWindow host_window;  // hack mode: where the show draws
  std::string problem;     // bad arguments: what is wrong, in French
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

// The arguments of a command line, cut at each space: joined again by spaces
// they give the same line.
std::vector<std::string> SplitArguments(std::string_view command_line);

}  // namespace lumivel
