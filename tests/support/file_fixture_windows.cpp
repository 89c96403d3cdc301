#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/file_fixture.h"

namespace lumivel::test {

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable: Windows holds no empty ones.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

// "c:/users/..." as "C:/users/...": the drive letter in capitals, as the
// system's own folder calls give it.
std::string HostFolderForm(const std::string& path) {
  std::string form = path;
  if (form.size() >= 2 && form[1] == ':' && form[0] >= 'a' && form[0] <= 'z') form[0] -= 'a' - 'A';
  return form;
}

const bool kFilesHoldFifos = false;

bool MakeFifo(const std::string&) { return false; }

const bool kAnyoneMakesLinks = false;

bool PermissionBitsStopThisProcess() { return false; }

const bool kNamesHoldAnyByte = false;

const bool kNamesIgnoreCase = true;

void MakeHidden(const std::string& host_path) {
  const std::wstring path = FsPath(host_path).wstring();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN))
    throw std::runtime_error("cannot hide " + host_path);
}

}  // namespace lumivel::test
