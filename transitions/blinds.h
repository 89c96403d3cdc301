/*
 * Blinds wipes: the Vertical pair runs along X, the Horizontal along Y.
 */
#pragma once

#include "stage/stage.h"

namespace lumivel {

void ExitBlindsVertical(Stage& stage);
void EntryBlindsVertical(Stage& stage);
void ExitBlindsHorizontal(Stage& stage);
void EntryBlindsHorizontal(Stage& stage);

}  // namespace lumivel
