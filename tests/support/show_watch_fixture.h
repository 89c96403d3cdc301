#pragma once
// Watching a show: an output that stands in front of a stage's output, sees
// every draw from a holder and every pacing step, and passes each on. Header
// only, so that the benchmarks can use it as they are.

#include <algorithm>
#include <iterator>
#include <vector>

#include "stage/stage.h"

namespace lumivel::test {

struct ShowEvent {
  enum Kind { Draw, Clear, EndFrame, DelayWait } kind;
  const PictureHolder* from = nullptr;
  Float32 x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  RasterOp op = RasterOp::SrcCopy;
};

// Seen is told of each step before it goes on to `next`. A nominal draw and
// the start of a transition only pass: they change nothing a watcher looks at.
class ShowWatch : public StageOutput {
 public:
  explicit ShowWatch(StageOutput& next) : next_(next) {}

  void DrawPicture(const PictureHolder& from, Float32 x, Float32 y, Float32 w, Float32 h,
                   Float32 sx, Float32 sy, Float32 sw, Float32 sh, RasterOp op) override {
    Seen({ShowEvent::Draw, &from, x, y, w, h, sx, sy, sw, sh, op});
    next_.DrawPicture(from, x, y, w, h, sx, sy, sw, sh, op);
  }
  void ClearCanvas() override {
    Seen({ShowEvent::Clear});
    next_.ClearCanvas();
  }
  void BeginTransition() override { next_.BeginTransition(); }
  void EndFrame() override {
    Seen({ShowEvent::EndFrame});
    next_.EndFrame();
  }
  void NominalDraw() override { next_.NominalDraw(); }
  void DelayWait(Int16 iterations) override {
    Seen({ShowEvent::DelayWait});
    next_.DelayWait(iterations);
  }

 protected:
  virtual void Seen(const ShowEvent& event) = 0;

 private:
  StageOutput& next_;
};

// Keeps every event.
class RecordingShow final : public ShowWatch {
 public:
  using ShowWatch::ShowWatch;

  std::vector<ShowEvent> events;

  // The draws between two EndFrame (or DelayWait) markers.
  std::vector<std::vector<ShowEvent>> Frames(ShowEvent::Kind marker = ShowEvent::EndFrame) const {
    std::vector<std::vector<ShowEvent>> frames(1);
    for (const ShowEvent& e : events) {
      if (e.kind == marker) {
        frames.emplace_back();
      } else {
        frames.back().push_back(e);
      }
    }
    frames.pop_back();  // what follows the last marker is not a frame
    return frames;
  }
  std::vector<ShowEvent> Draws() const {
    std::vector<ShowEvent> draws;
    std::copy_if(events.begin(), events.end(), std::back_inserter(draws),
                 [](const ShowEvent& e) { return e.kind == ShowEvent::Draw; });
    return draws;
  }

 protected:
  void Seen(const ShowEvent& event) override { events.push_back(event); }
};

}  // namespace lumivel::test
