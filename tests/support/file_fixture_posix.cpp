/*
 * Does the system's part of the file helpers with POSIX calls, and states as constants what tests
 * may expect of files here.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/file_fixture.h"

namespace lumivel::test {

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    // The 1 lets setenv replace a value already there.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

std::string HostFolderForm(const std::string& path) { return path; }

const bool kFilesHoldFifos = true;

bool MakeFifo(const std::string& host_path) { return mkfifo(host_path.c_str(), 0600) == 0; }

const bool kAnyoneMakesLinks = true;

// The effective user counts, as file access is checked against it.
bool PermissionBitsStopThisProcess() { return geteuid() != 0; }

const bool kNamesHoldAnyByte = true;

const bool kNamesIgnoreCase = false;

void MakeHidden(const std::string&) {}

}  // namespace lumivel::test
