// Prints the show's screen as the event loop guesses it before the display
// opens and as the screen reads it once open, on the display of DISPLAY:
// "guess WxH screen WxH", or "guess none screen WxH".

#include <cstdio>
#include <optional>

#include "platform/headless/headless_platform.h"
#include "platform/time/steady_clock.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_event_loop.h"
#include "platform/x11/x_show_screen.h"
#include "platform/x11/x_show_timer.h"

int main() {
  using namespace lumivel;
  SteadyClock clock;
  headless::RecordingMessages messages(clock);
  x11::XDisplay display;
  x11::XShowScreen screen(display);
  x11::XShowTimer timer(clock);
  x11::XEventLoop events(display, screen, timer, messages);
  const std::optional<PixelSize> guess = events.ScreenSizeGuess();
  if (std::optional<RuntimeError> error = events.OpenDisplay()) {
    std::fprintf(stderr, "%s\n", error->what());
    return 1;
  }
  if (guess)
    std::printf("guess %dx%d", guess->width, guess->height);
  else
    std::printf("guess none");
  std::printf(" screen %dx%d\n", screen.WidthPixels(), screen.HeightPixels());
  return 0;
}
