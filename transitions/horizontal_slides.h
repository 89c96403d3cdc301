/*
 * Exit and entry routines of the sideways slides; entries also set the incoming holder's Left and
 * Top.
 */
#pragma once

#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

void ExitRightToLeft(Stage& stage, const Cycle& cycle);
void EntryRightToLeft(Stage& stage, const Cycle& cycle);
void ExitLeftToRight(Stage& stage, const Cycle& cycle);
void EntryLeftToRight(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
