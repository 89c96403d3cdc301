#pragma once
// What the slide cycle does on one monitor, and the shows of the monitors
// beside the primary one. Each has its own stage at its screen's size, its own
// place in the folder, its own transition and draw, paced on its own screen's
// refresh; at a firing of the one show timer, each changes picture on a thread
// of its own while the primary's changes on the input thread, so that all run
// in step.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/display/monitor_output.h"
#include "platform/pictures/picture_prefetch.h"
#include "platform/time/stop_request.h"
#include "platform/time/stoppable_clock.h"
#include "stage/cycle.h"
#include "stage/stage.h"
#include "transitions/reads.h"
#include "transitions/transition_table.h"

namespace lumivel {

// The incoming picture's cycle at `pace`: centred on the stage's screen.
Cycle PlaceOn(const Stage& stage, const Cycle& pace);
// The type of the next entry (and exit) after `current` at this setting.
Int16 NextTransition(Int16 setting, Int16 current, RandomSource& random);
// The exit of the picture on screen of `type` (none where there is no such
// type), from where `placed` put it, at this cycle's `pace`.
void RunExit(Stage& stage, const Cycle& placed, const Cycle& pace, Int16 type, ReadsCache& reads);
// The entry of the incoming picture of `type`, where there is such a type.
void RunEntry(Stage& stage, const Cycle& placed, Int16 type, PicturePrefetcher& pictures,
              ReadsCache& reads);
// The incoming picture becomes the one on screen, still, at `placed`; shown.
void ShowStill(Stage& stage, const Cycle& placed);

// Raised to end the other monitors' changes where the primary's failed.
class StopFlag final : public StopRequest {
 public:
  bool Requested() const override { return raised_.load(); }
  void Raise() { raised_ = true; }
  void Lower() { raised_ = false; }

 private:
  std::atomic<bool> raised_{false};
};

class MonitorShow {
 public:
  MonitorShow(const MonitorOutput& output, const StopRequest& stop, const FileSystem& files,
              PictureDecoder& decoder);

  // The change of picture of a cycle, on this monitor's thread.
  void ChangePicture(const Cycle& pace, const PicturePtr& picture, Int16 setting,
                     ReadsCache& reads);

  StoppableClock clock;
  Stage stage;
  PicturePrefetcher pictures;
  RandomSource& random;
  Cycle placed;
  Int16 picture_index = 0;
  Int16 current_transition = kNoTransition;
  Micros finished_at = 0;  // on its clock, when its last change ended or failed
};

// Changes that run on threads of their own, started together, while the
// calling thread runs its own.
class ChangesInStep {
 public:
  ChangesInStep() = default;
  ChangesInStep(const ChangesInStep&) = delete;
  ChangesInStep& operator=(const ChangesInStep&) = delete;
  // Joins what still runs: Abandon or Finish came first, unless a thread could not start.
  ~ChangesInStep();

  void Start(std::function<void()> change);
  // Waits until every change has ended, asking `clock` (the input thread's,
  // whose sleeps end the program on input) between looks, then sleeps on it
  // until `latest_end` of them (the same time on a real clock, and on virtual
  // ones the time the input thread would have waited); then rethrows the first
  // change's failure, in the order they were started.
  void Finish(Clock& clock, const std::function<Micros()>& latest_end);
  // After the caller's own change failed: raises `stop` and waits.
  void Abandon(StopFlag& stop);

 private:
  void JoinAll();

  std::vector<std::thread> threads_;
  std::vector<std::exception_ptr> failures_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t running_ = 0;
};

}  // namespace lumivel
