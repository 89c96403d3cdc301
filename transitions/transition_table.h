#pragma once
// Every transition type, a row each: the number the settings file stores, the
// name the settings dialog lists, what the benchmarks call it, and its exit
// and entry routines, which the read map (reads.h) runs to find what each
// reads of a picture. A new type is a file of routines and a row here.
// Setting 0 is no transition and setting 13 a random type in every cycle;
// neither has a row. Settings files store 13 for random whatever types there
// are, so the types are numbered 1 to 12, then from 14 on.

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "stage/cycle.h"
#include "stage/stage.h"
#include "transitions/blinds.h"
#include "transitions/closing_curtains.h"
#include "transitions/diagonal_slides.h"
#include "transitions/horizontal_slides.h"
#include "transitions/opening_curtains.h"
#include "transitions/vertical_slides.h"

namespace lumivel {

using TransitionRoutine = void (*)(Stage&, const Cycle&);

// How a type's routines take their time: a slide moves once per display
// refresh, a wipe takes a nominal time per draw and per wait.
enum class TransitionPace { PerRefresh, PerDraw };

struct TransitionType {
  Int16 number;                  // in the settings file
  std::string_view name;         // in the settings dialog
  std::string_view description;  // in the benchmarks' figures
  TransitionPace pace;
  TransitionRoutine exit;   // the picture in on_screen leaves from the cycle's place
  TransitionRoutine entry;  // the picture in incoming arrives at the cycle's place
};

inline constexpr TransitionType kTransitionTypes[] = {
    {1, "Droite à gauche", "right to left", TransitionPace::PerRefresh, ExitRightToLeft,
     EntryRightToLeft},
    {2, "Gauche à droite", "left to right", TransitionPace::PerRefresh, ExitLeftToRight,
     EntryLeftToRight},
    {3, "Bas en haut", "bottom to top", TransitionPace::PerRefresh, ExitBottomToTop,
     EntryBottomToTop},
    {4, "Haut en bas", "top to bottom", TransitionPace::PerRefresh, ExitTopToBottom,
     EntryTopToBottom},
    {5, "Diagonale gauche", "diagonal left", TransitionPace::PerRefresh, ExitDiagonalLeft,
     EntryDiagonalLeft},
    {6, "Diagonale droite", "diagonal right", TransitionPace::PerRefresh, ExitDiagonalRight,
     EntryDiagonalRight},
    {7, "Store vertical", "vertical blinds", TransitionPace::PerDraw, ExitBlindsVertical,
     EntryBlindsVertical},
    {8, "Store horizontal", "horizontal blinds", TransitionPace::PerDraw, ExitBlindsHorizontal,
     EntryBlindsHorizontal},
    {9, "Rideau fermant vertical", "closing curtain, vertical", TransitionPace::PerDraw,
     ExitCurtainClosingVertical, EntryCurtainClosingVertical},
    {10, "Rideau fermant horizontal", "closing curtain, horizontal", TransitionPace::PerDraw,
     ExitCurtainClosingHorizontal, EntryCurtainClosingHorizontal},
    {11, "Rideau ouvrant vertical", "opening curtain, vertical", TransitionPace::PerDraw,
     ExitCurtainOpeningVertical, EntryCurtainOpeningVertical},
    {12, "Rideau ouvrant horizontal", "opening curtain, horizontal", TransitionPace::PerDraw,
     ExitCurtainOpeningHorizontal, EntryCurtainOpeningHorizontal},
};

inline constexpr Int16 kTransitionTypeCount = Int16(std::size(kTransitionTypes));
inline constexpr Int16 kNoTransition = 0;
inline constexpr Int16 kRandomTransition = 13;

// The number of the type in row `row` (from 0).
constexpr Int16 TransitionNumber(int row) {
  return Int16(row + 1 < kRandomTransition ? row + 1 : row + 2);
}
// The highest setting the dialog lists: random, or the last type after it.
inline constexpr Int16 kLastTransitionSetting = kTransitionTypeCount < kRandomTransition
                                                    ? kRandomTransition
                                                    : TransitionNumber(kTransitionTypeCount - 1);
inline constexpr std::string_view kNoTransitionName = "Aucune";
inline constexpr std::string_view kRandomTransitionName = "Aléatoire";

// A setting finds its row by its number.
consteval bool NumberedInOrder() {
  for (int row = 0; row < kTransitionTypeCount; ++row)
    if (kTransitionTypes[row].number != TransitionNumber(row)) return false;
  return true;
}
static_assert(NumberedInOrder(), "the types are numbered 1 to 12, then 14, 15 ... in order");

// The row of a type; nullptr for no transition, for random and for any other
// setting, none of which has routines.
constexpr const TransitionType* FindTransitionType(Int16 setting) {
  if (setting < 1 || setting == kRandomTransition || setting > kLastTransitionSetting)
    return nullptr;
  return &kTransitionTypes[setting < kRandomTransition ? setting - 1 : setting - 2];
}

// The settings dialog's entry for a setting, from kNoTransition ("Aucune") to
// kLastTransitionSetting, random ("Aléatoire") among them; std::out_of_range
// for any other.
std::string_view TransitionListEntry(Int16 setting);
// The dialog's entries in order: entry i stands for setting i.
std::vector<std::string> TransitionListEntries();

// Each starts the pacer's budget afresh, then runs the type's routine with
// the cycle; a setting without routines does nothing.
void ExitTransition(Stage& stage, const Cycle& cycle, Int16 type);
void EntryTransition(Stage& stage, const Cycle& cycle, Int16 type);

}  // namespace lumivel
