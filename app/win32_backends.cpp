// The backend of Windows: the show and the dialog on the system's own windows.

#include <memory>

#include "app/backends.h"
#include "platform/win32/win32_backend.h"

namespace lumivel {

namespace {

class Win32Show final : public Backend {
 public:
  Win32Show(const std::string& command_line, std::uintptr_t dialog_owner)
      : backend_(command_line, dialog_owner) {}
  Platform& platform() override { return backend_.platform(); }
  void LeaveScreen() override { backend_.LeaveScreen(); }

 private:
  win32::Win32Backend backend_;
};

const BackendRow kBackends[] = {
    {"win32", [](const Invocation&) { return true; },
     [](const Invocation& i, const ProgramArguments& a) -> std::unique_ptr<Backend> {
       return std::make_unique<Win32Show>(a.command_line, i.dialog_owner);
     }},
};

}  // namespace

std::span<const BackendRow> Backends() { return kBackends; }

}  // namespace lumivel
