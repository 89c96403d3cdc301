/*
 * Each object owns one descriptor and wraps the raw calls on it. A move or Close leaves -1 behind,
 * which the destructor and move assignment skip, so a number is not closed twice. Reads go through
 * the held descriptor and retry after a signal; OpenRegularFile hands such an owner out once the
 * file has proved to be regular.
 */
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

namespace lumivel::posix {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor and keep its dead number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::optional<std::size_t> FileDescriptor::Read(void* into, std::size_t max_bytes) {
  while (true) {
    const ssize_t got = ::read(fd_, into, max_bytes);
    if (got >= 0) return std::size_t(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno != EINTR) return std::nullopt;
  }
}

std::optional<std::size_t> FileDescriptor::ReadAt(unsigned long long offset, void* into,
                                                  std::size_t max_bytes) const {
  // An offset past what off_t holds is past the end of any file.
  if (offset > static_cast<unsigned long long>(std::numeric_limits<off_t>::max())) return 0;
  while (true) {
    const ssize_t got = ::pread(fd_, into, max_bytes, off_t(offset));
    if (got >= 0) return std::size_t(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno != EINTR) return std::nullopt;
  }
}

bool FileDescriptor::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // If 3 of 10 bytes were taken, the next pass offers the other 7.
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// The number is given up before the result is known, so the destructor does not close it again,
// even after an error.
bool FileDescriptor::Close() { return ::close(std::exchange(fd_, -1)) == 0; }

OpenedFile OpenRegularFile(const std::string& host_path) {
  OpenedFile file;
  file.fd = FileDescriptor(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.fd.Valid()) {
    // errno is still the one open set: moving an invalid descriptor into an empty one makes no
    // system call.
    file.failure =
        (errno == ENOENT || errno == ENOTDIR) ? OpenFailure::NotFound : OpenFailure::Unreadable;
    return file;
  }
  struct stat st {};
  // Asked of the open descriptor, not of the name, so the answer concerns the very file that will
  // be read.
  if (::fstat(file.fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    file.fd = FileDescriptor();
    file.failure = OpenFailure::Unreadable;
    return file;
  }
  file.size = st.st_size;
  return file;
}

}  // namespace lumivel::posix
