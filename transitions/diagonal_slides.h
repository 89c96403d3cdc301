/*
 * Exit and entry routines of the diagonal slides, each running its whole animation before it
 * returns.
 */
#pragma once

#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

void ExitDiagonalLeft(Stage& stage, const Cycle& cycle);
void EntryDiagonalLeft(Stage& stage, const Cycle& cycle);
void ExitDiagonalRight(Stage& stage, const Cycle& cycle);
void EntryDiagonalRight(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
