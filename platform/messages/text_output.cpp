/*
 * Joins the text and its line end, so that one fwrite takes both.
 */
#include "platform/messages/text_output.h"

#include <cstdio>

namespace lumivel {

void StandardError::WriteLine(const std::string& line) {
  const std::string whole = line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

}  // namespace lumivel
