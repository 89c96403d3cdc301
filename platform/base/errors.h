#pragma once
// The one error type of the program, and the unwinding that ends it.

#include <new>
#include <stdexcept>
#include <string>

namespace lumivel {

// A run-time error: the event dispatch shows its French text in a message box
// titled "Lumivel" and ends the program with a non-zero exit code.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(const std::string& message_fr) : std::runtime_error(message_fr) {}
};

// Thrown by EndProgram so that the handler that asked to end stops where it is;
// the event dispatch catches it and leaves the event loop with this code.
struct ProgramEnd {
  int exit_code;
};

// Exit codes: a normal end, a run-time error, and an end after one of the
// program's own error messages (missing settings, no pictures, vanished picture).
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRuntimeError = 1;
inline constexpr int kExitReportedProblem = 2;

[[noreturn]] inline void EndProgram(int exit_code = kExitNormal) { throw ProgramEnd{exit_code}; }

// Runs one step in skip-on-error mode: a step that fails is abandoned without
// a message. Ending the program is not an error and goes through.
template <class Step>
void SkipOnError(Step&& step) {
  try {
    step();
  } catch (const RuntimeError&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace lumivel
