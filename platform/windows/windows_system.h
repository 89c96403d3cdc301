#pragma once
// The calls of Windows behind the system interfaces, one unit per concern.
// Host paths are "C:/Photos/a.jpg" (see windows_paths.h).

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_opener.h"
#include "platform/files/file_system.h"
#include "platform/files/host_system.h"

namespace lumivel::windows {

// Entries with the hidden or the system attribute are hidden; a leading dot
// means nothing here.
class WindowsFileTree final : public FileTree {
 public:
  void List(const std::string& host_folder,
            const std::function<bool(const FolderEntry&)>& visit) const override;
  EntryKind KindOf(const std::string& host_path) const override;
  std::optional<std::string> RealPath(const std::string& host_path) const override;
};

class WindowsFileReader final : public FileReader {
 public:
  std::optional<std::string> ReadBytes(const std::string& host_path,
                                       std::size_t max_bytes) const override;
};

// ReplaceFileW over a file that is there, so that it keeps its attributes and
// its access rights; MoveFileExW with write-through where there is none.
class WindowsFileReplacer final : public FileReplacer {
 public:
  bool Replace(const std::string& host_path, std::string_view bytes) const override;
  bool CanCreateFilesIn(const std::string& host_folder) const override;
  bool MakeFolders(const std::string& host_folder) const override;
};

class WindowsFileIdentity final : public FileIdentity {
 public:
  std::optional<std::string> WholeContents(const std::string& host_path,
                                           std::size_t max_bytes) const override;
  bool StillHolds(const std::string& host_path, std::string_view bytes) const override;
};

// The running program from GetModuleFileNameW; the others are the system's
// known folders: the profile, the roaming application data (%APPDATA%), the
// pictures. Windows has no folder that lasts as long as the session: the
// runtime folder is the user's temporary folder.
class WindowsUserFolders final : public UserFolders {
 public:
  std::optional<std::string> ProgramFolder() const override;
  std::optional<std::string> HomeFolder() const override;
  std::optional<std::string> ConfigFolder() const override;
  std::optional<std::string> RuntimeFolder() const override;
  std::optional<std::string> PicturesFolder() const override;
  std::string OwnFolderName() const override;
};

class WindowsFileOpener final : public FileOpener {
 public:
  std::unique_ptr<ByteReader> Open(const std::string& host_path,
                                   const std::string& shown_name) const override;
};

// This process's system; the calls keep no state, so one serves everyone.
const HostSystem& System();
// The picture decoder's files, the same way.
const FileOpener& Opener();
// Each drive letter the system has now, as "X:/", those without a medium too.
DriveTable Drives();
// What the system's own drive lists show after "C: ": the volume's label for
// a local drive with its medium, the remote name ("\\server\share") for a
// network drive, "" otherwise.
std::string DriveDescription(char letter);

}  // namespace lumivel::windows
