/*
 * Lets one top-level handler run at a time and decides what becomes of events that arrive
 * meanwhile. Input, firings and completions all go through Run, which presents the canvas as part
 * of the handler, then either ends the program or goes on to the completions waiting in the queue.
 */
#include "platform/display/handler_gate.h"

#include <utility>

#include "platform/display/dispatch.h"

namespace lumivel {

HandlerGate::HandlerGate(MessageBoxes& messages, std::function<void(Canvas&)> present,
                         std::function<void(int exit_code)> end)
    : messages_(messages), present_(std::move(present)), end_(std::move(end)) {}

void HandlerGate::Run(const WindowEvent& event) {
  if (exit_code_ || !window_) return;
  // A nested Run finds true here and puts true back, so the outer handler still counts as running
  // and the queue is left to it.
  const bool outer = std::exchange(handling_, true);
  const std::optional<int> code = RunHandler(messages_, [&] {
    event(*window_);
    present_(window_->ShowCanvas());
  });
  handling_ = outer;
  if (code) return End(*code);
  if (after_) after_();
  if (!outer) RunWaiting();
}

void HandlerGate::RunUnlessBusy(const WindowEvent& event) {
  if (!handling_) Run(event);
}

void HandlerGate::Fire() {
  if (handling_ || exit_code_) return;
  if (holding_) {
    held_ = true;
    return;
  }
  Run([](WindowHandlers& window) { window.OnShowTimer(); });
}

void HandlerGate::Deliver(Completion done) {
  if (exit_code_) return;
  waiting_.push_back(std::move(done));
  RunWaiting();
}

void HandlerGate::RunWaiting() {
  // One at a time from the front: one that comes while another runs goes
  // after those already waiting. The loop that drains goes on with them.
  if (draining_) return;
  draining_ = true;
  // Tested again each round, since the completion just run may have ended the program.
  while (!waiting_.empty() && !handling_ && !exit_code_ && window_) {
    Completion done = std::move(waiting_.front());
    waiting_.pop_front();
    Run([&done](WindowHandlers&) { done(); });
  }
  draining_ = false;
}

void HandlerGate::ReleaseFirings(bool timer_active) {
  if (!std::exchange(holding_, false)) return;
  // Both flags are cleared before Fire, which would otherwise only hold the firing again.
  if (std::exchange(held_, false) && timer_active) Fire();
}

void HandlerGate::End(int exit_code) {
  if (exit_code_) return;
  exit_code_ = exit_code;
  end_(exit_code);
}

}  // namespace lumivel
