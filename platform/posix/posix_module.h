#pragma once
// A shared module loaded at run time, for the parts of the program that most
// runs never need (Qt, for the dialog and the message boxes): the program
// starts without loading them.

#include <string>
#include <vector>

namespace lumivel::posix {

struct LoadedSymbol {
  void* address = nullptr;  // nullptr when no module had it
  std::string error;        // then why, for the last place tried
};

// The symbol of the first of `paths` that loads and has it. The module stays
// loaded until the process ends.
LoadedSymbol LoadModuleSymbol(const std::vector<std::string>& paths, const char* symbol);

}  // namespace lumivel::posix
