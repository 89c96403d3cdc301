#pragma once

#include <string>

namespace lumivel {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Takes the lock for this process when it is free; true when another
  // running copy holds it.
  virtual bool AnotherCopyRunning() = 0;
};

// An advisory lock (flock) on a file, opened without following links; it goes
// with the process, so a crash leaves no stale lock.
class FileInstanceLock final : public InstanceLock {
 public:
  explicit FileInstanceLock(std::string lock_path) : path_(std::move(lock_path)) {}
  ~FileInstanceLock() override;
  bool AnotherCopyRunning() override;
  // $XDG_RUNTIME_DIR/lumivel.lock, or a per-user file in /tmp without it.
  static std::string DefaultPath();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace lumivel
