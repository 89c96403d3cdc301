#pragma once
// The calls of Linux behind the system interfaces, one unit per concern.

#include "platform/host_system.h"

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
};

class PosixFileIdentity final : public FileIdentity {
 public:
  std::optional<std::string> WholeContents(const std::string& host_path,
                                           std::size_t max_bytes) const override;
  bool StillHolds(const std::string& host_path, std::string_view bytes) const override;
};

// The running program from /proc/self/exe; the others from $HOME,
// $XDG_CONFIG_HOME (or ~/.config) and $XDG_RUNTIME_DIR, absolute ones only.
class PosixUserFolders final : public UserFolders {
 public:
  std::optional<std::string> ProgramFolder() const override;
  std::optional<std::string> HomeFolder() const override;
  std::optional<std::string> ConfigFolder() const override;
  std::optional<std::string> RuntimeFolder() const override;
};

// This process's system; the calls keep no state, so one serves everyone.
const HostSystem& System();

}  // namespace lumivel::posix
