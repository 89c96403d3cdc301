#pragma once
// Text is UTF-8 inside the program; the Win32 calls take UTF-16. Every
// conversion between the two goes through here, for platform/win32 too.

#include <optional>
#include <string>
#include <string_view>

namespace lumivel::windows {

// Bytes that are not UTF-8 come out as U+FFFD.
std::wstring Wide(std::string_view utf8);
// A lone surrogate comes out as U+FFFD.
std::string Utf8(std::wstring_view wide);
// The UTF-8 of text that is valid UTF-16; nothing for a lone surrogate, which
// no UTF-8 name could give back.
std::optional<std::string> ExactUtf8(std::wstring_view wide);

}  // namespace lumivel::windows
