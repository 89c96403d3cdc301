#pragma once
// What --help and --version print.

#include <string>

namespace lumivel {

// How to use the program, in French; ends with a line break.
std::string UsageText();
// "lumivel <version>" and a line break.
std::string VersionText();

}  // namespace lumivel
