/*
 * Exit and entry routines of curtains closing from both edges: vertical ones move along Y,
 * horizontal ones along X.
 */
#pragma once

#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

void ExitCurtainClosingVertical(Stage& stage, const Cycle& cycle);
void EntryCurtainClosingVertical(Stage& stage, const Cycle& cycle);
void ExitCurtainClosingHorizontal(Stage& stage, const Cycle& cycle);
void EntryCurtainClosingHorizontal(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
