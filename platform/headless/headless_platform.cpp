/*
 * Drives the window's handlers on a virtual clock: RunUntil takes whichever comes first, the next
 * scripted input or the timer's due time, moves the clock there and calls the handler through
 * Dispatch. Settle runs between these events, waits for the background threads and dispatches what
 * they posted. The handlers share exit_code: once it is set, Dispatch runs nothing more and the
 * loops end. A handler's sleep on the platform's clock goes through ShowClock, which looks at the
 * same list of inputs.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>

#include "platform/decode/picture_decoder.h"
#include "platform/display/dispatch.h"
#include "platform/real_system.h"

namespace lumivel::headless {

void HeadlessScreen::Present(Canvas& canvas) {
  const PixelRegion changed = canvas.TakeChanged();
  ++presents;
  presented_pixels += changed.Area();
  if (on_present) on_present(canvas, changed.Bounds());
}

void HeadlessTimer::Start(int interval_ms) {
  interval_ms_ = interval_ms;
  due_ = clock_.Now() + Micros(interval_ms) * 1000;
}

// Due at 100000 with an interval of 50 ms, it moves to 150000 if the clock reads 120000, but to
// 170000 if the clock already reads 170000. A stopped timer stays stopped.
void HeadlessTimer::Fired() {
  // A repeating timer: the next firing is one interval after this one was due,
  // but never in the past (a firing that fell due during a handler is one firing).
  if (due_) due_ = std::max(*due_ + Micros(interval_ms_) * 1000, clock_.Now());
}

float ScriptedRandom::NextFloat32() {
  if (values.empty()) return fallback_.NextFloat32();
  const float v = values.front();
  values.pop_front();
  return v;
}

bool ScriptedReplacer::ReadOnly(const std::string& host_path) const {
  return std::any_of(read_only.begin(), read_only.end(), [&](const std::string& folder) {
    // The folder "/a/b/" covers "/a/b/c" by its prefix and "/a/b" by the added slash, while its
    // closing slash keeps "/a/bc" out.
    return host_path.starts_with(folder) || host_path + "/" == folder;
  });
}

bool ScriptedReplacer::Replace(const std::string& host_path, std::string_view bytes) const {
  return !ReadOnly(host_path) && RealHostSystem().replacer.Replace(host_path, bytes);
}

bool ScriptedReplacer::CanCreateFilesIn(const std::string& host_folder) const {
  return !ReadOnly(host_folder) && RealHostSystem().replacer.CanCreateFilesIn(host_folder);
}

bool ScriptedReplacer::MakeFolders(const std::string& host_folder) const {
  return !ReadOnly(host_folder) && RealHostSystem().replacer.MakeFolders(host_folder);
}

namespace {

// The result holds references, so folders, replacer and whatever calls points to must outlive it.
HostSystem RealFilesWith(const UserFolders& folders, const FileReplacer& replacer,
                         const HostCalls& calls) {
  const HostSystem& real = RealHostSystem();
  return {calls.tree ? *calls.tree : real.tree, calls.reader ? *calls.reader : real.reader,
          replacer, calls.identity ? *calls.identity : real.identity, folders};
}

// A stalled call is tried again this often: the work may also end meanwhile.
constexpr auto kStallCheck = std::chrono::milliseconds(1);

}  // namespace

// Members are built in the order of their declaration, not of this list: platform_ dereferences
// decoder, so it must stay declared after it.
HeadlessProgram::HeadlessProgram(std::string command_line, DriveTable drives, int screen_w_px,
                                 int screen_h_px, double hz, const HostCalls& calls)
    : screen(screen_w_px, screen_h_px, hz),
      timer(clock),
      messages(clock),
      files(std::move(drives), RealFilesWith(folders, replacer, calls)),
      decoder(MakePictureDecoder(calls.opener ? *calls.opener : RealFileOpener())),
      platform_{std::move(command_line),
                screen,
                show_clock_,
                timer,
                messages,
                files,
                folders,
                random,
                lock,
                *decoder,
                *this} {
  // Completions are taken when the loop settles; nothing needs waking.
  work_.WakeWith([] {});
}

HeadlessProgram::~HeadlessProgram() { FinishWork(); }

// Before the window shows there is nothing to take the input.
void HeadlessProgram::ShowClock::SleepUntil(Micros t) {
  // A sleep to 5000 with an input at 3000 stops at 3000 and ends the program; an input already
  // past ends it without moving the clock.
  const std::optional<Micros> input = program_.window_shown ? program_.InputBy(t) : std::nullopt;
  clock_.SleepUntil(input.value_or(t));
  if (input) EndProgram(kExitNormal);
}

HeadlessProgram::Monitor& HeadlessProgram::AddMonitor(int width_px, int height_px, double hz) {
  // Each monitor has its own allocation, so the pointers handed to platform_ stay valid when the
  // vector grows.
  monitors.push_back(std::make_unique<Monitor>(*this, width_px, height_px, hz));
  Monitor& added = *monitors.back();
  platform_.other_monitors.push_back({&added.screen, &added.show_clock, &added.random});
  return added;
}

std::optional<Micros> HeadlessProgram::InputBy(Micros t) const {
  std::optional<Micros> first;
  for (const Scheduled& scheduled : inputs_) {
    if (scheduled.at <= t && (!first || scheduled.at < *first)) first = scheduled.at;
  }
  return first;
}

bool HeadlessProgram::AwaitWork(int) {
  while (work_.Running()) {
    // Asked again at each round, since the work may stall only after the wait began.
    if (work_stalled && work_stalled()) return false;
    work_.AwaitEnd(kStallCheck);
  }
  return true;
}

void HeadlessProgram::FinishWork() {
  while (!work_.AwaitEnd(std::chrono::seconds(1))) {
  }
  work_.Take();
}

void HeadlessProgram::Settle() {
  AwaitWork(0);
  std::deque<Completion> waiting;
  while (!exit_code) {
    // Newly posted completions queue behind those already taken; those left when the program ends
    // are dropped.
    for (Completion& done : work_.Take()) waiting.push_back(std::move(done));
    if (waiting.empty()) return;
    Completion done = std::move(waiting.front());
    waiting.pop_front();
    Dispatch(done);
    // What the completion started ends before the next one runs.
    AwaitWork(0);
  }
}

std::optional<int> HeadlessProgram::Dispatch(const std::function<void()>& handler) {
  if (exit_code) return exit_code;
  for (const std::unique_ptr<Monitor>& monitor : monitors) monitor->clock.SleepUntil(clock.Now());
  exit_code = RunHandler(messages, handler);
  return exit_code;
}

std::optional<RuntimeError> HeadlessProgram::OpenDisplay() {
  display_opened_ = display_available;
  if (display_available) return std::nullopt;
  return RuntimeError("aucun écran n'est disponible");
}

std::optional<PixelSize> HeadlessProgram::ScreenSizeGuess() {
  // A guess may be set and still be empty: the caller then gets no size.
  if (screen_guess && !display_opened_) return *screen_guess;
  return PixelSize{screen.WidthPixels(), screen.HeightPixels()};
}

std::optional<int> HeadlessProgram::RunWindow(WindowHandlers& form) {
  // Set before OnResize, so that an input during that handler's sleeps can already end the
  // program.
  window_shown = true;
  if (Dispatch([&] { form.OnResize(screen.WidthPixels(), screen.HeightPixels()); }))
    return exit_code;
  return RunUntil(form, stop_at_);
}

std::optional<int> HeadlessProgram::RunUntil(WindowHandlers& form, Micros until) {
  while (!exit_code) {
    Settle();
    if (exit_code) break;
    // Input that arrived by now goes first: it waited while the last handler ran.
    auto next_input = std::min_element(inputs_.begin(), inputs_.end(),
                                       [](auto& a, auto& b) { return a.at < b.at; });
    const std::optional<Micros> due = timer.Due();
    // A timer due at 100 while the clock reads 300 yields to an input at 250, but goes before one
    // at 350.
    const bool input_first =
        next_input != inputs_.end() && (!due || next_input->at <= std::max(*due, clock.Now()));
    if (input_first) {
      if (next_input->at > until) break;
      const Scheduled scheduled = *next_input;
      // Removed before its handler runs: ShowClock would otherwise find it at the handler's next
      // sleep and end the program.
      inputs_.erase(next_input);
      clock.SleepUntil(scheduled.at);
      const Input input = scheduled.input;
      Dispatch([&] {
        switch (input) {
          case Input::KeyUp:
            form.OnKeyUp();
            break;
          case Input::MouseUp:
            form.OnMouseUp();
            break;
          case Input::Click:
            form.OnCanvasClick();
            break;
          case Input::CanvasKeyUp:
            form.OnCanvasKeyUp();
            break;
        }
      });
      continue;
    }
    if (!due || *due > until) break;
    clock.SleepUntil(*due);
    // Moved on before the handler runs, so that a Stop or Start in the handler has the last word.
    timer.Fired();
    if (on_timer) on_timer(clock.Now());
    Dispatch([&] { form.OnShowTimer(); });
    // The cycle the firing started ends within it, as it would in one handler.
    Settle();
    if (after_timer) after_timer(clock.Now());
  }
  // After an exit the clock keeps the time at which the program ended.
  if (!exit_code) clock.SleepUntil(until);
  return exit_code;
}

}  // namespace lumivel::headless
