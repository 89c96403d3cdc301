#pragma once
// The headless backend: the same interfaces in memory, for tests. A virtual
// clock that sleeping advances, a screen that counts what it presents, a timer
// on the virtual clock, recorded message boxes, scripted input and random
// numbers, and the user's folders as the test names them. Files are real,
// under a drive table of the test's own.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/forwarded_work.h"
#include "platform/display/window.h"
#include "platform/files/file_opener.h"
#include "platform/platform.h"

namespace lumivel::headless {

class VirtualClock final : public Clock {
 public:
  Micros Now() override { return now_; }
  void SleepUntil(Micros t) override {
    if (t > now_) now_ = t;
  }
  void Advance(Micros d) { now_ += d; }

 private:
  Micros now_ = 0;
};

class HeadlessScreen final : public Screen {
 public:
  HeadlessScreen(int width_px, int height_px, double hz = 60)
      : w_(width_px), h_(height_px), hz_(hz) {}
  int WidthPixels() const override { return w_; }
  int HeightPixels() const override { return h_; }
  double RefreshHz() const override { return hz_; }
  void Present(Canvas& canvas) override;

  int presents = 0;
  std::int64_t presented_pixels = 0;
  // Called at every presentation, after the changed region was taken, with
  // the rectangle that bounds it.
  std::function<void(const Canvas&, const PixelRect&)> on_present;

 private:
  int w_, h_;
  double hz_;
};

class HeadlessTimer final : public TimerBackend {
 public:
  explicit HeadlessTimer(Clock& clock) : clock_(clock) {}
  void Start(int interval_ms) override;
  void Stop() override { due_.reset(); }
  // The next firing, if armed; Fired() moves it on by one interval.
  std::optional<Micros> Due() const { return due_; }
  void Fired();

 private:
  Clock& clock_;
  int interval_ms_ = 0;
  std::optional<Micros> due_;
};

struct RecordedMessage {
  std::string text;
  std::string title;
  Micros at;
};

class RecordingMessages final : public MessageBoxes {
 public:
  explicit RecordingMessages(Clock& clock) : clock_(clock) {}
  void ShowErrorMessage(const std::string& text, const std::string& title) override {
    shown.push_back({text, title, clock_.Now()});
  }
  void WriteNote(const std::string& line) override { notes.push_back(line); }
  std::vector<RecordedMessage> shown;
  std::vector<std::string> notes;

 private:
  Clock& clock_;
};

class ScriptedRandom final : public RandomSource {
 public:
  void SeedFromTimeOfDay() override { seeded = true; }
  float NextFloat32() override;
  std::deque<float> values;  // given out first, then the fallback generator's
  bool seeded = false;

 private:
  MersenneRandom fallback_;
};

// No folder until the test names one.
class MemoryFolders final : public UserFolders {
 public:
  std::optional<std::string> ProgramFolder() const override { return program; }
  std::optional<std::string> HomeFolder() const override { return home; }
  std::optional<std::string> ConfigFolder() const override { return config; }
  std::optional<std::string> RuntimeFolder() const override { return runtime; }
  std::optional<std::string> PicturesFolder() const override { return pictures; }
  // The Linux program's name, as the tests of the settings' places expect.
  std::string OwnFolderName() const override { return "lumivel"; }
  std::optional<std::string> program, home, config, runtime, pictures;
};

// The real file replacer, but for the folders the test names read-only:
// nothing can be made in them, as for a user in a folder of root's (where root
// itself, running the tests, could write).
class ScriptedReplacer final : public FileReplacer {
 public:
  bool Replace(const std::string& host_path, std::string_view bytes) const override;
  bool CanCreateFilesIn(const std::string& host_folder) const override;
  bool MakeFolders(const std::string& host_folder) const override;
  std::vector<std::string> read_only;  // host folders, ending in "/"

