// The process's working set, Windows' resident memory.

#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include "tests/support/picture_fixture.h"

namespace lumivel::test {
namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {};
  return counters;
}

}  // namespace

long long PeakResidentBytes() { return static_cast<long long>(Counters().PeakWorkingSetSize); }
long long ResidentBytes() { return static_cast<long long>(Counters().WorkingSetSize); }

// Windows keeps the peak for the process's life: nothing resets it.
void ResetPeakResident() {}

}  // namespace lumivel::test
