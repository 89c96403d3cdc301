/*
 * Exit and entry routines of the blinds: the vertical ones step along X, the horizontal ones along
 * Y.
 */
#pragma once

#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

void ExitBlindsVertical(Stage& stage, const Cycle& cycle);
void EntryBlindsVertical(Stage& stage, const Cycle& cycle);
void ExitBlindsHorizontal(Stage& stage, const Cycle& cycle);
void EntryBlindsHorizontal(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
