#pragma once
// The one owner of a Win32 file handle in the program, and the way of opening
// a file for reading that more than one part shares.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivel::windows {

class FileHandle {
 public:
  FileHandle() = default;
  // Takes the handle; INVALID_HANDLE_VALUE and null both hold nothing.
  explicit FileHandle(void* handle);
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;

  bool Valid() const { return handle_ != nullptr; }
  void* Get() const { return handle_; }
  // Up to max_bytes from byte `offset` on, the handle's own position ignored,
  // so that several threads may read at once (at the same time, for a handle
  // opened for overlapped reads); 0 at the end, nothing on an error.
  std::optional<std::size_t> ReadAt(std::uint64_t offset, void* into, std::size_t max_bytes) const;
  // Every byte at the handle's position.
  bool WriteAll(std::string_view bytes);
  // Closes it now; false when closing reported an error.
  bool Close();

 private:
  void* handle_ = nullptr;
};

enum class OpenFailure { None, NotFound, Unreadable };

struct OpenedFile {
  FileHandle handle;
  std::uint64_t size = 0;
  OpenFailure failure = OpenFailure::None;
};

// A file on a disk opened for reading, shared for reading, writing and
// deleting, so that another program may still change, rename or delete it
// while it is read; for overlapped reads, which Windows does not queue one
// behind the other as it does a handle's plain reads. A missing file (or folder on the way) is
// NotFound; one that cannot be opened (a sharing violation too), or no file on a disk, is
// Unreadable.
OpenedFile OpenRegularFile(const std::string& host_path);

// Sets the thread's error mode so that a drive without its medium answers at
// once instead of asking the user to insert one, for as long as it lives.
class NoDriveDialogs {
 public:
  NoDriveDialogs();
  ~NoDriveDialogs();
  NoDriveDialogs(const NoDriveDialogs&) = delete;
  NoDriveDialogs& operator=(const NoDriveDialogs&) = delete;

 private:
  unsigned long earlier_ = 0;
};

}  // namespace lumivel::windows
