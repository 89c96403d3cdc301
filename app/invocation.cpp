/*
 * Turns a command line into an Invocation, by two routes. ParseInvocation takes split arguments
 * and the host's window variable, tries the options in a fixed order and falls back on the
 * two-character rule of ParseRunMode. ParseWindowsInvocation applies that rule straight to the raw
 * line that ArgumentsAfterProgramName leaves. An unusable window id becomes a BadArguments result
 * with its message on the first route, and owner 0 on the second.
 */
#include "app/invocation.h"

#include <algorithm>

namespace lumivel {

namespace {

constexpr const char* kSeeHelp = " (lumivel --help)";

bool IsOption(const std::string& argument, std::string_view name) {
  return argument == std::string("-").append(name) || argument == std::string("--").append(name);
}

Invocation Bad(std::string problem) {
  return {RunMode::BadArguments, {}, std::move(problem) + kSeeHelp};
}

Invocation InWindow(std::uint32_t id) { return {RunMode::Hack, {false, id}, {}}; }

// -window-id ID wherever it stands; nothing when it is not there.
std::optional<Invocation> WindowIdOption(const std::vector<std::string>& arguments) {
  const auto it = std::find_if(arguments.begin(), arguments.end(),
                               [](const std::string& a) { return IsOption(a, "window-id"); });
  if (it == arguments.end()) return std::nullopt;
  // Tested before it + 1 is read: an option in last place has no value after it.
  if (it + 1 == arguments.end()) return Bad(*it + " attend le numéro d'une fenêtre");
  if (const std::optional<std::uint32_t> id = ParseWindowId(*(it + 1))) return InWindow(*id);
  return Bad(*it + " attend le numéro d'une fenêtre (0x... ou décimal), pas « " + *(it + 1) + " »");
}

std::string Joined(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) line += (i > 0 ? " " : "") + arguments[i];
  return line;
}

}  // namespace

RunMode ParseRunMode(std::string_view command_line) {
  const std::string_view start = command_line.substr(0, 2);
  if (start == "/p") return RunMode::Preview;
  if (start == "/c") return RunMode::Configure;
  return RunMode::Show;
}

Invocation ParseInvocation(const std::vector<std::string>& arguments,
                           const std::string& host_variable) {
  if (!arguments.empty() && arguments.front() == "--help") return {RunMode::Help, {}, {}};
  if (!arguments.empty() && arguments.front() == "--version") return {RunMode::Version, {}, {}};
  // A bad id ends here too, as BadArguments: it does not fall through to the variable or to -root.
  if (std::optional<Invocation> in_window = WindowIdOption(arguments)) return *in_window;
  if (!host_variable.empty()) {
    if (const std::optional<std::uint32_t> id = ParseWindowId(host_variable)) return InWindow(*id);
    return Bad("XSCREENSAVER_WINDOW ne désigne pas une fenêtre : « " + host_variable + " »");
  }
  if (std::any_of(arguments.begin(), arguments.end(),
                  [](const std::string& a) { return IsOption(a, "root"); })) {
    return {RunMode::Hack, {true, 0}, {}};
  }
  // The joining space counts as a character: "/" and "c" give "/ c", which is the show, not the
  // settings.
  return {ParseRunMode(Joined(arguments)), {}, {}};
}

std::string_view ArgumentsAfterProgramName(std::string_view command_line) {
  std::size_t at = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    const std::size_t quote = command_line.find('"', 1);
    // A quote that is never closed takes the whole line as the name and leaves no arguments.
    at = quote == std::string_view::npos ? command_line.size() : quote + 1;
  } else {
    // With no blank, npos is cut down to the line's length, which keeps the substr below in range.
    at = std::min(command_line.find_first_of(" \t"), command_line.size());
  }
  while (at < command_line.size() && (command_line[at] == ' ' || command_line[at] == '\t')) ++at;
  return command_line.substr(at);
}

Invocation ParseWindowsInvocation(std::string_view arguments) {
  Invocation invocation{ParseRunMode(arguments), {}, {}};
  if (invocation.mode == RunMode::Configure && arguments.substr(2, 1) == ":") {
    // "/c:1234 x" has its blank at 7, so 7 - 3 = 4 characters are taken; without a blank the count
    // is huge and substr stops at the end.
    const std::string_view owner = arguments.substr(3, arguments.find_first_of(" \t") - 3);
    invocation.dialog_owner = ParseWindowId(owner).value_or(0);
  }
  return invocation;
}

std::vector<std::string> SplitArguments(std::string_view command_line) {
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = command_line.find(' ', start);
    // Two spaces in a row give an empty argument, and an empty line gives one empty argument, so
    // joining restores the line exactly.
    arguments.emplace_back(command_line.substr(start, space - start));
    if (space == std::string_view::npos) return arguments;
    start = space + 1;
  }
}

}  // namespace lumivel
