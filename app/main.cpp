// Lumivel: a slideshow screen saver. The host's command line picks the mode:
// /p preview (ends at once), /c the settings dialog, anything else the show;
// before those, a screen saver host's hack mode draws into the host's window.

#include <cstdlib>
#include <string>
#include <vector>

#include "app/backends.h"

int main(int argc, char** argv) {
  using namespace lumivel;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const char* host_variable = std::getenv("XSCREENSAVER_WINDOW");
  const Invocation invocation = ParseInvocation(arguments, host_variable ? host_variable : "");
  return RunOnBackend(invocation, {argc, argv, JoinArguments(argc, argv)});
}
