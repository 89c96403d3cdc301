/*
 * Tries the paths in order with dlopen, then dlsym, and stops at the first non-null address.
 */
#include "platform/posix/posix_module.h"

#include <dlfcn.h>

namespace lumivel::posix {

LoadedSymbol LoadModuleSymbol(const std::vector<std::string>& paths, const char* symbol) {
  LoadedSymbol found;
  for (const std::string& path : paths) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = dlerror();
      found.error = why ? why : path;
      continue;
    }
    // After an earlier failure, error stays filled beside a valid address, so success shows in
    // address alone.
    if ((found.address = dlsym(module, symbol))) return found;
    found.error = path + " : " + symbol + " manque";
  }
  return found;
}

}  // namespace lumivel::posix
