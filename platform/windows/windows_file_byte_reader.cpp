#include "platform/base/errors.h"
#include "platform/windows/file_handle.h"
#include "platform/windows/windows_system.h"

namespace lumivel::windows {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& shown_name) {
  throw RuntimeError(std::string(what) + " : " + shown_name);
}

// Every read names its offset: Read's place is kept here, not in the handle,
// so that ReadAt from other threads cannot move it.
class FileByteReader final : public ByteReader {
 public:
  FileByteReader(FileHandle handle, const std::string& shown_name)
      : handle_(std::move(handle)), shown_name_(shown_name) {}

  std::size_t Read(void* into, std::size_t max_bytes) override {
    const std::size_t got = ReadAt(at_, into, max_bytes);
    // From place 100, a read that gets 40 bytes leaves 140; if ReadAt throws, the place stays at
    // 100.
    at_ += got;
    return got;
  }
  bool ReadsAt() const override { return true; }
  // Changes no member, unlike Read, whose place has no lock and so suits one thread at a time. A
  // count of 0 is returned as it is, not thrown.
  std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t max_bytes) override {
    const std::optional<std::size_t> got = handle_.ReadAt(offset, into, max_bytes);
    if (!got) Fail("Fichier illisible", shown_name_);
    return *got;
  }

 private:
  FileHandle handle_;
  std::string shown_name_;
  std::uint64_t at_ = 0;
};

}  // namespace

std::unique_ptr<ByteReader> WindowsFileOpener::Open(const std::string& host_path,
                                                    const std::string& shown_name) const {
  OpenedFile file = OpenRegularFile(host_path);
  if (file.failure == OpenFailure::NotFound) Fail("Fichier introuvable", shown_name);
  if (file.failure != OpenFailure::None) Fail("Fichier illisible", shown_name);
  return std::make_unique<FileByteReader>(std::move(file.handle), shown_name);
}

}  // namespace lumivel::windows
