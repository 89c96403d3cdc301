#pragma once
// Lines for people to read: standard error, or a record in tests.

#include <string>

namespace lumivel {

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  // One line; the output adds the line's end.
  virtual void WriteLine(const std::string& line) = 0;
};

// The process's standard error, each line written and flushed at once, so that
// a log keeps it even when the program is killed right after.
class StandardError final : public TextOutput {
 public:
  void WriteLine(const std::string& line) override;
};

}  // namespace lumivel
