#pragma once

#include "show/show_state.h"

namespace lumivel {

void ExitRightToLeft(ShowState& show);
void EntryRightToLeft(ShowState& show);
void ExitLeftToRight(ShowState& show);
void EntryLeftToRight(ShowState& show);

}  // namespace lumivel
