/*
 * Exit and entry routines of curtains opening from the middle: vertical ones move along Y,
 * horizontal ones along X.
 */
#pragma once

#include "stage/cycle.h"
#include "stage/stage.h"

namespace lumivel {

void ExitCurtainOpeningVertical(Stage& stage, const Cycle& cycle);
void EntryCurtainOpeningVertical(Stage& stage, const Cycle& cycle);
void ExitCurtainOpeningHorizontal(Stage& stage, const Cycle& cycle);
void EntryCurtainOpeningHorizontal(Stage& stage, const Cycle& cycle);

}  // namespace lumivel
