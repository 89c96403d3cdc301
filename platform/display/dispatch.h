#pragma once
// The event dispatch: every handler runs through here, so a run-time error
// becomes a message box and an exit code, never a crash.

#include <functional>
#include <optional>

#include "platform/messages/messages.h"

namespace lumivel {

// Runs the handler. Returns the exit code when it ended the program (by
// EndProgram or by a run-time error, which is shown first), nothing otherwise.
std::optional<int> RunHandler(MessageBoxes& messages, const std::function<void()>& handler);

}  // namespace lumivel
