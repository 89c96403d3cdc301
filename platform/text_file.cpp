// Reading and writing the program's small text files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/utf8.h"

namespace lumivel {

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves unused
// stand for the control characters of the same number, as Windows maps them,
// so that they come back unchanged.
constexpr char32_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t FromWindows1252(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kHighBlock[byte - 0x80] : byte;
}

// The Windows-1252 byte of a character, or -1 when the code page has none.
int ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighBlock[i] == c) return 0x80 + i;
  }
  return -1;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string TempName(const std::string& folder, const std::string& base) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx.tmp", static_cast<long>(getpid()),
                counter.fetch_add(1), static_cast<unsigned long long>(ticks));
  // Hidden, so that no directory search finds it while it is being written.
  return folder + "." + base + suffix;
}

}  // namespace

std::string ReadFileBytes(const std::string& host_path, std::size_t max_bytes,
                          const std::string& shown_name) {
  const auto fail = [&] { throw RuntimeError("Impossible de lire le fichier " + shown_name); };
  // Not blocking: a pipe planted under the name must not hang the program.
  Descriptor fd(open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) fail();
  std::string bytes;
  struct stat st;
  if (fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(std::min<std::size_t>(max_bytes, static_cast<std::size_t>(st.st_size)));
  }
  char buffer[64 * 1024];
  while (bytes.size() < max_bytes) {
    const std::size_t want = std::min(sizeof buffer, max_bytes - bytes.size());
    const ssize_t n = read(fd.get(), buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      fail();
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string DecodeTextLine(std::string_view bytes) {
  if (utf8::IsValid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char b : bytes) utf8::Append(out, FromWindows1252(static_cast<unsigned char>(b)));
  return out;
}

std::string EncodeTextLine(std::string_view utf8_text) {
  std::string out;
  out.reserve(utf8_text.size());
  bool beyond_ascii = false;
  std::size_t pos = 0;
  while (pos < utf8_text.size()) {
    const char32_t c = utf8::Next(utf8_text, pos);
    const int byte = c == utf8::kInvalid ? -1 : ToWindows1252(c);
    if (byte < 0) return std::string(utf8_text);
    beyond_ascii = beyond_ascii || byte >= 0x80;
    out += static_cast<char>(byte);
  }
  if (beyond_ascii && utf8::IsValid(out)) return std::string(utf8_text);
  return out;
}

void WriteTextFileAtomically(const std::string& host_path, const std::vector<std::string>& lines,
                             const std::string& shown_name) {
  const auto fail = [&] { throw RuntimeError("Impossible d'écrire le fichier " + shown_name); };
  std::string content;
  for (const std::string& line : lines) content += EncodeTextLine(line) + "\r\n";

  const std::size_t slash = host_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : host_path.substr(0, slash + 1);
  const std::string base = host_path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.empty()) fail();

  // The new file keeps the access rights of the one it replaces.
  struct stat earlier;
  const bool had_file = lstat(host_path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
  const mode_t mode = had_file ? (earlier.st_mode & 07777) : 0666;
  // A file its owner made read-only stays as it is, as opening it for writing would fail.
  if (had_file && access(host_path.c_str(), W_OK) != 0) fail();

  std::string temp;
  int raw_fd = -1;
  for (int attempt = 0; attempt < 100 && raw_fd < 0; ++attempt) {
    temp = TempName(folder, base);
    raw_fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (raw_fd < 0 && errno != EEXIST) fail();
  }
  if (raw_fd < 0) fail();

  Descriptor fd(raw_fd);
  bool done = false;
  struct TempRemover {
    const std::string& path;
    const bool& done;
    ~TempRemover() {
      if (!done) unlink(path.c_str());
    }
  } remover{temp, done};

  if (had_file && fchmod(fd.get(), mode) != 0) fail();
  if (!WriteAll(fd.get(), content)) fail();
  if (fsync(fd.get()) != 0) fail();
  if (!fd.Close()) fail();
  if (rename(temp.c_str(), host_path.c_str()) != 0) fail();
  done = true;

  // Makes the rename itself durable; the file is already whole either way.
  const int dir_fd =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
}

}  // namespace lumivel
