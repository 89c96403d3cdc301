// The process's resident memory from /proc/self/status.

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/picture_fixture.h"

namespace lumivel::test {
namespace {

// Finds the line that starts with `name`, colon included, and turns its kB figure into bytes:
// "VmRSS: 2048 kB" gives 2097152. Without such a line the result is 0.
long long StatusField(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) {
      std::istringstream fields(line.substr(std::string(name).size()));
      long long kb = 0;
      fields >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

}  // namespace

long long PeakResidentBytes() { return StatusField("VmHWM:"); }
long long ResidentBytes() { return StatusField("VmRSS:"); }

void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  // Linux takes 5 here as the order to bring VmHWM down to the present resident size.
  clear << "5";
}

}  // namespace lumivel::test
