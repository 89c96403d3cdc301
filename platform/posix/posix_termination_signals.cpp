/*
 * Turns SIGTERM and SIGINT into a flag to poll and a byte in a pipe to wake on. The handler
 * reaches the object only through two globals, which the constructor sets before it installs the
 * handler.
 */
#include "platform/posix/posix_termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace lumivel::posix {

namespace {

volatile std::sig_atomic_t g_requested = 0;
volatile std::sig_atomic_t g_wake_fd = -1;

extern "C" void OnTerminationSignal(int) {
  // write may change errno, and the interrupted code may be about to read its own.
  const int saved = errno;
  g_requested = 1;
  if (g_wake_fd >= 0) {
    const char byte = 1;
    // A full pipe already wakes the loop: nothing more to do when this fails.
    [[maybe_unused]] const ssize_t n = write(g_wake_fd, &byte, 1);
  }
  errno = saved;
}

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read_end_ = FileDescriptor(fds[0]);
    write_end_ = FileDescriptor(fds[1]);
  }
  g_requested = 0;
  // Without a pipe this is -1, and the handler then sets the flag alone.
  g_wake_fd = write_end_.Get();
  SetAction(SIGTERM, OnTerminationSignal);
  SetAction(SIGINT, OnTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
  // The members close the pipe after this body, so the handler is taken off before its descriptor
  // goes.
  SetAction(SIGTERM, SIG_DFL);
  SetAction(SIGINT, SIG_DFL);
  g_wake_fd = -1;
}

bool TerminationSignals::Requested() const { return g_requested != 0; }

}  // namespace lumivel::posix
