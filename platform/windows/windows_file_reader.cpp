/*
 * Reads a file from its start up to a limit; a longer file comes back cut at max_bytes, not
 * refused.
 */
#include <algorithm>

#include "platform/windows/file_handle.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {

std::optional<std::string> WindowsFileReader::ReadBytes(const std::string& host_path,
                                                        std::size_t max_bytes) const {
  OpenedFile file = OpenRegularFile(host_path);
  if (!file.handle.Valid()) return std::nullopt;
  std::string bytes;
  // The size only sets the reservation: the loop ends at the limit or at a read of zero bytes,
  // whatever size was reported.
  bytes.reserve(std::size_t(std::min<std::uint64_t>(max_bytes, file.size)));
  char buffer[64 * 1024];
  while (bytes.size() < max_bytes) {
    const std::optional<std::size_t> got =
        file.handle.ReadAt(bytes.size(), buffer, std::min(sizeof buffer, max_bytes - bytes.size()));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    bytes.append(buffer, *got);
  }
  return bytes;
}

}  // namespace lumivel::windows
