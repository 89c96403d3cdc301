/*
 * Exits and entries that slide the picture up or down at picture_left.
 */
#pragma once

#include "stage/stage.h"

namespace lumivel {

void ExitBottomToTop(Stage& stage);
void EntryBottomToTop(Stage& stage);
void ExitTopToBottom(Stage& stage);
void EntryTopToBottom(Stage& stage);

}  // namespace lumivel
