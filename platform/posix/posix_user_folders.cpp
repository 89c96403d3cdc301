#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/path_parts.h"
#include "platform/posix/posix_system.h"

namespace lumivel::posix {

namespace {

// An absolute folder named by the variable, ending in "/".
std::optional<std::string> FolderFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || value[0] != '/') return std::nullopt;
  std::string folder = value;
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::optional<std::string> PosixUserFolders::ProgramFolder() const {
  std::string exe(256, '\0');
  while (true) {
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n < 0) return std::nullopt;
    if (std::size_t(n) < exe.size()) {
      exe.resize(std::size_t(n));
      break;
    }
    exe.resize(exe.size() * 2);
  }
  return std::string(SplitAtLastSeparator(exe, "/").folder);
}

std::optional<std::string> PosixUserFolders::HomeFolder() const { return FolderFrom("HOME"); }

std::optional<std::string> PosixUserFolders::ConfigFolder() const {
  if (std::optional<std::string> config = FolderFrom("XDG_CONFIG_HOME")) return config;
  const std::optional<std::string> home = HomeFolder();
  if (!home) return std::nullopt;
  return *home + ".config/";
}

std::optional<std::string> PosixUserFolders::RuntimeFolder() const {
  std::optional<std::string> runtime = FolderFrom("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && (stat(runtime->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return std::nullopt;
  return runtime;
}

}  // namespace lumivel::posix
