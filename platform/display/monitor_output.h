#pragma once
// A monitor beside the primary one, as the show draws on it: its screen (its
// size, its refresh and its presentation), the clock its pace sleeps on, and
// the random numbers of its own draw of transitions.

#include "platform/base/random.h"
#include "platform/display/screen.h"
#include "platform/time/clock.h"

namespace lumivel {

struct MonitorOutput {
  Screen* screen = nullptr;
  Clock* clock = nullptr;
  RandomSource* random = nullptr;
};

}  // namespace lumivel
