#include "transitions/horizontal_slides.h"

namespace lumivel {

void ExitRightToLeft(ShowState&) {}
void EntryRightToLeft(ShowState&) {}
void ExitLeftToRight(ShowState&) {}
void EntryLeftToRight(ShowState&) {}

}  // namespace lumivel
