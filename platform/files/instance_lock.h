#pragma once

namespace lumivel {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Takes the lock for this process when it is free; true when another
  // running copy holds it.
  virtual bool AnotherCopyRunning() = 0;
};

}  // namespace lumivel
