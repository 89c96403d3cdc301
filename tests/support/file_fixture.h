#pragma once
// Helpers shared by the tests: temporary folders and small files.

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
  const std::string& path() const { return path_; }  // ends without "/"
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes into a file below the folder, making folders on the way.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadAll(const std::string& host_path);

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
