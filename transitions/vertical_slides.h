/*
 * Vertical slides that take picture position and step from the cycle and draw on the stage.
 */
#pragma once

#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

void ExitBottomToTop(Stage& stage, const Cycle& cycle);
void EntryBottomToTop(Stage& stage, const Cycle& cycle);
void ExitTopToBottom(Stage& stage, const Cycle& cycle);
void EntryTopToBottom(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
