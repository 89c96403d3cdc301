/*
 * Makes a folder of its own under the user's temporary folder, fills and lists it through Win32
 * calls, and deletes it in the destructor. Paths stay in the host form and go through Win32Path
 * just before a system call; folder paths end in a slash, because names and "*" are appended to
 * them directly. The constructor throws when it gets no folder, while Write and MakeFolder record
 * a test failure and still return the path.
 */
#include "tests/support/windows_folder_fixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "platform/windows/wide_text.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"

namespace lumivel::test {

namespace {

using windows::Win32Path;

// Works depth first, since RemoveDirectoryW takes only an empty folder. `folder` must end in "/".
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((Win32Path(folder) + L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::string path = folder + windows::Utf8(name);
      // DeleteFileW refuses a read-only file, so the attributes are reset first.
      SetFileAttributesW(Win32Path(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      // A link to a folder is a reparse point and is not entered, or the contents of its target
      // would be deleted. It falls to DeleteFileW, which fails on a directory, and then
      // RemoveDirectoryW removes the link alone.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path + "/");
      } else if (!DeleteFileW(Win32Path(path).c_str())) {
        RemoveDirectoryW(Win32Path(path).c_str());
      }
    } while (FindNextFileW(find, &data));
    // An open search can keep the folder in use, so it is closed before the folder is removed.
    FindClose(find);
  }
  SetFileAttributesW(Win32Path(folder).c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(Win32Path(folder).c_str());
}

}  // namespace

WindowsTempFolder::WindowsTempFolder() {
  const std::optional<std::string> temp = windows::WindowsUserFolders().RuntimeFolder();
  if (!temp) throw std::runtime_error("no temporary folder");
  static std::atomic<unsigned> counter{0};
  // CreateDirectoryW fails on a name that exists, so success means the folder is new. Each attempt
  // takes another counter value and so another name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "lumivel-test-%lu-%u-%lx/", GetCurrentProcessId(),
                  counter.fetch_add(1), GetTickCount());
    path_ = *temp + name;
    if (CreateDirectoryW(Win32Path(path_).c_str(), nullptr)) return;
  }
  throw std::runtime_error("cannot make a temporary folder in " + *temp);
}

WindowsTempFolder::~WindowsTempFolder() { RemoveTree(path_); }

std::string WindowsTempFolder::Write(std::string_view relative, std::string_view bytes) const {
  const std::string path = File(relative);
  const std::size_t slash = path.rfind('/');
  // Keeps the final slash: "a/b.txt" makes "a/" below the folder. A slash is always found, since
  // path_ ends in one.
  windows::WindowsFileReplacer().MakeFolders(path.substr(0, slash + 1));
  HANDLE file = CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot make " << path;
    return path;
  }
  DWORD wrote = 0;
  // CREATE_ALWAYS has already emptied the file, so empty bytes need no write. A short write counts
  // as a failure.
  if (!bytes.empty() && (!WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) ||
                         wrote != bytes.size()))
    ADD_FAILURE() << "cannot write " << path;
  CloseHandle(file);
  return path;
}

std::string WindowsTempFolder::MakeFolder(std::string_view relative) const {
  const std::string path = windows::AsFolder(File(relative));
  if (!windows::WindowsFileReplacer().MakeFolders(path)) ADD_FAILURE() << "cannot make " << path;
  return path;
}

std::vector<std::string> WindowsTempFolder::Names(std::string_view relative) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find =
      FindFirstFileW((Win32Path(windows::AsFolder(File(relative))) + L"*").c_str(), &data);
  // A folder that cannot be searched gives an empty list, just as an empty one does.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(windows::Utf8(name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

std::string ReadWholeFile(const std::string& host_path) {
  const std::optional<std::string> bytes =
      windows::WindowsFileReader().ReadBytes(host_path, SIZE_MAX);
  if (!bytes) ADD_FAILURE() << "cannot read " << host_path;
  return bytes.value_or(std::string());
}

bool SetAttributes(const std::string& host_path, std::uint32_t attributes) {
  return SetFileAttributesW(Win32Path(host_path).c_str(), attributes) != 0;
}

std::uint32_t Attributes(const std::string& host_path) {
  return GetFileAttributesW(Win32Path(host_path).c_str());
}

char FreeDriveLetter() {
  const DWORD used = GetLogicalDrives();
  // Bit 0 stands for A, so this looks from Z down to D and passes over A to C. With Z in use and Y
  // free, bit 24 is clear and 'A' + 24 gives 'Y'; 0 means that none is free.
  for (int i = 25; i >= 3; --i) {
    if (!(used & (DWORD(1) << i))) return static_cast<char>('A' + i);
  }
  return 0;
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace lumivel::test
