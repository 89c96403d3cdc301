#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/files/path_parts.h"
#include "platform/posix/posix_system.h"

namespace lumivel::posix {

namespace {

// user-dirs.dirs has a few short lines; more than this is not such a file.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The shell word at the start of the text: quoted by ' or ", or bare up to a
// blank or a comment; a backslash takes the next character as it is (but
// within ''). Nothing when a quote is left open.
std::optional<std::string> ShellWord(std::string_view text) {
  std::string word;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == 0 && (IsBlank(c) || c == '#')) break;
    if (c == quote) {
      quote = 0;
    } else if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (c == '\\' && quote != '\'' && i + 1 < text.size()) {
      word += text[++i];
    } else {
      word += c;
    }
  }
  if (quote != 0) return std::nullopt;
  return word;
}

// Takes "$HOME" or "${HOME}" off the start of the value (inside a leading
// double quote too); true when it was there.
bool TakeHome(std::string& value) {
  const std::size_t at = value.starts_with('"') ? 1 : 0;
  for (const std::string_view name : {"${HOME}", "$HOME"}) {
    if (value.compare(at, name.size(), name) != 0) continue;
    const std::size_t next = at + name.size();
    if (next == value.size() || value[next] == '/' || value[next] == '"' || IsBlank(value[next])) {
      value.erase(at, name.size());
      return true;
    }
  }
  return false;
}

// The folder one line gives the key, see UserDirFromFile.
std::optional<std::string> UserDirLine(std::string_view line, std::string_view key,
                                       const std::optional<std::string>& home) {
  line = SkipBlanks(line);
  if (!line.starts_with(key)) return std::nullopt;
  line = SkipBlanks(line.substr(key.size()));
  if (!line.starts_with('=')) return std::nullopt;
  std::string value(SkipBlanks(line.substr(1)));
  const bool relative = TakeHome(value);
  std::optional<std::string> folder = ShellWord(value);
  if (!folder) return std::nullopt;
  if (relative) {
    if (!home) return std::nullopt;
    const std::size_t slashes = folder->find_first_not_of('/');
    folder = *home + folder->substr(slashes == std::string::npos ? folder->size() : slashes);
  } else if (folder->empty() || folder->front() != '/') {
    return std::nullopt;
  }
  if (folder->back() != '/') *folder += '/';
  return folder;
}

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

std::optional<std::string> PosixUserFolders::PicturesFolder() const {
  const std::optional<std::string> home = HomeFolder();
  if (const std::optional<std::string> config = ConfigFolder()) {
    const std::optional<std::string> text =
        PosixFileReader().ReadBytes(*config + "user-dirs.dirs", kMaxUserDirsBytes);
    const std::optional<std::string> pictures =
        text ? UserDirFromFile(*text, "XDG_PICTURES_DIR", home) : std::nullopt;
    if (pictures && IsFolder(*pictures)) return pictures;
  }
  if (home && IsFolder(*home + "Pictures")) return *home + "Pictures/";
  return home;
}

// As XDG programs name their configuration folders.
std::string PosixUserFolders::OwnFolderName() const { return "lumivel"; }

std::optional<std::string> UserDirFromFile(std::string_view text, std::string_view key,
                                           const std::optional<std::string>& home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::optional<std::string> folder = UserDirLine(line, key, home)) found = std::move(folder);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return found;
}

}  // namespace lumivel::posix
