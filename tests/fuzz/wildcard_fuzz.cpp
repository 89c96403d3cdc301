// WildcardMatch against a matcher short enough to be obviously right, for
// ASCII patterns and names. For any bytes: no crash, a text matches itself,
// and capitals on either side change nothing.
//
// Input: pattern, a NUL byte, name. Without a NUL the input is both.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"
#include "tests/fuzz/fuzz_fixture.h"

namespace lumivel::fuzz {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Straight from the definition; the memo only keeps it from taking
// exponential time on patterns with many stars.
class ReferenceMatcher {
 public:
  ReferenceMatcher(std::string_view pattern, std::string_view name)
      : p_(pattern), n_(name), memo_((p_.size() + 1) * (n_.size() + 1), -1) {}

  bool Match(std::size_t pi = 0, std::size_t ni = 0) {
    signed char& known = memo_[pi * (n_.size() + 1) + ni];
    if (known < 0) known = Compute(pi, ni);
    return known;
  }

 private:
  bool Compute(std::size_t pi, std::size_t ni) {
    if (pi == p_.size()) return ni == n_.size();
    if (p_[pi] == '*') return Match(pi + 1, ni) || (ni < n_.size() && Match(pi, ni + 1));
    if (ni == n_.size()) return false;
    if (p_[pi] == '?' || Upper(p_[pi]) == Upper(n_[ni])) return Match(pi + 1, ni + 1);
    return false;
  }

  std::string_view p_, n_;
  std::vector<signed char> memo_;
};

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace
}  // namespace lumivel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivel;
  using namespace lumivel::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view pattern = input.substr(0, nul);
  const std::string_view name = nul == std::string_view::npos ? input : input.substr(nul + 1);

  const bool matched = WildcardMatch(pattern, name);
  if (!WildcardMatch(name, name)) Finding(Quoted(name) + " does not match itself");
  if (!WildcardMatch("*", name)) Finding("\"*\" does not match " + Quoted(name));
  if (WildcardMatch(UpperCase(pattern), name) != matched ||
      WildcardMatch(pattern, UpperCase(name)) != matched)
    Finding("capitals change whether " + Quoted(pattern) + " matches " + Quoted(name));
  if (IsAscii(pattern) && IsAscii(name)) {
    const bool expected = ReferenceMatcher(pattern, name).Match();
    if (matched != expected) {
      Finding("WildcardMatch(" + Quoted(pattern) + ", " + Quoted(name) + ") is " +
              (matched ? "true" : "false") + ", should be " + (expected ? "true" : "false"));
    }
  }
  return 0;
}
