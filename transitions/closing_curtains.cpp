#include "transitions/closing_curtains.h"

namespace lumivel {

void ExitCurtainClosingVertical(ShowState&) {}
void EntryCurtainClosingVertical(ShowState&) {}
void ExitCurtainClosingHorizontal(ShowState&) {}
void EntryCurtainClosingHorizontal(ShowState&) {}

}  // namespace lumivel
