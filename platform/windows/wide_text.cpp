/*
 * Converts between UTF-8 and UTF-16 in two system calls each way: the first, without a buffer,
 * measures the result, and the second fills a string of that length.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <climits>

namespace lumivel::windows {

namespace {

// Text longer than an int counts is no text a Win32 call takes.
bool Fits(std::size_t size) { return size <= std::size_t(INT_MAX); }

std::optional<std::string> ToUtf8(std::wstring_view wide, DWORD flags) {
  // The system call rejects a length of 0, so without this line ExactUtf8 would report empty text
  // as invalid.
  if (wide.empty()) return std::string();
  if (!Fits(wide.size())) return std::nullopt;
  const int length = static_cast<int>(wide.size());
  const int n =
      WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string utf8(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace

// Text that is too long or fails to convert also comes back empty, so a caller cannot tell it from
// empty input.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty() || !Fits(utf8.size())) return std::wstring();
  const int length = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), n);
  return wide;
}

std::string Utf8(std::wstring_view wide) { return ToUtf8(wide, 0).value_or(std::string()); }

std::optional<std::string> ExactUtf8(std::wstring_view wide) {
  return ToUtf8(wide, WC_ERR_INVALID_CHARS);
}

}  // namespace lumivel::windows