 private:
  bool ReadOnly(const std::string& host_path) const;
};

class FakeInstanceLock final : public InstanceLock {
 public:
  bool AnotherCopyRunning() override { return another_copy; }
  bool another_copy = false;
};

enum class Input { KeyUp, MouseUp, Click, CanvasKeyUp };

// The host's calls a test puts in place of the real ones; the real ones where
// it names none.
struct HostCalls {
  const FileTree* tree = nullptr;
  const FileReader* reader = nullptr;
  const FileIdentity* identity = nullptr;
  const FileOpener* opener = nullptr;  // the decoder's
};

// One headless program: its platform, and an event loop on the virtual clock.
// Background work runs on real threads and takes no virtual time: before the
// loop goes on, and before a timer firing counts as done, it waits for the work
// to end and runs its completions, unless work_stalled says that the work
// waits for the test.
class HeadlessProgram final : public WorkingEventLoop {
  // The platform's clock: a virtual one, with the look for input in its sleeps.
  class ShowClock final : public Clock {
   public:
    ShowClock(HeadlessProgram& program, VirtualClock& clock) : program_(program), clock_(clock) {}
    Micros Now() override { return clock_.Now(); }
    void SleepUntil(Micros t) override;

   private:
    HeadlessProgram& program_;
    VirtualClock& clock_;
  };

 public:
  HeadlessProgram(std::string command_line, DriveTable drives, int screen_w_px = 1024,
                  int screen_h_px = 768, double hz = 60, const HostCalls& calls = {});
  // Waits for the work still running: a test releases what it stalled first.
  ~HeadlessProgram() override;

  Platform& platform() { return platform_; }

  // An error when display_available is false.
  std::optional<RuntimeError> OpenDisplay() override;
  // Before OpenDisplay, screen_guess where the test sets one; else the screen's size.
  std::optional<PixelSize> ScreenSizeGuess() override;
  // Shows the window (OnResize to the screen size), then runs the event loop
  // until the program ends or the virtual clock passes the time of StopAt.
  std::optional<int> RunWindow(WindowHandlers& form) override;
  void StopAt(Micros until) { stop_at_ = until; }
  // Continues an event loop that RunWindow left running.
  std::optional<int> RunUntil(WindowHandlers& form, Micros until);

  // Waits until the work ends or stalls; the bound is of no use on a clock
  // that stands still meanwhile.
  bool AwaitWork(int bound_ms) override;
  // Waits until no work runs, stalled or not; what it posts is dropped.
  void FinishWork();
  // True while the work waits for the test (a stalled file system): the loop
  // then goes on without it.
  std::function<bool()> work_stalled;

  // Input that arrives at a time. Once the window shows, input that comes
  // during a sleep of the running handler (between a transition's frames) ends
  // the program there, at its time, as the real backends' clocks end it;
  // between handlers it is handled as the next event.
  void Schedule(Input input, Micros at) { inputs_.push_back({input, at}); }
  // A monitor beside the primary one, after those added before: its own
  // screen, a virtual clock of its own that stands at the program's time when
  // a handler starts (its change of picture runs on a thread of its own), and
  // its own random numbers. Before the show loads.
  struct Monitor {
    explicit Monitor(HeadlessProgram& program, int width_px, int height_px, double hz)
        : screen(width_px, height_px, hz), show_clock(program, clock) {}
    HeadlessScreen screen;
    VirtualClock clock;
    ScriptedRandom random;
    ShowClock show_clock;
  };
  Monitor& AddMonitor(int width_px, int height_px, double hz = 60);
  std::vector<std::unique_ptr<Monitor>> monitors;

  // Called before and after each firing of the timer, with the time.
  std::function<void(Micros)> on_timer;
  std::function<void(Micros)> after_timer;

  VirtualClock clock;
  HeadlessScreen screen;
  HeadlessTimer timer;
  RecordingMessages messages;
  MemoryFolders folders;
  ScriptedReplacer replacer;
  FileSystem files;
  ScriptedRandom random;
  FakeInstanceLock lock;
  std::unique_ptr<PictureDecoder> decoder;
  bool display_available = true;
  // What the display tells of its screen before it opens, where a test has it
  // tell otherwise than the screen: nothing, or a wrong size.
  std::optional<std::optional<PixelSize>> screen_guess;
  bool window_shown = false;
  std::optional<int> exit_code;

 private:
  struct Scheduled {
    Input input;
    Micros at;
  };
  // The time of the first input scheduled by `t`, if any.
  std::optional<Micros> InputBy(Micros t) const;
  std::optional<int> Dispatch(const std::function<void()>& handler);
  // Waits for the work as AwaitWork does, then runs what it posted.
  void Settle();
  std::deque<Scheduled> inputs_;
  ShowClock show_clock_{*this, clock};
  Platform platform_;
  bool display_opened_ = false;
  Micros stop_at_ = 0;
};

}  // namespace lumivel::headless
