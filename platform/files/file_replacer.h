#pragma once

#include <string>
#include <string_view>

namespace lumivel {

class FileReplacer {
 public:
  virtual ~FileReplacer() = default;
  // Makes the file hold exactly the bytes, or all at once not at all: a
  // temporary file beside it, flushed, renamed over it, then the folder
  // flushed. A link at its place is replaced, never written through; a file
  // keeps its access rights, and one its owner made read-only is left alone.
  // False on failure: the earlier file is as it was and no temporary is left.
  [[nodiscard]] virtual bool Replace(const std::string& host_path,
                                     std::string_view bytes) const = 0;
  // Whether a new file can be made in the folder now, found by making one and
  // removing it: permission bits say nothing of root or of a read-only mount.
  virtual bool CanCreateFilesIn(const std::string& host_folder) const = 0;
  // Makes the folder and the missing ones above it, for the user alone; true
  // when it is there afterwards.
  virtual bool MakeFolders(const std::string& host_folder) const = 0;
};

}  // namespace lumivel
