/*
 * Reads a file from its start into a string, up to max_bytes, through a fixed buffer. Longer
 * content is cut there without notice, and an error part way drops what was already read.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/posix_system.h"

namespace lumivel::posix {

std::optional<std::string> PosixFileReader::ReadBytes(const std::string& host_path,
                                                      std::size_t max_bytes) const {
  // Not blocking: a pipe planted under the name must not hang the program.
  FileDescriptor fd(open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) return std::nullopt;
  std::string bytes;
  struct stat st;
  if (fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // This only saves reallocations; the loop goes by what the reads return, not by this size.
    bytes.reserve(std::min<std::size_t>(max_bytes, std::size_t(st.st_size)));
  }
  char buffer[64 * 1024];
  // With max_bytes at 100000, the first read asks for 65536 bytes and, if that is filled, the next
  // for 34464.
  while (bytes.size() < max_bytes) {
    const std::optional<std::size_t> got =
        fd.Read(buffer, std::min(sizeof buffer, max_bytes - bytes.size()));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    bytes.append(buffer, *got);
  }
  return bytes;
}

}  // namespace lumivel::posix
