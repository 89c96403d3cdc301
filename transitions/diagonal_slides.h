#pragma once

#include "stage/stage.h"
#include "transitions/cycle.h"

namespace lumivel {

void ExitDiagonalLeft(Stage& stage, const Cycle& cycle);
void EntryDiagonalLeft(Stage& stage, const Cycle& cycle);
void ExitDiagonalRight(Stage& stage, const Cycle& cycle);
void EntryDiagonalRight(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
