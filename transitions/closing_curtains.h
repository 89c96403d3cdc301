/*
 * Curtains that close on the middle: Vertical runs along Y, Horizontal along X.
 */
#pragma once

#include "stage/stage.h"

namespace lumivel {

void ExitCurtainClosingVertical(Stage& stage);
void EntryCurtainClosingVertical(Stage& stage);
void ExitCurtainClosingHorizontal(Stage& stage);
void EntryCurtainClosingHorizontal(Stage& stage);

}  // namespace lumivel
