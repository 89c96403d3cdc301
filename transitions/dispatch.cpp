/*
 * Maps a transition's type number to its exit and entry routines and runs them. Both entry points
 * look the type up with RoutinesFor and call BeginTransition on the stage before the routine.
 */
#include "transitions/blinds.h"
#include "transitions/closing_curtains.h"
#include "transitions/diagonal_slides.h"
#include "transitions/horizontal_slides.h"
#include "transitions/opening_curtains.h"
#include "transitions/transitions.h"
#include "transitions/vertical_slides.h"

namespace lumivel {

namespace {

// The position in the table is the type number, so a new type goes at the end.
constexpr TransitionRoutines kRoutines[] = {
    {},  // None
    {ExitRightToLeft, EntryRightToLeft},
    {ExitLeftToRight, EntryLeftToRight},
    {ExitBottomToTop, EntryBottomToTop},
    {ExitTopToBottom, EntryTopToBottom},
    {ExitDiagonalLeft, EntryDiagonalLeft},
    {ExitDiagonalRight, EntryDiagonalRight},
    {ExitBlindsVertical, EntryBlindsVertical},
    {ExitBlindsHorizontal, EntryBlindsHorizontal},
    {ExitCurtainClosingVertical, EntryCurtainClosingVertical},
    {ExitCurtainClosingHorizontal, EntryCurtainClosingHorizontal},
    {ExitCurtainOpeningVertical, EntryCurtainOpeningVertical},
    {ExitCurtainOpeningHorizontal, EntryCurtainOpeningHorizontal},
};

}  // namespace

TransitionRoutines RoutinesFor(Int16 type) {
  // The table has 13 entries, so 1 to 12 pass. Other numbers, 0 and negative ones included, get an
  // empty pair, and the callers then leave the stage untouched.
  if (type < 1 || type >= Int16(std::size(kRoutines))) return {};
  return kRoutines[type];
}

void ExitTransition(Stage& stage, Int16 type) {
  if (auto routine = RoutinesFor(type).exit) {
    stage.BeginTransition();
    routine(stage);
  }
}

void EntryTransition(Stage& stage, Int16 type) {
  if (auto routine = RoutinesFor(type).entry) {
    stage.BeginTransition();
    routine(stage);
  }
}

}  // namespace lumivel
