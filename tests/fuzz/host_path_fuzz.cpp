// Any Windows-form path: the host path it turns into lies inside its drive's
// folder, whatever ".." it holds; a path that cannot be turned is a run-time
// error, nothing else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "tests/fuzz/fuzz_fixture.h"
#include "platform/posix/posix_system.h"

namespace lumivel::fuzz {
namespace {

struct Setup {
  // The drives need not exist: the turning is lexical.
  std::string c = ScratchFolder() + "/c/";
  std::string d = ScratchFolder() + "/d/";
  FileSystem files{DriveTable{{{'C', c}, {'d', d}}}, posix::System()};
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace
}  // namespace lumivel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivel;
  using namespace lumivel::fuzz;
  static const Setup setup;
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  std::string host;
  try {
    host = setup.files.ToHostPath(path);
  } catch (const RuntimeError&) {
    return 0;
  }

  const char letter = path.size() >= 2 && path[1] == ':' ? Upper(path[0]) : 'C';
  const std::string& root = letter == 'D' ? setup.d : setup.c;
  const auto fail = [&](const char* what) {
    Finding(Quoted(path) + " -> " + Quoted(host) + ": " + what);
  };
  if (host.compare(0, root.size(), root) != 0) fail("outside the drive's folder");
  if (host.find('\0') != std::string::npos) fail("a NUL byte in the host path");
  // Below the drive's folder: plain names only, so nothing can climb out.
  std::string_view rest = std::string_view(host).substr(root.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") fail("a component that is no plain name");
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }

  // Back to the Windows form where there is one, and again to the same host path.
  const std::optional<std::string> windows = setup.files.ToWindowsPath(host);
  if (windows) {
    std::string again;
    try {
      again = setup.files.ToHostPath(*windows);
    } catch (const RuntimeError&) {
      fail("its Windows form is refused");
    }
    if (again != host)
      Finding(Quoted(path) + " -> " + Quoted(host) + " -> " + Quoted(*windows) + " -> " +
              Quoted(again));
  }
  return 0;
}
