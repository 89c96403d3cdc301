/*
 * Reads a window id digit by digit, the prefix choosing base 16 or 10: "0x1F" gives 1, then 1 * 16
 * + 15 = 31.
 */
#include "platform/display/host_window.h"

namespace lumivel {

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = unsigned(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = unsigned(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = unsigned(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked after each digit, so the value stays below 2^32 before the next multiplication and
    // 64 bits cannot overflow, however long the text.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return std::uint32_t(value);
}

}  // namespace lumivel
