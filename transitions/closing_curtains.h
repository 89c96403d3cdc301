#pragma once

#include "show/show_state.h"

namespace lumivel {

void ExitCurtainClosingVertical(ShowState& show);
void EntryCurtainClosingVertical(ShowState& show);
void ExitCurtainClosingHorizontal(ShowState& show);
void EntryCurtainClosingHorizontal(ShowState& show);

}  // namespace lumivel
