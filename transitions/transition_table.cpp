/*
 * Turns a transition setting into its dialog name or runs its routine, using the table's row
 * lookup. No transition and random have no row, so their names are handled first and running them
 * does nothing.
 */
#include "transitions/transition_table.h"

#include <stdexcept>

namespace lumivel {

std::string_view TransitionListEntry(Int16 setting) {
  if (setting == kNoTransition) return kNoTransitionName;
  if (setting == kRandomTransition) return kRandomTransitionName;
  if (const TransitionType* type = FindTransitionType(setting)) return type->name;
  throw std::out_of_range("no transition setting " + std::to_string(setting));
}

std::vector<std::string> TransitionListEntries() {
  std::vector<std::string> entries;
  // The end is inclusive: with 12 types the last setting is 13, which gives 14 entries.
  for (Int16 setting = kNoTransition; setting <= kLastTransitionSetting; ++setting)
    entries.emplace_back(TransitionListEntry(setting));
  return entries;
}

void ExitTransition(Stage& stage, const Cycle& cycle, Int16 type) {
  if (const TransitionType* row = FindTransitionType(type)) {
    stage.BeginTransition();
    row->exit(stage, cycle);
  }
}

void EntryTransition(Stage& stage, const Cycle& cycle, Int16 type) {
  if (const TransitionType* row = FindTransitionType(type)) {
    stage.BeginTransition();
    row->entry(stage, cycle);
  }
}

}  // namespace lumivel
