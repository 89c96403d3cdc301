#include <windows.h>
// After windows.h, which they need.
#include <winnetwk.h>

#include "platform/windows/file_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {

namespace {

std::string RemoteName(const std::wstring& drive) {
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = DWORD(name.size());
  DWORD result = WNetGetConnectionW(drive.c_str(), name.data(), &length);
  if (result == ERROR_MORE_DATA) {
    name.resize(length);
    result = WNetGetConnectionW(drive.c_str(), name.data(), &length);
  }
  if (result != NO_ERROR) return std::string();
  return Utf8(name.c_str());
}

std::string VolumeLabel(const std::wstring& root) {
  wchar_t label[MAX_PATH + 1] = {};
  if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr,
                             0))
    return std::string();
  return Utf8(label);
}

// A root that opens as a folder, without asking for a medium.
bool RootIsThere(char letter) {
  const NoDriveDialogs quiet;
  const std::wstring root = {static_cast<wchar_t>(letter), L':', L'\\'};
  const DWORD attributes = GetFileAttributesW(root.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The drives the system names, and any other letter whose root opens: Wine's
// list comes from a service that, in a session just started under load, has
// been seen to name its drives late.
DriveTable Drives() {
  DriveTable table;
  const DWORD letters = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    if ((letters & (DWORD(1) << i)) || RootIsThere(letter))
      table.drives[letter] = std::string(1, letter) + ":/";
  }
  return table;
}

std::string DriveDescription(char letter) {
  if (!IsDriveLetter(letter)) return std::string();
  const wchar_t upper = static_cast<wchar_t>(UpperDriveLetter(letter));
  const std::wstring drive = {upper, L':'};
  const NoDriveDialogs quiet;
  switch (GetDriveTypeW((drive + L"\\").c_str())) {
    case DRIVE_REMOTE:
      return RemoteName(drive);
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
      return VolumeLabel(drive + L"\\");
    default:
      return std::string();
  }
}

}  // namespace lumivel::windows
