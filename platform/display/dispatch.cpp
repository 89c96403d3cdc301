/*
 * Runs a handler and turns the way it ended into an optional exit code: nothing after a plain
 * return, the code a ProgramEnd carries, or kExitRuntimeError once the error's message has been
 * tried.
 */
#include "platform/display/dispatch.h"

#include <new>

#include "platform/base/errors.h"

namespace lumivel {

namespace {

std::optional<int> Report(MessageBoxes& messages, const std::string& what) {
  try {
    messages.ShowErrorMessage("Erreur d'exécution : " + what, "Lumivel");
  } catch (...) {
    // Nothing more can be shown; the exit code still tells.
  }
  return kExitRuntimeError;
}

}  // namespace

std::optional<int> RunHandler(MessageBoxes& messages, const std::function<void()>& handler) {
  try {
    handler();
    return std::nullopt;
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  } catch (const RuntimeError& e) {
    return Report(messages, e.what());
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is itself a std::exception, so this clause must stay above the general one to
    // keep its own text.
    return Report(messages, "mémoire insuffisante");
  } catch (const std::exception& e) {
    return Report(messages, e.what());
  }
}

}  // namespace lumivel
