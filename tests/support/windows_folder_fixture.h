#pragma once
// Temporary folders and files for the tests of the Windows backend, made with
// the Win32 calls themselves (long paths and any name included), in the
// backend's host form: "C:/users/.../lumivel-test-1a2b/".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumivel::test {

class WindowsTempFolder {
 public:
  // A fresh folder under the user's temporary folder.
  WindowsTempFolder();
  // Removes it with all it holds, read-only entries too.
  ~WindowsTempFolder();
  WindowsTempFolder(const WindowsTempFolder&) = delete;
  WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

  const std::string& path() const { return path_; }  // ends in "/"
  std::string File(std::string_view relative) const { return path_ + std::string(relative); }
  // Writes the bytes into a file below the folder, making folders on the way;
  // its host path.
  std::string Write(std::string_view relative, std::string_view bytes) const;
  std::string MakeFolder(std::string_view relative) const;
  // Every entry of a folder below it but "." and "..", as FindFirstFileW
  // gives them, hidden ones included.
  std::vector<std::string> Names(std::string_view relative = "") const;

 private:
  std::string path_;
};

// The whole file, or a test failure.
std::string ReadWholeFile(const std::string& host_path);
// Sets the file's attributes (FILE_ATTRIBUTE_...); false when it fails.
bool SetAttributes(const std::string& host_path, std::uint32_t attributes);
std::uint32_t Attributes(const std::string& host_path);
// A drive letter the system has none for now.
char FreeDriveLetter();
// Whether this runs under Wine (which names itself in ntdll).
bool UnderWine();

}  // namespace lumivel::test
