#pragma once
// The calls of Linux behind the system interfaces, one unit per concern.

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_opener.h"
#include "platform/files/host_system.h"

namespace lumivel::posix {

class PosixFileTree final : public FileTree {
 public:
  void List(const std::string& host_folder,
            const std::function<bool(const FolderEntry&)>& visit) const override;
  EntryKind KindOf(const std::string& host_path) const override;
  std::optional<std::string> RealPath(const std::string& host_path) const override;
};

class PosixFileReader final : public FileReader {
 public:
  std::optional<std::string> ReadBytes(const std::string& host_path,
                                       std::size_t max_bytes) const override;
};

class PosixFileReplacer final : public FileReplacer {
 public:
  bool Replace(const std::string& host_path, std::string_view bytes) const override;
  bool CanCreateFilesIn(const std::string& host_folder) const override;
  bool MakeFolders(const std::string& host_folder) const override;
};

class PosixFileIdentity final : public FileIdentity {
 public:
  std::optional<std::string> WholeContents(const std::string& host_path,
                                           std::size_t max_bytes) const override;
  bool StillHolds(const std::string& host_path, std::string_view bytes) const override;
};

// The running program from /proc/self/exe; the others from $HOME,
// $XDG_CONFIG_HOME (or ~/.config) and $XDG_RUNTIME_DIR, absolute ones only.
// The pictures: XDG_PICTURES_DIR of the configuration folder's user-dirs.dirs
// where that is a folder, else ~/Pictures where that is one, else the home folder.
class PosixUserFolders final : public UserFolders {
 public:
  std::optional<std::string> ProgramFolder() const override;
  std::optional<std::string> HomeFolder() const override;
  std::optional<std::string> ConfigFolder() const override;
  std::optional<std::string> RuntimeFolder() const override;
  std::optional<std::string> PicturesFolder() const override;
  std::string OwnFolderName() const override;
};

// The folder that user-dirs.dirs (as xdg-user-dirs writes it) names by the
// key, e.g. XDG_PICTURES_DIR="$HOME/Images": "$HOME" is the home folder
// (absolute, ending in "/"), the value may be quoted, the last line holding
// the key wins, comments and lines of other forms are left out. Absolute,
// ending in "/"; nothing when no line names one.
std::optional<std::string> UserDirFromFile(std::string_view text, std::string_view key,
                                           const std::optional<std::string>& home);

// A regular file opened by its bytes, so that a name that is not UTF-8 still
// opens, and without waiting (see OpenRegularFile).
class PosixFileOpener final : public FileOpener {
 public:
  std::unique_ptr<ByteReader> Open(const std::string& host_path,
                                   const std::string& shown_name) const override;
};

// This process's system; the calls keep no state, so one serves everyone.
const HostSystem& System();
// The picture decoder's files, the same way.
const FileOpener& Opener();

}  // namespace lumivel::posix
