/*
 * Slides that move a picture diagonally out of or into view.
 */
#pragma once

#include "stage/stage.h"

namespace lumivel {

void ExitDiagonalLeft(Stage& stage);
void EntryDiagonalLeft(Stage& stage);
void ExitDiagonalRight(Stage& stage);
void EntryDiagonalRight(Stage& stage);

}  // namespace lumivel
