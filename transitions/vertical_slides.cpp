#include "transitions/vertical_slides.h"

namespace lumivel {

void ExitBottomToTop(ShowState&) {}
void EntryBottomToTop(ShowState&) {}
void ExitTopToBottom(ShowState&) {}
void EntryTopToBottom(ShowState&) {}

}  // namespace lumivel
