#include "platform/picture_prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/errors.h"

namespace lumivel {

namespace {

// A larger file is not decoded ahead: its bytes would be kept twice.
constexpr long long kMaxKeptBytes = 64LL * 1024 * 1024;

class ReadOnlyFile {
 public:
  // Not blocking, regular files only, as the decoder opens them.
  explicit ReadOnlyFile(const std::string& host_path)
      : fd_(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
  }
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  long long Size() const { return size_; }  // -1 when unusable
  // Up to n bytes; 0 at the end, -1 on an error.
  ssize_t Read(char* into, std::size_t n) {
    while (true) {
      const ssize_t got = ::read(fd_, into, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  }

 private:
  int fd_;
  long long size_ = -1;
};

std::optional<std::string> ReadWhole(const std::string& host_path) {
  ReadOnlyFile file(host_path);
  if (file.Size() < 0 || file.Size() > kMaxKeptBytes) return std::nullopt;
  std::string bytes(std::size_t(file.Size()) + 1, '\0');  // one more, to see it did not grow
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = file.Read(bytes.data() + have, bytes.size() - have);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    have += std::size_t(got);
  }
  if (have != std::size_t(file.Size())) return std::nullopt;
  bytes.resize(have);
  return bytes;
}

bool StillHolds(const std::string& host_path, const std::string& bytes) {
  ReadOnlyFile file(host_path);
  if (file.Size() != static_cast<long long>(bytes.size())) return false;
  char buffer[64 * 1024];
  std::size_t at = 0;
  while (true) {
    const ssize_t got = file.Read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return at == bytes.size();
    if (std::size_t(got) > bytes.size() - at ||
        std::memcmp(buffer, bytes.data() + at, std::size_t(got)) != 0)
      return false;
    at += std::size_t(got);
  }
}

}  // namespace

PicturePrefetcher::~PicturePrefetcher() {
  if (pending_.valid()) pending_.wait();
}

PicturePrefetcher::Result PicturePrefetcher::Decode(const std::string& host_path,
                                                    const std::string& windows_path) const {
  Result r;
  r.bytes = ReadWhole(host_path);
  if (!r.bytes) return r;
  try {
    r.picture = decoder_.Decode(host_path, windows_path);
  } catch (...) {
    r.error = std::current_exception();
  }
  // The decoder read the file between the two readings: it saw these bytes.
  if (!StillHolds(host_path, *r.bytes)) r = Result{};
  return r;
}

void PicturePrefetcher::Prefetch(const std::string& windows_path) {
  if (pending_.valid()) pending_.wait();
  pending_path_ = windows_path;
  std::string host_path;
  try {
    host_path = files_.ToHostPath(windows_path);
  } catch (const RuntimeError&) {
    pending_ = {};  // the load itself will report it
    return;
  }
  try {
    pending_ = std::async(std::launch::async, [this, host_path, windows_path] {
      return Decode(host_path, windows_path);
    });
  } catch (const std::system_error&) {
    pending_ = {};  // no thread to be had: the load decodes it
  }
}

PicturePtr PicturePrefetcher::Load(const std::string& windows_path) {
  if (pending_.valid() && pending_path_ == windows_path) {
    Result r = pending_.get();
    if (r.bytes && StillHolds(files_.ToHostPath(windows_path), *r.bytes)) {
      if (r.error) std::rethrow_exception(r.error);
      ++served_ahead;
      return r.picture;
    }
  }
  return LoadPictureFile(files_, decoder_, windows_path);
}

}  // namespace lumivel
