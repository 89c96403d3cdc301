/*
 * Carries one monitor through a change of picture and lets several monitors do so at once. The
 * free functions are the steps of a change: exit, placement, next type, entry, still picture.
 * ChangePicture runs them in that order on the state MonitorShow keeps from one cycle to the next,
 * which is where the leaving picture stands and which type brought it in. ChangesInStep holds the
 * threads: Start for the changes, then Finish, or Abandon where the caller's own change failed.
 */
#include "show/monitor_show.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "show/picture_parts.h"
#include "show/show_window.h"

namespace lumivel {

namespace {

// How often a wait for the other monitors looks for input.
constexpr auto kInputLook = std::chrono::milliseconds(2);

}  // namespace

Cycle PlaceOn(const Stage& stage, const Cycle& pace) {
  return CentredCycle(pace, stage.ScreenWidthTwips(), stage.ScreenHeightTwips(),
                      stage.incoming.Width(), stage.incoming.Height());
}

Int16 NextTransition(Int16 setting, Int16 current, RandomSource& random) {
  if (setting > 0 && setting == kRandomTransition) {
    const Float32 r = random.NextFloat32();
    const Float32 pick = Float32(kTransitionTypeCount) * r + 1.0f;
    // The pick is floored to a row counted from 1, then made an index from 0. Were it to reach
    // kTransitionTypeCount + 1, the clamp would still keep it on the last row.
    const Int32 row = std::clamp<Int32>(FloorToInt32(pick), 1, kTransitionTypeCount) - 1;
    return kTransitionTypes[row].number;
  }
  return setting > 0 ? setting : current;
}

void RunExit(Stage& stage, const Cycle& placed, const Cycle& pace, Int16 type, ReadsCache& reads) {
  if (!FindTransitionType(type)) return;
  // The picture on screen leaves from where it came in, at this cycle's pace.
  const Cycle leaving = PlacedAt(pace, placed.picture_left, placed.picture_top,
                                 stage.ScreenWidthTwips(), stage.ScreenHeightTwips());
  // Decoding comes first, since the transition draws from parts that may not be decoded yet.
  DecodeForExit(stage, leaving, type, reads);
  ExitTransition(stage, leaving, type);
}

void RunEntry(Stage& stage, const Cycle& placed, Int16 type, PicturePrefetcher& pictures,
              ReadsCache& reads) {
  if (!FindTransitionType(type)) return;
  DecodeForEntry(stage, placed, type, pictures, reads);
  EntryTransition(stage, placed, type);
}

void ShowStill(Stage& stage, const Cycle& placed) {
  stage.on_screen.SetLeft(stage.ScreenWidthTwips());
  stage.on_screen.SetTop(stage.ScreenHeightTwips());
  stage.on_screen.SetPicture(stage.incoming.Picture());
  // The width is read after SetPicture, so the blank starts at the right edge of the new picture:
  // left 2000 and width 8000 put it at 10000.
  stage.DrawPicture(stage.blank_beside,
                    Float32(double(placed.picture_left) + stage.on_screen.Width()),
                    Float32(placed.picture_top));
  stage.pacer.Present(stage.canvas);
}

MonitorShow::MonitorShow(const MonitorOutput& output, const StopRequest& stop,
                         const FileSystem& files, PictureDecoder& decoder)
    : clock(*output.clock, stop),
      stage(*output.screen, clock),
      pictures(files, decoder),
      random(*output.random) {
  stage.canvas.Resize(output.screen->WidthPixels(), output.screen->HeightPixels());
  for (PictureHolder* holder : {&stage.blank_beside, &stage.blank_above_below, &stage.on_screen}) {
    holder->SetLeft(stage.ScreenWidthTwips());
    holder->SetTop(stage.ScreenHeightTwips());
  }
}

void MonitorShow::ChangePicture(const Cycle& pace, const PicturePtr& picture, Int16 setting,
                                ReadsCache& reads) {
  try {
    stage.incoming.SetPicture(picture);
    // The exit still needs the old placement and the old type, so both are replaced only after it.
    RunExit(stage, placed, pace, current_transition, reads);
    placed = PlaceOn(stage, pace);
    current_transition = NextTransition(setting, current_transition, random);
    RunEntry(stage, placed, current_transition, pictures, reads);
    ShowStill(stage, placed);
  } catch (...) {
    // Noted on failure too, because Finish sleeps until the latest of these times before it tells
    // a failure.
    finished_at = clock.Now();
    throw;
  }
  finished_at = clock.Now();
}

ChangesInStep::~ChangesInStep() { JoinAll(); }

void ChangesInStep::Start(std::function<void()> change) {
  const std::size_t slot = failures_.size();
  failures_.emplace_back();
  {
    const std::lock_guard lock(mutex_);
    // Counted before the thread exists, so that a change about to start is never taken for one
    // that has ended.
    ++running_;
  }
  threads_.emplace_back([this, slot, change = std::move(change)] {
    std::exception_ptr failure;
    try {
      change();
    } catch (...) {
      // An exception that left the thread's function would terminate the program; it is kept for
      // Finish to rethrow on the calling thread.
      failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    failures_[slot] = failure;
    --running_;
    ended_.notify_all();
  });
}

void ChangesInStep::Finish(Clock& clock, const std::function<Micros()>& latest_end) {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (ended_.wait_for(lock, kInputLook, [this] { return running_ == 0; })) break;
    }
    // This sleep takes no time and is there for its look at the input. The lock is released by
    // then, so a change that ends can still count itself out.
    clock.SleepUntil(clock.Now());
  }
  JoinAll();
  // The input thread's time comes to where the last one ended, its own input
  // by then ending the program there, before a failure of theirs is told.
  clock.SleepUntil(latest_end());
  for (const std::exception_ptr& failure : failures_) {
    if (failure) std::rethrow_exception(failure);
  }
}

void ChangesInStep::Abandon(StopFlag& stop) {
  // Raised before the join, which would otherwise last until the transitions had run their full
  // length.
  stop.Raise();
  JoinAll();
}

void ChangesInStep::JoinAll() {
  for (std::thread& thread : threads_) {
    // The check lets JoinAll run again from the destructor after Finish or Abandon.
    if (thread.joinable()) thread.join();
  }
}

}  // namespace lumivel
