#pragma once

#include "show/show_state.h"

namespace lumivel {

void ExitDiagonalLeft(ShowState& show);
void EntryDiagonalLeft(ShowState& show);
void ExitDiagonalRight(ShowState& show);
void EntryDiagonalRight(ShowState& show);

}  // namespace lumivel
