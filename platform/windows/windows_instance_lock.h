#pragma once

#include <string>

#include "platform/files/instance_lock.h"

namespace lumivel::windows {

// A named mutex in the session's namespace: one copy per user session. The
// system closes it with the process, so a crash leaves no stale lock.
class SessionInstanceLock final : public InstanceLock {
 public:
  // The name without its namespace, e.g. "Lumivel.ScreenSaver".
  explicit SessionInstanceLock(std::string name = kDefaultName) : name_(std::move(name)) {}
  ~SessionInstanceLock() override { Release(); }
  SessionInstanceLock(const SessionInstanceLock&) = delete;
  SessionInstanceLock& operator=(const SessionInstanceLock&) = delete;

  bool AnotherCopyRunning() override;
  // Lets the next copy run, before this process is gone.
  void Release();

  static constexpr const char* kDefaultName = "Lumivel.ScreenSaver";

 private:
  std::string name_;
  void* mutex_ = nullptr;
};

}  // namespace lumivel::windows
