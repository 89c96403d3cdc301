#include "platform/win32/win32_message_boxes.h"

#include <gtest/gtest.h>

namespace lumivel::win32 {
namespace {

// A message box breaks its lines at CR LF; the show writes LF CR, CR LF, and
// lone CRs and LFs, each one break, runs of them as many.
TEST(MessageBoxText, EachLineBreakOfTheShowBecomesOneCrLf) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Le paramétrage n'a pas été effectué", "Le paramétrage n'a pas été effectué"},
      {"a\r\nb", "a\r\nb"},
      {"a\n\rb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\r\n\r\nb", "a\r\n\r\nb"},
      {"a\n\nb", "a\r\n\r\nb"},
      {"a\r\rb", "a\r\n\r\nb"},
      {"a\n\r\nb", "a\r\n\r\nb"},
      {"\r\na\n", "\r\na\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithBoxLineBreaks(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace lumivel::win32
