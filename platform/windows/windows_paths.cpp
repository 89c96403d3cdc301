#include "platform/windows/windows_paths.h"

#include <algorithm>

#include "platform/files/path_parts.h"
#include "platform/windows/wide_text.h"

namespace lumivel::windows {

namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && IsLetter(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::wstring Backslashed(std::string_view path) {
  std::wstring wide = Wide(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

}  // namespace

// The long form takes every name as it is: ".", ".." and doubled separators
// are resolved here, as the system would resolve them in a short path.
std::wstring Win32Path(std::string_view host_path) {
  // "C:a.jpg" is left out: it is relative to the current folder of that drive, which the long form
  // cannot express.
  if (HasDrive(host_path) && (host_path.size() == 2 || host_path[2] == '/')) {
    std::string path(host_path.substr(0, 2));
    for (const std::string_view part : LexicalComponents(host_path.substr(2), "/"))
      (path += '/') += part;
    // Joining the parts loses a final separator, so it is put back: "C:/a/../b/" becomes "C:/b/".
    // A bare "C:" becomes the root "C:/".
    if (path.size() == 2 || host_path.back() == '/') path += '/';
    return L"\\\\?\\" + Backslashed(path);
  }
  if (host_path.starts_with("//") && host_path.size() > 2 && host_path[2] != '/')
    return L"\\\\?\\UNC\\" + Backslashed(host_path.substr(2));
  return Backslashed(host_path);
}

std::string HostPath(std::wstring_view win32_path) {
  std::wstring path(win32_path);
  // The longer prefix goes first, since a share's path also starts with the shorter one:
  // "\\?\UNC\server\share" ends as "//server/share".
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    path = L"\\\\" + path.substr(8);
  } else if (path.starts_with(L"\\\\?\\")) {
    path = path.substr(4);
  }
  std::replace(path.begin(), path.end(), L'\\', L'/');
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == L':') {
    if (path[0] >= L'a') path[0] = static_cast<wchar_t>(path[0] - (L'a' - L'A'));
    if (path.size() == 2) path += L'/';
  }
  return Utf8(path);
}

std::string AsFolder(std::string host_path) {
  if (host_path.empty() || host_path.back() != '/') host_path += '/';
  return host_path;
}

}  // namespace lumivel::windows
