/*
 * Opens a regular file and wraps its descriptor in a byte reader that owns it. Failures to open or
 * read leave as a RuntimeError carrying the shown name, not the host path.
 */
#include "platform/base/errors.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/posix_system.h"

namespace lumivel::posix {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& shown_name) {
  // For x.bmp a missing file reads "Fichier introuvable : x.bmp".
  throw RuntimeError(std::string(what) + " : " + shown_name);
}

class FileByteReader final : public ByteReader {
 public:
  FileByteReader(FileDescriptor fd, const std::string& shown_name)
      : fd_(std::move(fd)), shown_name_(shown_name) {}

  std::size_t Read(void* into, std::size_t max_bytes) override {
    const std::optional<std::size_t> got = fd_.Read(into, max_bytes);
    // No value means an error; a count of 0 is a valid answer and is passed on.
    if (!got) Fail("Fichier illisible", shown_name_);
    return *got;
  }
  bool ReadsAt() const override { return true; }
  std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t max_bytes) override {
    const std::optional<std::size_t> got = fd_.ReadAt(offset, into, max_bytes);
    if (!got) Fail("Fichier illisible", shown_name_);
    return *got;
  }

 private:
  FileDescriptor fd_;
  // A copy, since reads can fail long after the caller's string is gone.
  std::string shown_name_;
};

}  // namespace

std::unique_ptr<ByteReader> PosixFileOpener::Open(const std::string& host_path,
                                                  const std::string& shown_name) const {
  OpenedFile file = OpenRegularFile(host_path);
  if (file.failure == OpenFailure::NotFound) Fail("Fichier introuvable", shown_name);
  if (file.failure != OpenFailure::None) Fail("Fichier illisible", shown_name);
  return std::make_unique<FileByteReader>(std::move(file.fd), shown_name);
}

}  // namespace lumivel::posix
