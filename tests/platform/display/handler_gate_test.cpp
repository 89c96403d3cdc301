// The rule every event loop runs the show window's handlers by: one at a
// time, input and firings dropped while one runs, completions after it.

#include "platform/display/handler_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/errors.h"

namespace lumivel {
namespace {

// Scripts of steps are played against a real HandlerGate, and the log they leave is compared with
// one expected string. Offer turns a Step into the matching call on the gate; when the gate lets
// it run, Handle logs its name, offers the steps nested in it and then returns, ends the program
// or throws. The gate calls back into the same Script to present, to show the error box and to
// end, and these go into the same log. Since entries keep their order, a missing name means a step
// was dropped and a late one means it waited.
enum class Arrives { Input, Firing, Completion, Now, Open, RunWaiting, Hold, Release, StopRelease };
enum class Ends { Returns, Program, Error, PresentFails };

// Something that reaches the gate, and for a handler, what comes while it
// runs (in a message box of its own): for one that fails, in its error's box.
struct Step {
  Arrives arrives;
  std::string name;
  std::vector<Step> during;
  // PresentFails lets the handler itself return and makes the present after it throw.
  Ends ends = Ends::Returns;
  // Read only when the step ends the program; the code logged after an error, as in "end1", is the
  // gate's own.
  int exit_code = 0;
};

Step In(std::string name, std::vector<Step> during = {}) {
  return {Arrives::Input, std::move(name), std::move(during)};
}
Step Firing(std::string name, std::vector<Step> during = {}) {
  return {Arrives::Firing, std::move(name), std::move(during)};
}
Step Done(std::string name, std::vector<Step> during = {}) {
  return {Arrives::Completion, std::move(name), std::move(during)};
}
// One that runs even inside another: a resize, a stop request.
Step Now(std::string name, std::vector<Step> during = {}) {
  return {Arrives::Now, std::move(name), std::move(during)};
}
// Takes the step by value and gives it back, so it wraps any of the makers above, also inside
// another step's list.
Step Ending(Step step, int exit_code) {
  step.ends = Ends::Program;
  step.exit_code = exit_code;
  return step;
}
Step Failing(Step step, Ends how = Ends::Error) {
  step.ends = how;
  return step;
}
// These steps act on the gate itself and never reach Handle, so they have no name to log.
const Step kOpen{Arrives::Open, "", {}};
const Step kRunWaiting{Arrives::RunWaiting, "", {}};
const Step kHold{Arrives::Hold, "", {}};
const Step kRelease{Arrives::Release, "", {}};
const Step kReleaseStopped{Arrives::StopRelease, "", {}};

// The window, its message boxes and the loop: each handler, present (".")
// and end goes down in the log.
class Script final : public WindowHandlers, public MessageBoxes {
 public:
  std::string Play(const std::vector<Step>& steps) {
    for (const Step& step : steps) Offer(step);
    return log_;
  }
  HandlerGate& gate() { return gate_; }
  // The space goes only between entries, so a script in which nothing ran compares equal to "".
  void Log(const std::string& entry) { log_ += (log_.empty() ? "" : " ") + entry; }

  // A firing carries no data through the gate, so the step to play is the last one offered. That
  // is why two firings while held log "u": the log shows that one ran, not which of the two the
  // gate kept.
  void OnShowTimer() override { Handle(last_firing_); }
  void OnResize(int, int) override {}
  void OnKeyUp() override {}
  void OnMouseUp() override {}
  void OnCanvasClick() override {}
  void OnCanvasKeyUp() override {}
  Canvas& ShowCanvas() override { return canvas_; }
  void ShowErrorMessage(const std::string&, const std::string&) override {
    Log("box");
    // The list is emptied before its steps are offered, so a second box would not play them again.
    for (const Step& step : std::exchange(in_box_, {})) Offer(step);
  }
  void WriteNote(const std::string&) override {}

 private:
  void Offer(const Step& step) {
    const auto handle = [this, step](WindowHandlers&) { Handle(step); };
    switch (step.arrives) {
      case Arrives::Input:
        return gate_.RunUnlessBusy(handle);
      case Arrives::Firing:
        // Must be set before Fire, which may call OnShowTimer before it returns.
        last_firing_ = step;
        return gate_.Fire();
      case Arrives::Completion:
        // The lambda owns a copy of the step, because a completion that waits runs after this call
        // has returned.
        return gate_.Deliver([this, step] { Handle(step); });
      case Arrives::Now:
        return gate_.Run(handle);
      case Arrives::Open:
        return gate_.Open(*this);
      case Arrives::RunWaiting:
        return gate_.RunWaiting();
      case Arrives::Hold:
        return gate_.HoldFirings();
      case Arrives::Release:
        return gate_.ReleaseFirings(true);
      case Arrives::StopRelease:
        return gate_.ReleaseFirings(false);
    }
  }

