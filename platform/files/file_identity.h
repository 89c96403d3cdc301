#pragma once
// What the decode ahead needs to tell that a file still holds the bytes it
// decoded; sizes and times cannot tell (see picture_prefetch.h).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumivel {

class FileIdentity {
 public:
  virtual ~FileIdentity() = default;
  // The whole of a regular file of at most max_bytes; nothing for any other
  // file, or one whose size changed while it was read.
  virtual std::optional<std::string> WholeContents(const std::string& host_path,
                                                   std::size_t max_bytes) const = 0;
  // The path is a regular file that holds exactly these bytes.
  virtual bool StillHolds(const std::string& host_path, std::string_view bytes) const = 0;
};

}  // namespace lumivel
