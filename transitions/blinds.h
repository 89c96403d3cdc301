#pragma once

#include "show/show_state.h"

namespace lumivel {

void ExitBlindsVertical(ShowState& show);
void EntryBlindsVertical(ShowState& show);
void ExitBlindsHorizontal(ShowState& show);
void EntryBlindsHorizontal(ShowState& show);

}  // namespace lumivel
