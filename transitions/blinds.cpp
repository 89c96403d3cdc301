#include "transitions/blinds.h"

namespace lumivel {

void ExitBlindsVertical(ShowState&) {}
void EntryBlindsVertical(ShowState&) {}
void ExitBlindsHorizontal(ShowState&) {}
void EntryBlindsHorizontal(ShowState&) {}

}  // namespace lumivel
