#pragma once

#include "stage/stage.h"
#include "transitions/cycle.h"

namespace lumivel {

void ExitBlindsVertical(Stage& stage, const Cycle& cycle);
void EntryBlindsVertical(Stage& stage, const Cycle& cycle);
void ExitBlindsHorizontal(Stage& stage, const Cycle& cycle);
void EntryBlindsHorizontal(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
