#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/files/path_parts.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/posix_system.h"

namespace lumivel::posix {

namespace {

std::string TempName(const std::string& folder, const std::string& base) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx.tmp", static_cast<long>(getpid()),
                counter.fetch_add(1), static_cast<unsigned long long>(ticks));
  // Hidden, so that no directory search finds it while it is being written.
  return folder + "." + base + suffix;
}

// A new file of its own beside the one to replace; its name in temp.
FileDescriptor CreateTemporary(const std::string& folder, const std::string& base, mode_t mode,
                               std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempName(folder, base);
    FileDescriptor fd(
        open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.Valid() || errno != EEXIST) return fd;
  }
  return FileDescriptor();
}

// Removes the temporary file unless it was renamed into place.
class TempRemover {
 public:
  explicit TempRemover(const std::string& path) : path_(path) {}
  ~TempRemover() {
    if (!kept_) unlink(path_.c_str());
  }
  TempRemover(const TempRemover&) = delete;
  TempRemover& operator=(const TempRemover&) = delete;
  void Keep() { kept_ = true; }

 private:
  const std::string& path_;
  bool kept_ = false;
};

// Makes the rename itself durable; the file is already whole either way.
void FlushFolder(const std::string& folder) {
  const FileDescriptor fd(
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) fsync(fd.Get());
}

}  // namespace

bool PosixFileReplacer::Replace(const std::string& host_path, std::string_view bytes) const {
  const PathSplit split = SplitAtLastSeparator(host_path, "/");
  const std::string folder(split.folder);
  const std::string base(split.name);
  if (base.empty()) return false;

  // The new file keeps the access rights of the one it replaces.
  struct stat earlier;
  const bool had_file = lstat(host_path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
  const mode_t mode = had_file ? (earlier.st_mode & 07777) : 0666;
  // A file its owner made read-only stays as it is, as opening it for writing would fail.
  if (had_file && access(host_path.c_str(), W_OK) != 0) return false;

  std::string temp;
  FileDescriptor fd = CreateTemporary(folder, base, mode, temp);
  if (!fd.Valid()) return false;
  TempRemover remover(temp);
  if (had_file && fchmod(fd.Get(), mode) != 0) return false;
  if (!fd.WriteAll(bytes) || fsync(fd.Get()) != 0 || !fd.Close()) return false;
  if (rename(temp.c_str(), host_path.c_str()) != 0) return false;
  remover.Keep();
  FlushFolder(folder);
  return true;
}

bool PosixFileReplacer::CanCreateFilesIn(const std::string& host_folder) const {
  if (host_folder.empty()) return false;
  const std::string folder = host_folder.back() == '/' ? host_folder : host_folder + "/";
  std::string probe;
  FileDescriptor fd = CreateTemporary(folder, "lumivel-probe", 0600, probe);
  if (!fd.Valid()) return false;
  fd.Close();
  unlink(probe.c_str());
  return true;
}

bool PosixFileReplacer::MakeFolders(const std::string& host_folder) const {
  if (host_folder.empty() || host_folder[0] != '/') return false;
  // Each folder on the way down; those already there are left as they are.
  for (std::size_t end = host_folder.find('/', 1); end != std::string::npos;
       end = host_folder.find('/', end + 1)) {
    mkdir(host_folder.substr(0, end).c_str(), 0700);
  }
  mkdir(host_folder.c_str(), 0700);
  struct stat st;
  return stat(host_folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace lumivel::posix
