/*
 * Owns Win32 file handles and opens disk files for overlapped reading. OpenRegularFile yields
 * either a valid handle with its size or a failure with no handle. ReadAt takes its offset from
 * the caller and blocks until its own read is done, so reads on several threads share only the
 * handle. WriteAll instead relies on the position that the handle itself keeps, advancing it with
 * each chunk.
 */
#include "platform/windows/file_handle.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/windows/windows_paths.h"

namespace lumivel::windows {

namespace {

// What one ReadFile or WriteFile call is given at most.
constexpr std::size_t kMaxChunk = 1u << 30;

// An event that resets by hand, for one thread's reads; closed with the thread.
class ThreadEvent {
 public:
  // Resetting by hand suits reuse: ReadFile clears the event as each read begins, so one event
  // serves the thread's reads in turn.
  ThreadEvent() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~ThreadEvent() {
    if (event_) CloseHandle(event_);
  }
  ThreadEvent(const ThreadEvent&) = delete;
  ThreadEvent& operator=(const ThreadEvent&) = delete;
  bool Valid() const { return event_ != nullptr; }
  HANDLE Get() const { return event_; }

 private:
  HANDLE event_;
};

}  // namespace

FileHandle::FileHandle(void* handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}

FileHandle::~FileHandle() {
  if (handle_) CloseHandle(handle_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test a self-move would close the handle and then keep its stale value.
  if (this != &other) {
    if (handle_) CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

std::optional<std::size_t> FileHandle::ReadAt(std::uint64_t offset, void* into,
                                              std::size_t max_bytes) const {
  // Windows' file offsets are signed: one beyond them lies past the end of any file.
  if (offset > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return 0;
  // Each read waits on an event of its thread's, not on the handle, which
  // every read of the handle would signal.
  thread_local const ThreadEvent done;
  if (!done.Valid()) return std::nullopt;
  OVERLAPPED at = {};
  // The offset goes in as two halves: 5 GiB (0x140000000) gives Offset 0x40000000 and OffsetHigh
  // 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  at.hEvent = done.Get();
  DWORD got = 0;
  // A request for 3 GiB gets at most 1 GiB, so a short count alone does not mean the end of the
  // file.
  const DWORD want = static_cast<DWORD>(std::min(max_bytes, kMaxChunk));
  if (!ReadFile(handle_, into, want, nullptr, &at) && GetLastError() != ERROR_IO_PENDING)
    return GetLastError() == ERROR_HANDLE_EOF ? std::optional<std::size_t>(0) : std::nullopt;
  // Waits for a pending read, which matters because the system writes to `at` and `into` until it
  // completes. The end of the file can be reported here as well as by ReadFile.
  if (!GetOverlappedResult(handle_, &at, &got, TRUE))
    return GetLastError() == ERROR_HANDLE_EOF ? std::optional<std::size_t>(0) : std::nullopt;
  return std::size_t(got);
}

bool FileHandle::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxChunk));
    // A write of zero bytes counts as failure, since the loop would otherwise never end.
    if (!WriteFile(handle_, bytes.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

// The member is emptied before the result is known, so the destructor does not close the handle a
// second time.
bool FileHandle::Close() { return CloseHandle(std::exchange(handle_, nullptr)) != 0; }

OpenedFile OpenRegularFile(const std::string& host_path) {
  OpenedFile file;
  const NoDriveDialogs quiet;
  file.handle =
      FileHandle(CreateFileW(Win32Path(host_path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
  if (!file.handle.Valid()) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_INVALID_DRIVE;
    file.failure = missing ? OpenFailure::NotFound : OpenFailure::Unreadable;
    return file;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.handle.Get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file.handle.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    file.handle = FileHandle();
    file.failure = OpenFailure::Unreadable;
    return file;
  }
  // High 1 and low 0 make 4 GiB. This is the size at opening; sharing for writing lets it change
  // afterwards.
  file.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return file;
}

NoDriveDialogs::NoDriveDialogs() {
  DWORD earlier = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &earlier);
  earlier_ = earlier;
}

NoDriveDialogs::~NoDriveDialogs() { SetThreadErrorMode(earlier_, nullptr); }

}  // namespace lumivel::windows
