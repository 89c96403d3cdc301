/*
 * Gives tests temporary folders, small files and environment variables that are put back
 * afterwards. Host paths travel as UTF-8 strings with "/" between names; FsPath turns them into
 * filesystem paths and HostPathText turns them back. TempDir settles path_ in its constructor, and
 * Write, MakeDir and the destructor all start from it.
 */
#include "tests/support/file_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace lumivel::test {

namespace fs = std::filesystem;

fs::path FsPath(const std::string& host_path) {
  return fs::path(std::u8string(host_path.begin(), host_path.end()));
}

std::string HostPathText(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path folder = base / ("lumivel-test-" + std::to_string(random() % 1000000000));
    std::error_code ec;
    // False means either an error or a name already taken, so both lead to another random name, up
    // to 100 tries.
    if (fs::create_directory(folder, ec)) {
      // For the user alone, as a runtime folder must be.
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
      // canonical needs an existing folder, so it runs after the creation. It resolves links in
      // the temporary folder's own path.
      path_ = HostFolderForm(HostPathText(fs::canonical(folder)));
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made under " + HostPathText(base));
}

TempDir::~TempDir() {
  std::error_code ec;
  const fs::path root = FsPath(path_);
  // Tests may leave folders without permissions; give them back first.
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The increment that follows opens this folder, so the owner's bits must be back before it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const fs::path p = FsPath(File(name));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return HostPathText(p);
}

std::string TempDir::MakeDir(const std::string& name) const {
  const fs::path p = FsPath(File(name));
  fs::create_directories(p);
  return HostPathText(p);
}

SavedEnvironment::SavedEnvironment(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const char* value = std::getenv(name.c_str());
    // nullopt keeps an unset variable apart from an empty one, so the destructor removes it again.
    // The value is copied at once, since a later change of the environment may invalidate getenv's
    // pointer.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
}

SavedEnvironment::~SavedEnvironment() {
  for (const auto& [name, value] : saved_) Set(name, value);
}

void SavedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  SetEnvironment(name, value);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& host_path) {
  std::ifstream in(FsPath(host_path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace lumivel::test
