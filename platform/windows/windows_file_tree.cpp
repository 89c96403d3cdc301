/*
 * Lists a folder's entries, tells files from folders and finds the real path behind a link. List
 * hands each entry to the visitor as it is found and stops when the visitor returns false. Links
 * are resolved by opening their target, which costs a file open, so a listed entry does this only
 * when its kind is asked for. What cannot be opened gives EntryKind::Other or no path.
 */
#include <windows.h>

#include <memory>

#include "platform/windows/file_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {

namespace {

// A search handle must be closed with FindClose, not CloseHandle; the unique_ptr does so when the
// visitor ends the listing early too.
struct FindCloser {
  void operator()(void* find) const { FindClose(find); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

constexpr DWORD kHiddenAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

EntryKind KindOfAttributes(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

// What a link leads to, found by opening it: its own attributes describe the link.
EntryKind KindOfTarget(const std::wstring& win32_path) {
  // Access 0 asks for the attributes alone, without reading rights to the contents. The backup
  // flag is what lets a folder be opened, and without FILE_FLAG_OPEN_REPARSE_POINT the system
  // follows the link.
  const FileHandle target(CreateFileW(win32_path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!target.Valid() || !GetFileInformationByHandle(target.Get(), &info)) return EntryKind::Other;
  return KindOfAttributes(info.dwFileAttributes);
}

// Valid only during the visit: folder_ and data_ refer to List's own variables, and data is
// overwritten by the next FindNextFileW. A visitor that needs an entry later must copy what it
// wants.
class ListedEntry final : public FolderEntry {
 public:
  ListedEntry(const std::string& folder, const WIN32_FIND_DATAW& data, std::string name)
      : folder_(folder), data_(data), name_(std::move(name)) {}
  std::string_view Name() const override { return name_; }
  // The listing tells the kind, but for a link, which is looked through.
  EntryKind Kind() const override {
    if (!(data_.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return KindOfAttributes(data_.dwFileAttributes);
    return KindOfTarget(Win32Path(folder_ + name_));
  }
  bool Hidden() const override { return (data_.dwFileAttributes & kHiddenAttributes) != 0; }

 private:
  const std::string& folder_;
  const WIN32_FIND_DATAW& data_;
  std::string name_;
};

}  // namespace

void WindowsFileTree::List(const std::string& host_folder,
                           const std::function<bool(const FolderEntry&)>& visit) const {
  const std::string folder = AsFolder(host_folder);
  const NoDriveDialogs quiet;
  WIN32_FIND_DATAW data;
  HANDLE first = FindFirstFileExW((Win32Path(folder) + L"*").c_str(), FindExInfoBasic, &data,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // Tested before the handle is wrapped: INVALID_HANDLE_VALUE is not null, so FindHandle would try
  // to close it.
  if (first == INVALID_HANDLE_VALUE) return;
  const FindHandle find(first);
  do {
    const std::wstring_view wide = data.cFileName;
    // In a do-while loop, continue goes on to the condition, so a skipped name still moves the
    // search forward.
    if (wide == L"." || wide == L"..") continue;
    // A name with a lone surrogate has no UTF-8 that would open it again.
    const std::optional<std::string> name = ExactUtf8(wide);
    if (!name) continue;
    if (!visit(ListedEntry(folder, data, *name))) return;
  } while (FindNextFileW(find.get(), &data));
}

EntryKind WindowsFileTree::KindOf(const std::string& host_path) const {
  const NoDriveDialogs quiet;
  const std::wstring path = Win32Path(host_path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Other;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return KindOfTarget(path);
  return KindOfAttributes(attributes);
}

std::optional<std::string> WindowsFileTree::RealPath(const std::string& host_path) const {
  const NoDriveDialogs quiet;
  const FileHandle file(CreateFileW(Win32Path(host_path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return std::nullopt;
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetFinalPathNameByHandleW(file.Get(), path.data(), DWORD(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    // A path that fits gives its length without the final null, one that does not gives the size
    // needed with it: 300 characters return 301 at first, then 300 in a buffer of 301.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(n);
  }
  std::string real = HostPath(path);
  // A folder's real path ends in no separator, but a drive's root.
  if (real.size() > 3 && real.back() == '/') real.pop_back();
  return real;
}

}  // namespace lumivel::windows
