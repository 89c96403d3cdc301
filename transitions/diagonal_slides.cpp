#include "transitions/diagonal_slides.h"

namespace lumivel {

void ExitDiagonalLeft(ShowState&) {}
void EntryDiagonalLeft(ShowState&) {}
void ExitDiagonalRight(ShowState&) {}
void EntryDiagonalRight(ShowState&) {}

}  // namespace lumivel
