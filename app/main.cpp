// Lumivel: a slideshow screen saver. The host's command line picks the mode:
// /p preview (ends at once), /c the settings dialog, anything else the show.

#include <cstdio>

#include "app/run_program.h"
#include "platform/qt/qt_backend.h"
#include "show/show_window.h"

int main(int argc, char** argv) {
  lumivel::qt::QtBackend backend(argc, argv);
  lumivel::ShowWindow show(backend.platform());
  const lumivel::RunOutcome outcome = lumivel::RunProgram(backend.platform(), show);
  if (outcome.unshown_error) std::fprintf(stderr, "Lumivel : %s\n", outcome.unshown_error->what());
  return outcome.exit_code.value_or(lumivel::kExitRuntimeError);
}
