#pragma once
// Which pixels of a picture its transition draws. A picture larger than the
// screen shows only part of itself, and its entry and exit show more of it
// only where they move it: the rest need not be decoded.

#include <array>
#include <cstddef>
#include <mutex>

#include "platform/canvas/geometry.h"
#include "stage/cycle.h"

namespace lumivel {

// A picture of width_px x height_px on a screen_w_px x screen_h_px screen,
// and the cycle its routines run with: its place, as the slide cycle places
// it, and the cycle's steps.
struct Placement {
  int width_px = 0;
  int height_px = 0;
  int screen_w_px = 0;
  int screen_h_px = 0;
  Cycle cycle;
  bool operator==(const Placement&) const = default;
};

// The rectangle around the picture pixels that the entry of `type` draws, and
// the one around those its exit draws; for Random, those of any type. Found
// by running the type's own routines with an output that only looks at what
// each draw reads. A type without routines, or a placement they refuse, gives
// the whole picture: such a picture is decoded whole.
PixelRect EntryReads(Int16 type, const Placement& at);
PixelRect ExitReads(Int16 type, const Placement& at);

// The same, with the last few answers kept: the cycle asks again for what the
// decode ahead asked on its worker, and a wipe's routines make thousands of
// draws. From any thread.
class ReadsCache {
 public:
  PixelRect Entry(Int16 type, const Placement& at) { return Get(type, at, false); }
  PixelRect Exit(Int16 type, const Placement& at) { return Get(type, at, true); }

 private:
  struct Answer {
    bool valid = false;
    Int16 type = 0;
    bool exit = false;
    Placement at;
    PixelRect read;
  };
  PixelRect Get(Int16 type, const Placement& at, bool exit);

  std::mutex mutex_;
  std::array<Answer, 32> answers_;
  std::size_t next_ = 0;
};

}  // namespace lumivel
