#pragma once

#include "platform/posix/file_descriptor.h"
#include "platform/time/stop_request.h"

namespace lumivel::posix {

// SIGTERM and SIGINT caught for as long as it lives (one at a time in a
// process): a signal sets the request and makes a descriptor readable, for an
// event loop to wake on. Interrupted system calls of other threads go on.
class TerminationSignals final : public StopRequest {
 public:
  TerminationSignals();
  // Gives both signals back their default actions.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  bool Requested() const override;
  // Readable once a signal has come; -1 when no descriptor could be had (the
  // request still works).
  int WakeDescriptor() const { return read_end_.Get(); }

 private:
  FileDescriptor read_end_;
  FileDescriptor write_end_;
};

}  // namespace lumivel::posix
