#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/files/path_parts.h"
#include "platform/windows/file_handle.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {

namespace {

// Not hidden: ReplaceFileW would carry the attribute over to the file it
// replaces. The ".tmp" keeps it out of searches for pictures.
std::string TempName(const std::string& folder, const std::string& base) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%lu.%u.%llx.tmp", GetCurrentProcessId(),
                counter.fetch_add(1), static_cast<unsigned long long>(ticks));
  return folder + base + suffix;
}

// A new file of its own beside the one to replace; its name in temp.
FileHandle CreateTemporary(const std::string& folder, const std::string& base, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempName(folder, base);
    FileHandle file(CreateFileW(Win32Path(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return FileHandle();
}

// Removes the temporary file unless it was moved into place, closing it
// first: a file open without sharing cannot be deleted.
class TempRemover {
 public:
  TempRemover(const std::string& path, FileHandle& file) : path_(path), file_(file) {}
  ~TempRemover() {
    if (kept_) return;
    file_ = FileHandle();
    DeleteFileW(Win32Path(path_).c_str());
  }
  TempRemover(const TempRemover&) = delete;
  TempRemover& operator=(const TempRemover&) = delete;
  void Keep() { kept_ = true; }

 private:
  const std::string& path_;
  FileHandle& file_;
  bool kept_ = false;
};

// Whether the file may be replaced now: ReplaceFileW needs it for reading,
// writing and deleting, and another program's handle may share none of
// these. Asked first, since a ReplaceFileW that fails may leave files of its
// own behind.
bool CanReplace(const std::wstring& target) {
  const FileHandle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.Valid();
}

// The attributes a replaced file keeps; Windows' ReplaceFileW keeps them
// itself, Wine's does not.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool IsFolder(const std::string& host_path) {
  const DWORD attributes = GetFileAttributesW(Win32Path(host_path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool WindowsFileReplacer::Replace(const std::string& host_path, std::string_view bytes) const {
  const PathSplit split = SplitAtLastSeparator(host_path, "/");
  const std::string folder(split.folder);
  const std::string base(split.name);
  if (base.empty()) return false;
  const NoDriveDialogs quiet;

  const std::wstring target = Win32Path(host_path);
  const DWORD earlier = GetFileAttributesW(target.c_str());
  const bool had_file = earlier != INVALID_FILE_ATTRIBUTES;
  if (had_file && (earlier & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) return false;
  // A link at the place is replaced by the file, never written through.
  const bool replace_in_place = had_file && !(earlier & FILE_ATTRIBUTE_REPARSE_POINT);
  if (had_file && !CanReplace(target)) return false;

  std::string temp;
  FileHandle file = CreateTemporary(folder, base, temp);
  if (!file.Valid()) return false;
  TempRemover remover(temp, file);
  if (!file.WriteAll(bytes) || !FlushFileBuffers(file.Get()) || !file.Close()) return false;
  const std::wstring replacement = Win32Path(temp);
  if (replace_in_place && (earlier & kKeptAttributes) &&
      !SetFileAttributesW(replacement.c_str(), earlier & kKeptAttributes))
    return false;
  const bool moved = replace_in_place
                         ? ReplaceFileW(target.c_str(), replacement.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                         : MoveFileExW(replacement.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) return false;
  remover.Keep();
  return true;
}

bool WindowsFileReplacer::CanCreateFilesIn(const std::string& host_folder) const {
  if (host_folder.empty()) return false;
  const NoDriveDialogs quiet;
  std::string probe;
  FileHandle file = CreateTemporary(AsFolder(host_folder), "lumivel-probe", probe);
  if (!file.Valid()) return false;
  file.Close();
  DeleteFileW(Win32Path(probe).c_str());
  return true;
}

bool WindowsFileReplacer::MakeFolders(const std::string& host_folder) const {
  const std::string folder = AsFolder(host_folder);
  // Below "C:/" or "//server/share/"; a relative path names no folder of its own.
  std::size_t root_end = std::string::npos;
  if (folder.size() >= 3 && folder[1] == ':' && folder[2] == '/') {
    root_end = 2;
  } else if (folder.starts_with("//") && folder.find('/', 2) != std::string::npos) {
    root_end = folder.find('/', folder.find('/', 2) + 1);
  }
  if (root_end == std::string::npos) return false;
  const NoDriveDialogs quiet;
  // Each folder on the way down; those already there are left as they are.
  for (std::size_t end = folder.find('/', root_end + 1); end != std::string::npos;
       end = folder.find('/', end + 1)) {
    CreateDirectoryW(Win32Path(folder.substr(0, end)).c_str(), nullptr);
  }
  return IsFolder(folder);
}

}  // namespace lumivel::windows
