#pragma once
// A dialog's text wider than its control is drawn in a narrower cut of the
// font rather than cut off; the same steps on every toolkit.

#include <functional>

namespace lumivel {

inline constexpr int kNarrowestFontPercent = 70;

// The widest cut, from 100 % of the font's width down to 70 % in steps of 5,
// at which `fits`; 70 when none does.
inline int FontWidthToFit(const std::function<bool(int percent)>& fits) {
  for (int percent = 100; percent > kNarrowestFontPercent; percent -= 5)
    if (fits(percent)) return percent;
  return kNarrowestFontPercent;
}

}  // namespace lumivel
