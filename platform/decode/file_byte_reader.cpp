/*
 * Opens a regular file as a ByteReader and reports failures under the shown name. Opening errors
 * are thrown before a reader exists, read errors from the Read that meets them.
 */
#include "platform/decode/file_byte_reader.h"

#include "platform/errors.h"
#include "platform/posix/file_descriptor.h"

namespace lumivel::decode {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& shown_name) {
  throw RuntimeError(std::string(what) + " : " + shown_name);
}

class FileByteReader final : public ByteReader {
 public:
  FileByteReader(posix::FileDescriptor fd, const std::string& shown_name)
      : fd_(std::move(fd)), shown_name_(shown_name) {}

  std::size_t Read(void* into, std::size_t max_bytes) override {
    const std::optional<std::size_t> got = fd_.Read(into, max_bytes);
    // No value means the read failed; a count of 0 is passed on, and ByteSource takes it as the
    // end.
    if (!got) Fail("Fichier illisible", shown_name_);
    return *got;
  }

 private:
  posix::FileDescriptor fd_;
  // A copy, so a late read error can still name the file.
  std::string shown_name_;
};

}  // namespace

std::unique_ptr<ByteReader> OpenFileByteReader(const std::string& host_path,
                                               const std::string& shown_name) {
  posix::OpenedFile file = posix::OpenRegularFile(host_path);
  if (file.failure == posix::OpenFailure::NotFound) Fail("Fichier introuvable", shown_name);
  if (file.failure != posix::OpenFailure::None) Fail("Fichier illisible", shown_name);
  return std::make_unique<FileByteReader>(std::move(file.fd), shown_name);
}

}  // namespace lumivel::decode
