/*
 * Cuts paths on their text alone, asking no file system, into views of the caller's string, which
 * must outlive them.
 */
#include "platform/files/path_parts.h"

#include <algorithm>

namespace lumivel {

std::vector<std::string_view> PathComponents(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    // Past the last part this is size + 1 and ends the loop: "a/b" has ends 1 and 3, then start 4.
    start = end + 1;
  }
  return parts;
}

std::vector<std::string_view> LexicalComponents(std::string_view path,
                                                std::string_view separators) {
  std::vector<std::string_view> parts;
  for (const std::string_view part : PathComponents(path, separators)) {
    if (part != "..") {
      parts.push_back(part);
    } else if (!parts.empty()) {
      // A link goes like a plain folder, wherever it leads: "link/.." is the start again.
      parts.pop_back();
    }
  }
  return parts;
}

PathSplit SplitAtLastSeparator(std::string_view path, std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  if (last == std::string_view::npos) return {{}, path};
  return {path.substr(0, last + 1), path.substr(last + 1)};
}

}  // namespace lumivel
