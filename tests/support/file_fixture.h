#pragma once
// Helpers shared by the tests: temporary folders and small files.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumivel::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // In host form, with "/" between names (also on Windows: "C:/Users/.../lumivel-test-x"),
  // ending without "/".
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes into a file below the folder, making folders on the way.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadAll(const std::string& host_path);

// A host path (UTF-8, as the program holds it) for std::filesystem, and back in
// host form: Windows' narrow paths would take the bytes in the ANSI code page.
std::filesystem::path FsPath(const std::string& host_path);
std::string HostPathText(const std::filesystem::path& path);

// What each system does its own way (file_fixture_posix.cpp, file_fixture_windows.cpp):
// sets the variable, or removes it when there is no value;
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);
// and a folder's path as the system's own calls give it back, "/" between names.
std::string HostFolderForm(const std::string& path);
// Whether a FIFO can stand among files (not on Windows, whose pipes live apart),
// and one made at the path.
extern const bool kFilesHoldFifos;
bool MakeFifo(const std::string& host_path);
// Whether any user can make symbolic links (Windows lets administrators alone).
extern const bool kAnyoneMakesLinks;
// Whether permission bits keep this process out: not under root, nor on
// Windows, where a mode sets the read-only attribute alone.
bool PermissionBitsStopThisProcess();
// Whether two names that differ only in letter case name the same file
// (Windows): the second of them cannot be made beside the first.
extern const bool kNamesIgnoreCase;
// Whether a file name may hold any byte but "/" (Linux), even bytes that are
// no UTF-8, control characters, "\\", "?" or ":" that Windows refuses.
extern const bool kNamesHoldAnyByte;
// Makes the file or folder hidden the system's way: on Linux its name starts
// with "." already; on Windows it gets the hidden attribute.
void MakeHidden(const std::string& host_path);

// The environment variables as they were when it was made, put back when it
// goes; Set changes one meanwhile, nothing removing it.
class SavedEnvironment {
 public:
  explicit SavedEnvironment(const std::vector<std::string>& names);
  ~SavedEnvironment();
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;
  static void Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace lumivel::test
