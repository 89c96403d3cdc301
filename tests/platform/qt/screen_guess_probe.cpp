// Prints the show's screen as the event loop guesses it before the display
// opens and as the screen reads it once Qt runs, on the display of DISPLAY:
// "guess WxH screen WxH", or "guess none screen WxH".

#include <cstdio>
#include <optional>

#include "platform/headless/headless_platform.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_show_timer.h"
#include "platform/time/steady_clock.h"

namespace lumivel {
namespace {

// As in the backend: the event loop is made first and goes last.
struct QtParts {
  QtParts(int argc, char** argv, MessageBoxes& messages)
      : events(argc, argv, screen, timer, messages) {}
  qt::QtEventLoop events;
  qt::QtScreen screen;
  qt::QtShowTimer timer;
};

}  // namespace
}  // namespace lumivel

int main(int argc, char** argv) {
  using namespace lumivel;
  SteadyClock clock;
  headless::RecordingMessages messages(clock);
  QtParts qt(argc, argv, messages);
  const std::optional<PixelSize> guess = qt.events.ScreenSizeGuess();
  if (std::optional<RuntimeError> error = qt.events.OpenDisplay()) {
    std::fprintf(stderr, "%s\n", error->what());
    return 1;
  }
  if (guess)
    std::printf("guess %dx%d", guess->width, guess->height);
  else
    std::printf("guess none");
  std::printf(" screen %dx%d\n", qt.screen.WidthPixels(), qt.screen.HeightPixels());
  return 0;
}