  void Handle(const Step& step) {
    Log(step.name);
    if (step.ends == Ends::Error) {
      // Kept for ShowErrorMessage, since the throw leaves before the loop below could offer them.
      in_box_ = step.during;
      throw RuntimeError(step.name + " a échoué");
    }
    // Offered while this handler is still on the stack, so the gate sees them arrive during a
    // handler.
    for (const Step& inner : step.during) Offer(inner);
    if (step.ends == Ends::Program) EndProgram(step.exit_code);
    present_fails_ = step.ends == Ends::PresentFails;
  }

  void Present() {
    // Logged before the throw, so a present that fails still leaves its dot: "a . box end1".
    Log(".");
    if (std::exchange(present_fails_, false)) throw RuntimeError("l'écran a refusé l'image");
  }

  Canvas canvas_{4, 4};
  Step last_firing_{Arrives::Firing, "t", {}};
  std::vector<Step> in_box_;
  bool present_fails_ = false;
  std::string log_;
  // Declared last, so that the log and canvas its callbacks use are made before it and destroyed
  // after it.
  HandlerGate gate_{*this, [this](Canvas&) { Present(); },
                    [this](int exit_code) { Log("end" + std::to_string(exit_code)); }};
};

TEST(HandlerGate, RunsHandlersOneAtATime) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    const char* log;
  } cases[] = {
      {"each handler presents its canvas", {kOpen, In("a"), Firing("t"), Done("c")}, "a . t . c ."},
      {"nothing runs before the window; completions wait for it",
       {In("a"), Firing("t"), Done("c"), Now("r"), kOpen, kRunWaiting},
       "c ."},
      {"a firing during a handler is dropped", {kOpen, In("a", {Firing("t")})}, "a ."},
      {"input during a handler is dropped", {kOpen, In("a", {In("b")}), In("c")}, "a . c ."},
      {"a completion during a handler runs after it",
       {kOpen, Firing("t", {Done("c", {Done("d")})})},
       "t . c . d ."},
      {"what must run now runs inside the handler", {kOpen, In("a", {Now("r")})}, "a r . ."},
      {"in a message box inside a handler: firings and input dropped, completions wait",
       {kOpen, In("a", {Done("c"), Firing("t"), In("b"), Now("r", {Done("d"), Firing("u")})})},
       "a r . . c . d ."},
      {"completions run in the order they came, also one that came while one ran",
       {Done("c1", {Done("c3")}), Done("c2"), kOpen, kRunWaiting},
       "c1 . c2 . c3 ."},
      {"the first completion to come opens the way for those waiting",
       {Done("c1"), kOpen, Done("c2")},
       "c1 . c2 ."},
      {"a handler that ends the program: nothing after it, not even what waited",
       {kOpen, Ending(In("a", {Done("c")}), 3), In("b"), Firing("t"), Done("d"), kRunWaiting},
       "a end3"},
      {"an error's box: what comes in it is dropped, the program ends",
       {kOpen, Failing(In("a", {Firing("t"), In("b"), Done("c")})), Done("d")},
       "a box end1"},
      {"the first end counts", {kOpen, Ending(In("a", {Ending(Now("r"), 2)}), 0)}, "a r end2"},
      {"a failure to present ends the program as the handler's would",
       {kOpen, Failing(In("a"), Ends::PresentFails), In("b")},
       "a . box end1"},
  };
  for (const auto& c : cases) {
    Script script;
    // In "a r . . c . d ." the first dot is r's present and the second a's. Then c and d run in
    // the order they were delivered, while t, b and u leave nothing.
    EXPECT_EQ(script.Play(c.steps), c.log) << c.what;
  }
}

// Holding stops firings only: in the first case input a runs while t is held, and t follows at the
// release.
TEST(HandlerGate, KeepsOneFiringWhileHeld) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    const char* log;
  } cases[] = {
      {"held, then run once released", {kOpen, kHold, Firing("t"), In("a"), kRelease}, "a . t ."},
      {"one at the most", {kOpen, kHold, Firing("t"), Firing("u"), kRelease}, "u ."},
      {"dropped when the timer stopped meanwhile",
       {kOpen, kHold, Firing("t"), kReleaseStopped},
       ""},
      {"after the release, each firing runs at once",
       {kOpen, kHold, kRelease, Firing("t"), kRelease, Firing("u")},
       "t . u ."},
      {"a held firing is dropped when released inside a handler",
       {kOpen, kHold, Firing("t"), In("a", {kRelease})},
       "a ."},
  };
  for (const auto& c : cases) {
    Script script;
    EXPECT_EQ(script.Play(c.steps), c.log) << c.what;
  }
}

// Hack mode reads the host's news there: a stop that came while a handler ran.
TEST(HandlerGate, AfterEachHandlerComesBeforeTheCompletionsThatWaited) {
  Script script;
  script.gate().AfterEachHandler([&] { script.Log("after"); });
  // The hook also runs for the nested r, after its present and before a's own. The waiting c comes
  // only after a's hook, and b, which ends the program, gets neither present nor hook.
  EXPECT_EQ(script.Play({kOpen, In("a", {Done("c"), Now("r")}), Ending(In("b"), 0)}),
            "a r . after . after c . after b end0");
}

}  // namespace
}  // namespace lumivel
