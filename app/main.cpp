// Lumivel: a slideshow screen saver. The host's command line picks the mode:
// /p preview (ends at once), /c the settings dialog, anything else the show;
// before those, a screen saver host's hack mode draws into the host's window.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/backends.h"
#include "app/run_program.h"
#include "show/show_window.h"

namespace {

// A worker may be stuck in a read of a stalled share for as long as the share
// wants. Nothing is being written, so nothing is lost: the process ends here,
// without waiting for it and without taking away what it uses.
lumivel::RunOutcome RunOn(lumivel::Backend& backend, const lumivel::Invocation& invocation) {
  lumivel::ShowWindow show(backend.platform());
  lumivel::RunOutcome outcome = lumivel::RunProgram(backend.platform(), show, invocation);
  if (show.WorkRunning()) {
    // The process goes only once the worker does, and its memory with it: the
    // canvas's segment, which the server holds as well, goes now.
    show.stage.canvas.Resize(0, 0);
    backend.LeaveScreen();
    std::_Exit(lumivel::FinishRun(outcome));
  }
  return outcome;
}

lumivel::Invocation ReadInvocation(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const char* host_variable = std::getenv("XSCREENSAVER_WINDOW");
  return lumivel::ParseInvocation(arguments, host_variable ? host_variable : "");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumivel;
  const Invocation invocation = ReadInvocation(argc, argv);
  for (const BackendRow& row : Backends()) {
    if (!row.can_start(invocation)) continue;
    const std::unique_ptr<Backend> backend = row.make(invocation, argc, argv);
    return FinishRun(RunOn(*backend, invocation));
  }
  return FinishRun({kExitRuntimeError, RuntimeError("aucun écran ne convient à ce mode.")});
}
