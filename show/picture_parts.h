#pragma once
// Which parts of the show's pictures are decoded when. A picture larger than
// the screen is decoded first where its entry draws; where its exit may show
// more of it, before that exit; whole only where its type is not known in time.

#include <memory>

#include "platform/pictures/picture_file.h"
#include "platform/pictures/picture_prefetch.h"
#include "stage/cycle.h"
#include "stage/stage.h"
#include "transitions/reads.h"

namespace lumivel {

// What the cycle's placement of a picture depends on besides its size.
struct ShowGeometry {
  int screen_w_px = 0;
  int screen_h_px = 0;
  Int16 animation_delay = 0;  // from the settings
};

// The parts the decode ahead decodes of a picture shown with the transition
// setting `setting`: what any entry may draw where the setting is random;
// for a type, what its entry draws, and for a picture that is not the first
// one (whose first pixel waits on nothing else) what its exit draws as well,
// in the same pass. Computed on the decode's worker from these values and
// `reads` alone; the whole picture where the screen's size is not known yet.
PictureDecoder::FirstParts PartsDecodedAhead(Int16 setting, const ShowGeometry& geometry,
                                             bool first_picture, std::shared_ptr<ReadsCache> reads);

// Before the entry of `type` draws the picture in incoming with `cycle`:
// decodes what it reads and is not decoded yet, and starts decoding on a
// worker what the exit of the same type will read.
void DecodeForEntry(Stage& stage, const Cycle& cycle, Int16 type, PicturePrefetcher& pictures,
                    ReadsCache& reads);
// Before the exit of `type` draws the picture in on_screen with `cycle`:
// decodes what it reads, waiting for DecodeForEntry's worker where it is
// still at it.
void DecodeForExit(Stage& stage, const Cycle& cycle, Int16 type, ReadsCache& reads);

}  // namespace lumivel
