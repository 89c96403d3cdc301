#pragma once
// A stop that comes from outside the show's handlers: a termination signal, or
// the host taking its window away.

namespace lumivel {

class StopRequest {
 public:
  virtual ~StopRequest() = default;
  virtual bool Requested() const = 0;
};

}  // namespace lumivel
