#include "support/show_fixture.h"

#include <algorithm>

#include "show/fm_scr.h"

namespace lumivel::test {

std::uint32_t PatternPixel(std::uint32_t seed, int x, int y) {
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
    for (int x = 0; x < width_px; ++x) pixels[std::size_t(y) * width_px + x] = PatternPixel(seed, x, y);
  return Picture::FromPixels(width_px, height_px, std::move(pixels));
}

std::vector<std::vector<ShowEvent>> RecordingShow::Frames(ShowEvent::Kind marker) const {
  std::vector<std::vector<ShowEvent>> frames(1);
  for (const ShowEvent& e : events) {
    if (e.kind == marker) {
      frames.emplace_back();
    } else {
      frames.back().push_back(e);
    }
  }
  frames.pop_back();  // what follows the last marker is not a frame
  return frames;
}

std::vector<ShowEvent> RecordingShow::Draws() const {
  std::vector<ShowEvent> draws;
  std::copy_if(events.begin(), events.end(), std::back_inserter(draws),
               [](const ShowEvent& e) { return e.kind == ShowEvent::Draw; });
  return draws;
}

ShowFixture::ShowFixture(int screen_w_px, int screen_h_px, double hz)
    : screen(screen_w_px, screen_h_px, hz), show(screen, clock) {
  show.PbImg.Resize(screen_w_px, screen_h_px);
  show.recorder = &recording;
  SetCycleValues();
}

void ShowFixture::SetCycleValues(Int16 animation_delay) {
  show.settings.AnimationDelay = animation_delay;
  show.PixelWidth = kTwipsPerPixel;
  show.PixelHeight = kTwipsPerPixel;
  show.StepPixels = StepPixelsFor(animation_delay);
  show.StepPixelsPlus1 = Add16(show.StepPixels, 1);
  show.ImVide.SetPicture(show.PbImg.BlankPicture());
  show.ImVide2.SetPicture(show.PbImg.BlankPicture());
}

void ShowFixture::PutOnScreen(PicturePtr picture, Int32 left_twips, Int32 top_twips) {
  show.ImFond2.SetPicture(picture);
  show.ImFond2.SetLeft(show.SW());
  show.ImFond2.SetTop(show.SH());
  show.ImageLeft = left_twips;
  show.ImageTop = top_twips;
  show.PbImg.DrawPicture(*picture, Single(left_twips), Single(top_twips));
  show.PbImg.TakeChanged();
}

void ShowFixture::Incoming(PicturePtr picture) {
  show.ImFond.SetPicture(std::move(picture));
  show.ImFond.SetLeft(show.SW());
  show.ImFond.SetTop(show.SH());
  show.ImageTop = std::max<Int32>(ToInt32((double(show.SH()) - show.ImFond.Height()) / 2), 0);
  show.ImageLeft = std::max<Int32>(ToInt32((double(show.SW()) - show.ImFond.Width()) / 2), 0);
  show.DiagonalRatio =
      Single((double(show.SW()) - show.ImageLeft) / (double(show.SH()) - show.ImageTop));
}

}  // namespace lumivel::test
