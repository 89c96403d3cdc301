/*
 * Completes a copy of the pace with one picture's place and the width-to-height slope from there.
 */
#include "stage/cycle.h"

namespace lumivel {

Cycle PlacedAt(Cycle pace, Int32 left, Int32 top, Float32 screen_w_twips, Float32 screen_h_twips) {
  pace.picture_left = left;
  pace.picture_top = top;
  pace.diagonal_ratio = Float32((double(screen_w_twips) - left) / (double(screen_h_twips) - top));
  return pace;
}

}  // namespace lumivel
