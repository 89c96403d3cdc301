#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lumivel {

class FileReader {
 public:
  virtual ~FileReader() = default;
  // At most max_bytes of the file's bytes, without waiting for more: a pipe
  // gives what it holds now. Nothing when it cannot be opened or read.
  virtual std::optional<std::string> ReadBytes(const std::string& host_path,
                                               std::size_t max_bytes) const = 0;
};

}  // namespace lumivel
