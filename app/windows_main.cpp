// Lumivel for Windows, as the screen-saver host starts it: /p preview (ends at
// once), /c the settings dialog (/c:HWND: owned by that window), anything
// else the show. wmain under -municode in the GUI subsystem: the entry that
// needs none of the system's headers, which stay in the backends.

#include <cstdlib>
#include <string>

#include "app/run_program.h"
#include "platform/win32/win32_backend.h"
#include "show/show_window.h"

int wmain() {
  using namespace lumivel;
  // Read from the system's own line, not from argv: its first two characters
  // decide, exactly as they stand, quotes and all.
  const std::string arguments(ArgumentsAfterProgramName(win32::ProcessCommandLine()));
  const Invocation invocation = ParseWindowsInvocation(arguments);
  win32::Win32Backend backend(arguments, invocation.dialog_owner);
  ShowWindow show(backend.platform());
  const RunOutcome outcome = RunProgram(backend.platform(), show, invocation);
  if (show.WorkRunning()) {
    // A worker may be stuck in a read of a stalled share: nothing is being
    // written, so the process ends without waiting for it.
    backend.LeaveScreen();
    std::_Exit(FinishRun(outcome));
  }
  return FinishRun(outcome);
}
