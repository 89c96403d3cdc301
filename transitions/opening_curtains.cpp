#include "transitions/opening_curtains.h"

namespace lumivel {

void ExitCurtainOpeningVertical(ShowState&) {}
void EntryCurtainOpeningVertical(ShowState&) {}
void ExitCurtainOpeningHorizontal(ShowState&) {}
void EntryCurtainOpeningHorizontal(ShowState&) {}

}  // namespace lumivel
