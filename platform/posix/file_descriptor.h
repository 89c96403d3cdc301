#pragma once
// The one owner of a file descriptor in the program, and the ways of opening
// a file that more than one part shares.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumivel::posix {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;

  bool Valid() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Up to max_bytes, again after a signal: 0 at the end, or when a descriptor
  // that does not wait has nothing now; nothing on an error.
  std::optional<std::size_t> Read(void* into, std::size_t max_bytes);
  // The same from byte `offset` on, the descriptor's own position left alone.
  std::optional<std::size_t> ReadAt(unsigned long long offset, void* into,
                                    std::size_t max_bytes) const;
  // Every byte, again after a signal or a short write.
  bool WriteAll(std::string_view bytes);
  // Closes it now; false when closing reported an error, which for a file
  // just written means the bytes may not all be there.
  bool Close();

 private:
  int fd_ = -1;
};

enum class OpenFailure { None, NotFound, Unreadable };

struct OpenedFile {
  FileDescriptor fd;
  long long size = 0;
  OpenFailure failure = OpenFailure::None;
};

// A regular file opened for reading by its bytes, so that a name that is not
// UTF-8 still opens, and without waiting, so that a pipe given the name cannot
// hang the program. A missing file (or folder on the way) is NotFound; one
// that cannot be opened, or is no regular file, is Unreadable.
OpenedFile OpenRegularFile(const std::string& host_path);

}  // namespace lumivel::posix
