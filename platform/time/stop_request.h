#pragma once
// A stop that comes from outside the show's handlers: a termination signal,
// the host taking its window away, or the user's input that ends the show
// waiting in the backend's queue while a handler runs. Asked between a
// transition's frames: the answer takes nothing from the queue and runs no
// handler.

namespace lumivel {

class StopRequest {
 public:
  virtual ~StopRequest() = default;
  virtual bool Requested() const = 0;
};

}  // namespace lumivel
