/*
 * Takes a file's exact contents and later tells whether the file still has them. Both methods
 * reopen the file by its path and read on until a read gives zero bytes, so a short read is not
 * taken for the end.
 */
#include <cstring>

#include "platform/windows/file_handle.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {

std::optional<std::string> WindowsFileIdentity::WholeContents(const std::string& host_path,
                                                              std::size_t max_bytes) const {
  OpenedFile file = OpenRegularFile(host_path);
  if (!file.handle.Valid() || file.size > max_bytes) return std::nullopt;
  std::string bytes(std::size_t(file.size) + 1, '\0');  // one more, to see it did not grow
  std::size_t have = 0;
  while (have < bytes.size()) {
    const std::optional<std::size_t> got =
        file.handle.ReadAt(have, bytes.data() + have, bytes.size() - have);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    have += *got;
  }
  // With a size of 10 the buffer holds 11: a file that grew gives 11 bytes and one cut to 8 gives
  // 8, and both are refused.
  if (have != file.size) return std::nullopt;
  bytes.resize(have);
  return bytes;
}

bool WindowsFileIdentity::StillHolds(const std::string& host_path, std::string_view bytes) const {
  OpenedFile file = OpenRegularFile(host_path);
  if (!file.handle.Valid() || file.size != bytes.size()) return false;
  char buffer[64 * 1024];
  std::size_t at = 0;
  while (true) {
    const std::optional<std::size_t> got = file.handle.ReadAt(at, buffer, sizeof buffer);
    if (!got) return false;
    if (*got == 0) return at == bytes.size();
    // The length is tested first: it keeps memcmp inside bytes when the file has grown since it
    // was opened.
    if (*got > bytes.size() - at || std::memcmp(buffer, bytes.data() + at, *got) != 0) return false;
    at += *got;
  }
}

}  // namespace lumivel::windows
