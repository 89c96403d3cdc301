#pragma once

#include "show/show_state.h"

namespace lumivel {

void ExitBottomToTop(ShowState& show);
void EntryBottomToTop(ShowState& show);
void ExitTopToBottom(ShowState& show);
void EntryTopToBottom(ShowState& show);

}  // namespace lumivel
