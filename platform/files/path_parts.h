#pragma once
// The one place where paths are cut into parts, for every system and both
// forms: Windows paths ("\" and "/") and host paths.

#include <string_view>
#include <vector>

namespace lumivel {

// The components between separators, in order; empty ones and "." left out,
// ".." kept.
std::vector<std::string_view> PathComponents(std::string_view path, std::string_view separators);
// The same where each ".." takes away the component before it; at the top
// there is nothing to take away, so nothing climbs above the start.
std::vector<std::string_view> LexicalComponents(std::string_view path, std::string_view separators);

// A path cut after its last separator: the folder keeps that separator, the
// name is what follows it. Without a separator the whole path is the name.
struct PathSplit {
  std::string_view folder;
  std::string_view name;
};
PathSplit SplitAtLastSeparator(std::string_view path, std::string_view separators);

}  // namespace lumivel
