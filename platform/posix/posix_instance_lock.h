#pragma once

#include <string>

#include "platform/files/instance_lock.h"
#include "platform/posix/file_descriptor.h"

namespace lumivel::posix {

// An advisory lock (flock) on a file, opened without following links; it goes
// with the process, so a crash leaves no stale lock.
class FileInstanceLock final : public InstanceLock {
 public:
  explicit FileInstanceLock(std::string lock_path) : path_(std::move(lock_path)) {}
  bool AnotherCopyRunning() override;
  // Lets the next copy run, before this process is gone.
  void Release() { fd_ = FileDescriptor(); }
  // lumivel.lock in the user's runtime folder, or a per-user file in /tmp
  // without one.
  static std::string DefaultPath();

 private:
  std::string path_;
  FileDescriptor fd_;
};

}  // namespace lumivel::posix
