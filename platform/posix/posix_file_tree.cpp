/*
 * Lists folders, tells what kind of thing a path is and resolves paths to their real form. List
 * opens the folder, wraps each record in a ListedEntry and passes it to the caller's function
 * until that returns false. A folder that cannot be opened lists as an empty one, and a path that
 * cannot be examined is of kind Other.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/posix/posix_system.h"

namespace lumivel::posix {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenFolder(const std::string& host_folder) {
  const int fd = open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  // Once fdopendir succeeds, the stream owns the descriptor and closedir closes it; after a
  // failure it is still ours to close.
  if (!dir) close(fd);
  return DirHandle(dir);
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

// A view of the record readdir returned, good only during the visit: the next readdir may
// overwrite it, so a visitor that needs the name later must copy it.
class ListedEntry final : public FolderEntry {
 public:
  ListedEntry(DIR* dir, const dirent& entry) : dir_(dir), entry_(entry) {}
  std::string_view Name() const override { return entry_.d_name; }
  // The folder's own record tells most kinds; links and file systems that
  // record no kind take a look at the entry itself.
  EntryKind Kind() const override {
    if (entry_.d_type == DT_REG) return EntryKind::File;
    if (entry_.d_type == DT_DIR) return EntryKind::Folder;
    if (entry_.d_type != DT_LNK && entry_.d_type != DT_UNKNOWN) return EntryKind::Other;
    struct stat st;
    // Flags of 0 follow a link, so a link to a folder counts as Folder and a dangling one as
    // Other.
    if (fstatat(dirfd(dir_), entry_.d_name, &st, 0) != 0) return EntryKind::Other;
    return KindOfMode(st.st_mode);
  }
  bool Hidden() const override { return entry_.d_name[0] == '.'; }

 private:
  DIR* dir_;
  const dirent& entry_;
};

}  // namespace

void PosixFileTree::List(const std::string& host_folder,
                         const std::function<bool(const FolderEntry&)>& visit) const {
  const DirHandle dir = OpenFolder(host_folder);
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(ListedEntry(dir.get(), *entry))) return;
  }
}

EntryKind PosixFileTree::KindOf(const std::string& host_path) const {
  struct stat st;
  // stat follows links too, so this agrees with ListedEntry::Kind.
  if (stat(host_path.c_str(), &st) != 0) return EntryKind::Other;
  return KindOfMode(st.st_mode);
}

std::optional<std::string> PosixFileTree::RealPath(const std::string& host_path) const {
  // Given no buffer, realpath allocates the result with malloc, hence free as the deleter.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(host_path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace lumivel::posix
