/*
 * Exits and entries that slide the picture sideways along picture_top.
 */
#pragma once

#include "stage/stage.h"

namespace lumivel {

void ExitRightToLeft(Stage& stage);
void EntryRightToLeft(Stage& stage);
void ExitLeftToRight(Stage& stage);
void EntryLeftToRight(Stage& stage);

}  // namespace lumivel
