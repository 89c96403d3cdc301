/*
 * Asks Windows for the folder at each call, keeps nothing, and passes the answer through HostPath
 * into the host form. A call that fails comes out as nullopt.
 */
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/files/path_parts.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {

namespace {

std::optional<std::string> KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  // Without verification the path comes back even where the folder does not exist, so callers must
  // not take it as proof that it is there.
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(result) && path && path[0] != L'\0') folder = AsFolder(HostPath(path));
  // The string is the caller's to free whether the call succeeded or not; a null pointer is fine
  // here.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::string> WindowsUserFolders::ProgramFolder() const {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return std::nullopt;
    // A path that does not fit is cut and n equals the buffer's size, so only a smaller n is a
    // whole path; 260 characters grow to 520, then 1040.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::string program = HostPath(path);
  return std::string(SplitAtLastSeparator(program, "/").folder);
}

std::optional<std::string> WindowsUserFolders::HomeFolder() const {
  return KnownFolder(FOLDERID_Profile);
}

std::optional<std::string> WindowsUserFolders::ConfigFolder() const {
  return KnownFolder(FOLDERID_RoamingAppData);
}

std::optional<std::string> WindowsUserFolders::RuntimeFolder() const {
  std::wstring path(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(DWORD(path.size()), path.data());
  // Too small a buffer makes the call return the size it needs, which is no length of a path
  // written.
  if (n == 0 || n >= path.size()) return std::nullopt;
  path.resize(n);
  return AsFolder(HostPath(path));
}

std::optional<std::string> WindowsUserFolders::PicturesFolder() const {
  return KnownFolder(FOLDERID_Pictures);
}

// As Windows programs name their folders in %APPDATA%.
std::string WindowsUserFolders::OwnFolderName() const { return "Lumivel"; }

}  // namespace lumivel::windows
