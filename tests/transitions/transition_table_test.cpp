// The table of transition types: the names the settings dialog lists, byte
// for byte, for the numbers that settings files hold, and the routines of
// exactly the types.

#include "transitions/transition_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/show_fixture.h"

namespace lumivel {
namespace {

TEST(TransitionTable, ListEntriesAreTheNamesTheUserKnowsEachSettingBy) {
  // Settings 0 to 13 as files hold them; a new type comes after them.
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
      "Aléatoire",
  };
  const std::vector<std::string> entries = TransitionListEntries();
  ASSERT_EQ(entries.size(), std::size_t(kLastTransitionSetting) + 1);
  ASSERT_GE(entries.size(), known.size());
  for (std::size_t i = 0; i < known.size(); ++i) EXPECT_EQ(entries[i], known[i]) << i;
  for (Int16 setting = 0; setting <= kLastTransitionSetting; ++setting)
    EXPECT_EQ(TransitionListEntry(setting), entries[std::size_t(setting)]) << setting;
  EXPECT_THROW(TransitionListEntry(-1), std::out_of_range);
  EXPECT_THROW(TransitionListEntry(kLastTransitionSetting + 1), std::out_of_range);
}

TEST(TransitionTable, OnlyTheTypesHaveRoutines) {
  for (Int16 setting = -1; setting <= kLastTransitionSetting + 1; ++setting) {
    const TransitionType* type = FindTransitionType(setting);
    if (setting < 1 || setting == kRandomTransition || setting > kLastTransitionSetting) {
      EXPECT_EQ(type, nullptr) << setting;
      continue;
    }
    ASSERT_NE(type, nullptr) << setting;
    EXPECT_EQ(type->number, setting);
    EXPECT_NE(type->exit, nullptr) << setting;
    EXPECT_NE(type->entry, nullptr) << setting;
  }
}

// Files store 13 for random whatever types are added: the types skip it.
TEST(TransitionTable, TypesAreNumberedAroundRandom) {
  const struct {
    int row;
    Int16 number;
  } cases[] = {{0, 1}, {11, 12}, {12, 14}, {20, 22}};
  for (const auto& c : cases) EXPECT_EQ(TransitionNumber(c.row), c.number) << c.row;
  EXPECT_EQ(kRandomTransition, 13);
  for (int row = 0; row < kTransitionTypeCount; ++row)
    EXPECT_EQ(FindTransitionType(TransitionNumber(row)), &kTransitionTypes[row]) << row;
}

// The pace a row names is the one its routines keep: a slide ends frames and
// never waits a wipe's delay, a wipe waits and never ends a frame.
TEST(TransitionTable, EachRowsPaceIsWhatItsRoutinesDo) {
  for (const TransitionType& row : kTransitionTypes) {
    for (const TransitionRoutine routine : {row.exit, row.entry}) {
      test::ShowFixture f(320, 240);
      f.SetCycleValues(20000);
      if (routine == row.exit) {
        f.PutOnScreen(test::PatternPicture(64, 48, 1), 1920, 1440);
      } else {
        f.Incoming(test::PatternPicture(64, 48, 2));
      }
      routine(f.show, f.cycle);
      const auto count = [&](test::ShowEvent::Kind kind) {
        return std::count_if(f.recording.events.begin(), f.recording.events.end(),
                             [&](const test::ShowEvent& e) { return e.kind == kind; });
      };
      const bool per_refresh = row.pace == TransitionPace::PerRefresh;
      EXPECT_EQ(count(test::ShowEvent::EndFrame) > 0, per_refresh) << row.number;
      EXPECT_EQ(count(test::ShowEvent::DelayWait) > 0, !per_refresh) << row.number;
    }
  }
}

}  // namespace
}  // namespace lumivel
