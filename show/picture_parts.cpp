/*
 * Turns a transition type and a placement into the parts of a picture that must be decoded, and
 * has them decoded ahead or just before drawing. PartsDecodedAhead works from sizes and settings
 * alone, before any cycle exists; the two DecodeFor functions use the cycle's actual placement and
 * fill in what is still lacking.
 */
#include "show/picture_parts.h"

#include <algorithm>
#include <utility>

#include "show/show_window.h"
#include "transitions/transition_table.h"

namespace lumivel {

namespace {

// Repeats from pixel sizes the placement PlaceOn will make from the stage. Both go through
// CentredCycle; if they drifted apart, the parts decoded ahead would not be those drawn.
Placement PlacedByTheCycle(int w, int h, const ShowGeometry& g) {
  const Cycle pace = PaceFor(g.animation_delay);
  const Float32 screen_w = Float32(g.screen_w_px) * kTwipsPerPixel;
  const Float32 screen_h = Float32(g.screen_h_px) * kTwipsPerPixel;
  const Cycle cycle = CentredCycle(pace, screen_w, screen_h, Float32(w) * kTwipsPerPixel,
                                   Float32(h) * kTwipsPerPixel);
  return {w, h, g.screen_w_px, g.screen_h_px, cycle};
}

Placement PlacedNow(const Stage& stage, const Cycle& cycle, const Picture& picture) {
  return {picture.WidthPixels(), picture.HeightPixels(), stage.screen.WidthPixels(),
          stage.screen.HeightPixels(), cycle};
}

}  // namespace

PictureDecoder::FirstParts PartsDecodedAhead(Int16 setting, const ShowGeometry& geometry,
                                             bool first_picture,
                                             std::shared_ptr<ReadsCache> reads) {
  // The function owns its share of `reads`, so the cache lives as long as a decode may still call
  // it.
  return [setting, geometry, first_picture, reads = std::move(reads)](int w, int h) {
    // A screen not known yet tells nothing of what it will show.
    if (geometry.screen_w_px <= 0 || geometry.screen_h_px <= 0)
      return std::vector<PixelRect>{{0, 0, w, h}};
    Placement at;
    try {
      at = PlacedByTheCycle(w, h, geometry);
    } catch (const RuntimeError&) {
      return std::vector<PixelRect>{{0, 0, w, h}};  // the cycle will tell
    }
    PixelRect parts = reads->Entry(setting, at);
    // With a random setting the exit's type is not drawn yet; DecodeForEntry asks for its parts
    // once it is.
    if (!first_picture && setting != kRandomTransition)
      parts = parts.Union(reads->Exit(setting, at));
    return std::vector<PixelRect>{parts};
  };
}

void DecodeForEntry(Stage& stage, const Cycle& cycle, Int16 type, PicturePrefetcher& pictures,
                    ReadsCache& reads) {
  const PicturePtr& picture = stage.incoming.Picture();
  if (!picture || picture->Whole()) return;
  const Placement at = PlacedNow(stage, cycle, *picture);
  // The entry's parts are decoded before this returns, while the exit's are left to a worker, as
  // they are needed only at the next cycle.
  picture->DecodeParts({reads.Entry(type, at)});
  pictures.DecodeLater(picture, {reads.Exit(type, at)});
}

void DecodeForExit(Stage& stage, const Cycle& cycle, Int16 type, ReadsCache& reads) {
  const PicturePtr& picture = stage.on_screen.Picture();
  if (!picture || picture->Whole()) return;
  picture->DecodeParts({reads.Exit(type, PlacedNow(stage, cycle, *picture))});
}

}  // namespace lumivel
