// The cut of the dialog's font that a text too wide for its control is drawn in.

#include "platform/dialog/text_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivel {
namespace {

TEST(FontWidthToFit, TakesTheWidestCutThatFitsInStepsOfFive) {
  const struct {
    const char* what;
    int narrowest_fitting;  // every cut at or below it fits
    int percent;
    std::vector<int> asked;
  } cases[] = {
      {"fits as it is", 100, 100, {100}},
      {"between two steps: the narrower", 92, 90, {100, 95, 90}},
      {"on a step", 75, 75, {100, 95, 90, 85, 80, 75}},
      {"never fits: the narrowest", 50, 70, {100, 95, 90, 85, 80, 75}},
  };
  for (const auto& c : cases) {
    std::vector<int> asked;
    const int percent = FontWidthToFit([&](int p) {
      asked.push_back(p);
      return p <= c.narrowest_fitting;
    });
    EXPECT_EQ(percent, c.percent) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
  }
}

}  // namespace
}  // namespace lumivel
