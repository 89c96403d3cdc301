#pragma once
// A monitor beside the primary one, as the show draws on it: its screen (its
// size, its refresh and its presentation), the clock its pace sleeps on, and
// the random numbers of its own draw of transitions, seeded by the backend
// apart from the primary's and from each other's.

#include "platform/base/random.h"
#include "platform/display/screen.h"
#include "platform/time/clock.h"

namespace lumivel {

struct MonitorOutput {
  Screen* screen = nullptr;
  Clock* clock = nullptr;
  RandomSource* random = nullptr;
};

// Where the show stands among the monitors when a copy of the program runs on
// each of them (hack mode): monitor `index` of `count`, 0 the primary. A
// count of 0: the show covers every monitor itself.
struct MonitorShare {
  int index = 0;
  int count = 0;
};

}  // namespace lumivel
