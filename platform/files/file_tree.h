#pragma once
// What the host's file tree says about its folders: the entries of one and
// what lies at a path. Which entries the program may see is decided above it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumivel {

enum class EntryKind { File, Folder, Other };

// One entry of a listing, valid only while the visit that got it runs.
class FolderEntry {
 public:
  virtual std::string_view Name() const = 0;
  // Links are followed: a link to a regular file is a File, one to a folder a
  // Folder, one that leads nowhere Other. Looked up only when asked for.
  virtual EntryKind Kind() const = 0;
  // Whether the system's own listings leave it out: each system has its rule
  // (a leading dot on Linux, an attribute on Windows).
  virtual bool Hidden() const = 0;

 protected:
  ~FolderEntry() = default;
};

class FileTree {
 public:
  virtual ~FileTree() = default;
  // Calls visit for each entry of the folder but "." and "..", hidden ones
  // included, in the order the folder holds them, until it returns false. A
  // folder that cannot be opened, or read further, ends the listing there.
  virtual void List(const std::string& host_folder,
                    const std::function<bool(const FolderEntry&)>& visit) const = 0;
  // What lies at the path, links followed; Other where nothing can be reached.
  virtual EntryKind KindOf(const std::string& host_path) const = 0;
  // The absolute path with every link resolved; nothing when it cannot be.
  virtual std::optional<std::string> RealPath(const std::string& host_path) const = 0;
};

}  // namespace lumivel
