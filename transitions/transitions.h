#pragma once
// The exit and entry routines of transition types 1 to 12, dispatched by type.

#include "show/show_state.h"

namespace lumivel {

using TransitionRoutine = void (*)(ShowState&);

struct TransitionRoutines {
  TransitionRoutine exit = nullptr;
  TransitionRoutine entry = nullptr;
};

// The routines of a type; both null for a type that has none.
TransitionRoutines RoutinesFor(Int16 type);

// The picture in ImFond2 leaves from (ImageLeft, ImageTop).
void ExitTransition(ShowState& show, Int16 type);
// The picture in ImFond arrives at (ImageLeft, ImageTop).
void EntryTransition(ShowState& show, Int16 type);

}  // namespace lumivel
