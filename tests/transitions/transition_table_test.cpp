// The table of transition types: the names the settings dialog lists, byte
// for byte, for the numbers that settings files hold, and the routines of
// exactly the types.

#include "transitions/transition_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lumivel {
namespace {

TEST(TransitionTable, ListEntriesAreTheNamesTheUserKnowsEachSettingBy) {
  // Settings 0 to 12 as files hold them; a new type comes after them.
  const std::vector<std::string> known = {
      "Aucune",
      "Droite à gauche",
      "Gauche à droite",
      "Bas en haut",
      "Haut en bas",
      "Diagonale gauche",
      "Diagonale droite",
      "Store vertical",
      "Store horizontal",
      "Rideau fermant vertical",
      "Rideau fermant horizontal",
      "Rideau ouvrant vertical",
      "Rideau ouvrant horizontal",
  };
  const std::vector<std::string> entries = TransitionListEntries();
  ASSERT_EQ(entries.size(), std::size_t(kRandomTransition) + 1);
  ASSERT_GE(entries.size(), known.size() + 1);
  for (std::size_t i = 0; i < known.size(); ++i) EXPECT_EQ(entries[i], known[i]) << i;
  EXPECT_EQ(entries.back(), "Aléatoire");
  for (Int16 setting = 0; setting <= kRandomTransition; ++setting)
    EXPECT_EQ(TransitionListEntry(setting), entries[std::size_t(setting)]) << setting;
  EXPECT_THROW(TransitionListEntry(-1), std::out_of_range);
  EXPECT_THROW(TransitionListEntry(kRandomTransition + 1), std::out_of_range);
}

TEST(TransitionTable, OnlyTheTypesHaveRoutines) {
  for (Int16 setting = -1; setting <= kRandomTransition + 1; ++setting) {
    const TransitionType* type = FindTransitionType(setting);
    if (setting < 1 || setting > kTransitionTypeCount) {
      EXPECT_EQ(type, nullptr) << setting;
      continue;
    }
    ASSERT_NE(type, nullptr) << setting;
    EXPECT_EQ(type->number, setting);
    EXPECT_NE(type->exit, nullptr) << setting;
    EXPECT_NE(type->entry, nullptr) << setting;
  }
}

}  // namespace
}  // namespace lumivel
