/*
 * Curtain wipes that erase or draw a picture from its middle outwards.
 */
#pragma once

#include "stage/stage.h"

namespace lumivel {

void ExitCurtainOpeningVertical(Stage& stage);
void EntryCurtainOpeningVertical(Stage& stage);
void ExitCurtainOpeningHorizontal(Stage& stage);
void EntryCurtainOpeningHorizontal(Stage& stage);

}  // namespace lumivel
