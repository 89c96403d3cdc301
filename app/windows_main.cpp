// Lumivel for Windows, as the screen-saver host starts it: /p preview (ends at
// once), /c the settings dialog (/c:HWND: owned by that window), anything
// else the show. wmain under -municode in the GUI subsystem: the entry that
// needs none of the system's headers, which stay in the backends.

#include <string>

#include "app/backends.h"
#include "platform/win32/win32_backend.h"

int wmain() {
  using namespace lumivel;
  // Read from the system's own line, not from argv: its first two characters
  // decide, exactly as they stand, quotes and all.
  std::string arguments(ArgumentsAfterProgramName(win32::ProcessCommandLine()));
  const Invocation invocation = ParseWindowsInvocation(arguments);
  return RunOnBackend(invocation, {0, nullptr, std::move(arguments)});
}
