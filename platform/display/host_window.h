#pragma once
// The window a screen-saver host gives its hack to draw into (XScreenSaver:
// $XSCREENSAVER_WINDOW, -window-id, -root).

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumivel {

struct HostWindow {
  bool root = false;     // the root window of the display's default screen
  std::uint32_t id = 0;  // otherwise this window
};

// A window id as the host writes it: "0x" and hex digits, or decimal digits.
// Nothing for anything else, for 0 (no window) and past 32 bits.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

}  // namespace lumivel
