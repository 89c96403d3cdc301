// Lumivel: a slideshow screen saver. The host's command line picks the mode:
// /p preview (ends at once), /c the settings dialog, anything else the show.

#include "platform/qt/qt_backend.h"
#include "show/show_window.h"

int main(int argc, char** argv) {
  lumivel::qt::QtBackend backend(argc, argv);
  lumivel::ShowWindow form(backend.platform());
  return backend.Run(form);
}
