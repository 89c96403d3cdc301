#pragma once
// The host's file calls passed on to the real ones, except that those on a
// folder that stalls wait until it is released: a share whose server stopped
// answering. Its listings (and every look at what lies at a path) and its opens
// stall apart or together.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/headless/headless_platform.h"

namespace lumivel::test {

enum class Stalled { Listings = 1, Opens = 2, Everything = 3 };

class StallingFiles {
 public:
  StallingFiles();
  // Releases what still waits.
  ~StallingFiles();
  StallingFiles(const StallingFiles&) = delete;
  StallingFiles& operator=(const StallingFiles&) = delete;

  // The calls on paths in the host folder (and below it) wait from now on.
  void Stall(const std::string& host_folder, Stalled what = Stalled::Everything);
  // The waiting calls go on, and later ones do not wait.
  void Release();
  // How many calls wait now (none once released), and how many ever waited.
  int Waiting() const;
  int EverStalled() const;

  // For the headless program: these calls, and the test of its work_stalled.
  headless::HostCalls Calls() const;
  bool AnyWaiting() const { return Waiting() > 0; }

  // Waits here while the path is in a stalled folder and the kind is stalled.
  void Pass(const std::string& host_path, Stalled kind) const;

 private:
  struct Parts;
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  std::string folder_;  // without its final "/"; empty: nothing stalls
  int what_ = 0;
  mutable int waiting_ = 0;
  mutable int ever_ = 0;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lumivel::test
