#pragma once
// The backends the program can start, in the order they are tried: the
// entry of each system takes the first that can start for the invocation.
// Each system's build defines its table (x11_backends.cpp, win32_backends.cpp).

#include <memory>
#include <span>
#include <string>

#include "app/invocation.h"
#include "platform/platform.h"

namespace lumivel {

// The arguments as the program's entry got them: argv for Qt's application
// on Linux (none on Windows), and the command line after the program's name.
struct ProgramArguments {
  int argc = 0;
  char** argv = nullptr;
  std::string command_line;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Platform& platform() = 0;
  // What the end owes the screen and the next copy before a process that
  // does not wait for its workers goes: the windows and the lock, at once.
  virtual void LeaveScreen() = 0;
};

struct BackendRow {
  const char* name;
  bool (*can_start)(const Invocation& invocation);
  std::unique_ptr<Backend> (*make)(const Invocation& invocation,
                                   const ProgramArguments& arguments);
};

// This system's backends, in the order they are tried.
std::span<const BackendRow> Backends();

// The program on the first backend that can start for the invocation, to its
// end; the exit code, once what it prints is printed.
int RunOnBackend(const Invocation& invocation, const ProgramArguments& arguments);

// The arguments after the program's name, as one command line.
std::string JoinArguments(int argc, char** argv);

}  // namespace lumivel
