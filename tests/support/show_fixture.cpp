/*
 * Builds a stage ready for a transition without running a show. Both constructors size the canvas,
 * put the recording in front of the stage's output and set the cycle's pace; PutOnScreen and
 * Incoming then each place a picture and derive the cycle from its position.
 */
#include "tests/support/show_fixture.h"

#include "show/show_window.h"

namespace lumivel::test {

std::uint32_t PatternPixel(std::uint32_t seed, int x, int y) {
  // Unsigned arithmetic wraps, so the same seed and position give the same pixel on every run.
  std::uint32_t v = seed * 2654435761u ^ std::uint32_t(x) * 40503u ^ std::uint32_t(y) * 9973u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  // Keep every channel at 16 or more: never black, never the background colour.
  return 0xFF000000u | (v & 0x00EFEFEFu) | 0x00101010u;
}

PicturePtr PatternPicture(int width_px, int height_px, std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(std::size_t(width_px) * height_px);
  for (int y = 0; y < height_px; ++y)
    for (int x = 0; x < width_px; ++x)
      pixels[std::size_t(y) * width_px + x] = PatternPixel(seed, x, y);
  return Picture::FromPixels(width_px, height_px, std::move(pixels));
}

ShowFixture::ShowFixture(int screen_w_px, int screen_h_px, double hz)
    : screen(screen_w_px, screen_h_px, hz), show(screen, clock) {
  show.canvas.Resize(screen_w_px, screen_h_px);
  show.output = &recording;
  SetCycleValues();
}

// The own screen only copies the other's size and rate; the show presents on presents_on, which
// must outlive the fixture, as must paced_by where given.
ShowFixture::ShowFixture(Screen& presents_on, Clock* paced_by)
    : screen(presents_on.WidthPixels(), presents_on.HeightPixels(), presents_on.RefreshHz()),
      show(presents_on, paced_by ? *paced_by : clock) {
  show.canvas.Resize(presents_on.WidthPixels(), presents_on.HeightPixels());
  show.output = &recording;
  SetCycleValues();
}

void ShowFixture::SetCycleValues(Int16 animation_delay) {
  cycle.animation_delay = animation_delay;
  cycle.twips_per_pixel_x = kTwipsPerPixel;
  cycle.twips_per_pixel_y = kTwipsPerPixel;
  cycle.step_pixels = StepPixelsFor(animation_delay);
  show.blank_beside.SetPicture(show.canvas.BlankPicture());
  show.blank_above_below.SetPicture(show.canvas.BlankPicture());
}

void ShowFixture::PutOnScreen(PicturePtr picture, Int32 left_twips, Int32 top_twips) {
  show.on_screen.SetPicture(picture);
  // The holder itself sits just beyond the bottom right corner; the visible picture is the one
  // drawn on the canvas below.
  show.on_screen.SetLeft(show.ScreenWidthTwips());
  show.on_screen.SetTop(show.ScreenHeightTwips());
  cycle = PlacedAt(cycle, left_twips, top_twips, show.ScreenWidthTwips(), show.ScreenHeightTwips());
  show.canvas.DrawPicture(*picture, Float32(left_twips), Float32(top_twips));
  // Takes the changes this drawing made, so that they are not counted with the transition's own.
  show.canvas.TakeChanged();
}

void ShowFixture::Incoming(PicturePtr picture) {
  show.incoming.SetPicture(std::move(picture));
  show.incoming.SetLeft(show.ScreenWidthTwips());
  show.incoming.SetTop(show.ScreenHeightTwips());
  // Reads the holder's width and height, so the picture must be set first.
  cycle = CentredCycle(cycle, show.ScreenWidthTwips(), show.ScreenHeightTwips(),
                       show.incoming.Width(), show.incoming.Height());
}

}  // namespace lumivel::test
