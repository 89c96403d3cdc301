// SIGTERM and SIGINT, caught while hack mode runs.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <csignal>

#include "platform/posix/posix_termination_signals.h"

namespace lumivel {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

bool DefaultAction(int signal) {
  struct sigaction now = {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}

TEST(TerminationSignals, EachSignalRequestsTheStopAndWakesTheDescriptor) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    {
      posix::TerminationSignals signals;
      ASSERT_GE(signals.WakeDescriptor(), 0);
      EXPECT_FALSE(signals.Requested());
      EXPECT_FALSE(Readable(signals.WakeDescriptor()));
      ASSERT_EQ(std::raise(signal), 0);  // the process lives on
      EXPECT_TRUE(signals.Requested());
      EXPECT_TRUE(Readable(signals.WakeDescriptor()));
      // More signals than the pipe holds bytes (64 KiB): the handler never blocks.
      for (int i = 0; i < 70'000; ++i) std::raise(signal);
    }
    EXPECT_TRUE(DefaultAction(signal)) << "given back when it goes";
  }
}

}  // namespace
}  // namespace lumivel
