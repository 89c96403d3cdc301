#pragma once

#include "show/show_state.h"

namespace lumivel {

void ExitCurtainOpeningVertical(ShowState& show);
void EntryCurtainOpeningVertical(ShowState& show);
void ExitCurtainOpeningHorizontal(ShowState& show);
void EntryCurtainOpeningHorizontal(ShowState& show);

}  // namespace lumivel
