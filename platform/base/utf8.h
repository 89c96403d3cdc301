#pragma once
// UTF-8 of the file layer: names and lines are UTF-8 in memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivel::utf8 {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point that starts at text[pos], and pos moved past it; a byte that
// does not start a well-formed sequence (overlong forms, surrogates and values
// above U+10FFFF included) gives kInvalid and moves one byte.
char32_t Next(std::string_view text, std::size_t& pos);

bool IsValid(std::string_view text);

void Append(std::string& out, char32_t c);

}  // namespace lumivel::utf8
