#pragma once
// The backends the program can start on Linux, in the order they are tried:
// main takes the first that can start for the invocation.

#include <memory>
#include <span>

#include "app/invocation.h"
#include "platform/platform.h"

namespace lumivel {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Platform& platform() = 0;
  // What the end owes the screen before a process that does not wait for its
  // workers goes (see main).
  virtual void LeaveScreen() = 0;
};

struct BackendRow {
  const char* name;
  bool (*can_start)(const Invocation& invocation);
  std::unique_ptr<Backend> (*make)(const Invocation& invocation, int argc, char** argv);
};

// X11 hack mode (the host's window), then the X11 show.
std::span<const BackendRow> Backends();

// The arguments after the program's name, as one command line.
std::string JoinArguments(int argc, char** argv);

}  // namespace lumivel
