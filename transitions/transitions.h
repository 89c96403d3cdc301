#pragma once
// The exit and entry routines of transition types 1 to 12, dispatched by type.

#include "stage/stage.h"

namespace lumivel {

using TransitionRoutine = void (*)(Stage&);

struct TransitionRoutines {
  TransitionRoutine exit = nullptr;
  TransitionRoutine entry = nullptr;
};

// The routines of a type; both null for a type that has none.
TransitionRoutines RoutinesFor(Int16 type);

// Each starts the pacer's budget afresh, then runs the type's routine.
// The picture in on_screen leaves from (picture_left, picture_top).
void ExitTransition(Stage& stage, Int16 type);
// The picture in incoming arrives at (picture_left, picture_top).
void EntryTransition(Stage& stage, Int16 type);

}  // namespace lumivel
