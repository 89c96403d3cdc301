#include "app/backends.h"

#include <cstdlib>

#include "app/run_program.h"
#include "show/show_window.h"

namespace lumivel {

namespace {

// A worker may be stuck in a read of a stalled share for as long as the share
// wants. Nothing is being written, so nothing is lost: the process ends here,
// without waiting for it and without taking away what it uses.
RunOutcome RunOn(Backend& backend, const Invocation& invocation) {
  ShowWindow show(backend.platform());
  RunOutcome outcome = RunProgram(backend.platform(), show, invocation);
  if (show.WorkRunning()) {
    // The process goes only once the worker does, and its memory with it: the
    // canvas's memory, which an X server holds as well, goes now.
    show.stage.canvas.Resize(0, 0);
    for (const std::unique_ptr<MonitorShow>& other : show.other_monitors)
      other->stage.canvas.Resize(0, 0);
    backend.LeaveScreen();
    std::_Exit(FinishRun(outcome));
  }
  return outcome;
}

}  // namespace

int RunOnBackend(const Invocation& invocation, const ProgramArguments& arguments) {
  for (const BackendRow& row : Backends()) {
    if (!row.can_start(invocation)) continue;
    const std::unique_ptr<Backend> backend = row.make(invocation, arguments);
    return FinishRun(RunOn(*backend, invocation));
  }
  return FinishRun({kExitRuntimeError, RuntimeError("aucun écran ne convient à ce mode.")});
}

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    // Appended piece by piece: GCC 12 takes the temporary string for an overlap (-Wrestrict).
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace lumivel
