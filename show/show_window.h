#pragma once
// The show window ShowWindow: the show's start, the slide cycle of each timer firing, and
// the input that ends the show.

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/display/window.h"
#include "platform/pictures/picture_prefetch.h"
#include "platform/platform.h"
#include "platform/time/timer.h"
#include "settings/settings.h"
#include "show/monitor_show.h"
#include "stage/cycle.h"
#include "stage/stage.h"
#include "transitions/reads.h"

namespace lumivel {

// picture_count is 16-bit: a folder with more pictures shows the first ones.
inline constexpr int kMaxImages = 32766;

class ShowWindow final : public WindowHandlers {
 public:
  explicit ShowWindow(Platform& platform);

  // Lists the picture folder and starts decoding the first picture, on a
  // worker, for the event loop's guess of the screen: start-up calls it
  // before it opens the display.
  void StartListing(const Settings& from_file);
  // The show's start from the settings that start-up read: the pictures, the
  // holders and the timer. Runs through RunHandler. A listing that comes back
  // at once tells a folder without pictures before the window shows, as it
  // always did; a later one tells it over the window, when it comes.
  void Load(const Settings& from_file);
  void OnResize(int width_px, int height_px) override;
  void OnKeyUp() override { DisableAndClose(); }
  void OnMouseUp() override { DisableAndClose(); }
  void OnCanvasClick() override { DisableAndClose(); }
  void OnCanvasKeyUp() override { DisableAndClose(); }
  // A click on a picture holder ends the show and leaves the timer as it is.
  void OnHolderClick() { Close(); }
  void OnShowTimer() override { SlideCycle(); }
  Canvas& ShowCanvas() override { return stage.canvas; }

  // The check that the picture is still there and its load run on a worker,
  // the rest of the cycle on the input thread once they are done. A firing
  // that comes meanwhile, or while the listing is out, is dropped.
  void SlideCycle();
  // The listing, a cycle's load or the decode ahead still runs: the program may
  // end, but not take away the files and the decoder that they use.
  bool WorkRunning() const;
  // Waits until every monitor's decode ahead has finished.
  void WaitForDecodesAhead() const;

  Settings settings;
  // The pictures the listing found: picture_names[0] is picture 1.
  std::vector<std::string> picture_names;
  Int16 picture_count = 0;
  Int16 picture_index = 0;       // the picture the next cycle shows, from 1
  Int16 current_transition = 0;  // the type of the last entry, and so of the next exit
  // The cycle that placed the last picture: the one on screen once its entry
  // has run, whose place its exit leaves from.
  Cycle placed;
  Stage stage;
  ShowTimer show_timer;
  PicturePrefetcher pictures;
  // The shows of the monitors beside the primary one, in the platform's order.
  std::vector<std::unique_ptr<MonitorShow>> other_monitors;

 private:
  // Where the listing is: on a worker, then taken by the input thread.
  struct Listing {
    std::vector<std::string> names;
    std::exception_ptr error;
  };
  // On the worker: the folder's pictures, the first one decoded ahead at once.
  Listing ListImages(const std::string& folder,
                     const std::optional<PictureDecoder::FirstParts>& first);
  void TakeListing();
  // On the worker: the name to load the picture by; nothing where it is gone.
  std::optional<std::string> FindPictureStillThere(const std::string& folder,
                                                   const std::string& name) const;
  // On the worker: each monitor's picture of the cycle, from its own decode
  // ahead; a monitor that shows the same file as one before it shares its
  // picture. Nothing for a picture that is gone.
  std::vector<std::optional<PicturePtr>> LoadPictures(const std::string& folder,
                                                      const std::vector<std::string>& listed);
  // The rest of the cycle, once the pictures are loaded; the message and the
  // end where one was gone.
  void FinishCycle(const Cycle& pace, const std::vector<std::optional<PicturePtr>>& loaded,
                   const std::vector<std::string>& listed);
  // The primary monitor's change of picture, as with one monitor.
  void ChangePrimary(const Cycle& pace, const PicturePtr& picture);
  // The other monitors' changes, in step with the primary's.
  void ChangeAll(const Cycle& pace, const std::vector<std::optional<PicturePtr>>& loaded);
  // The next picture of every monitor from `first_monitor` on decodes while
  // this one stands still; a file that a monitor before it decodes already is
  // not decoded twice.
  void PrefetchFrom(std::size_t first_monitor, bool first_pictures);
  // The other monitors' shows, from the platform's monitors.
  void AddOtherMonitors();
  // Once the listing is taken and the show loaded: monitor k of m starts at
  // picture floor(k * n / m) of the n pictures (from 0), its first decoding;
  // the show's own monitors, or the one of a copy per monitor.
  void StartOtherMonitors();
  PicturePrefetcher& PicturesOf(std::size_t monitor);
  Int16 IndexOf(std::size_t monitor) const;
  std::string PicturePath(Int16 index) const;
  // What the decode ahead decodes first of a picture larger than a screen of `screen`.
  PictureDecoder::FirstParts PartsAhead(bool first_picture, PixelSize screen) const;
  PixelSize ScreenSize() const;
  [[noreturn]] void Report(const std::string& text, const std::string& title);
  [[noreturn]] void Close() { EndProgram(kExitNormal); }
  [[noreturn]] void DisableAndClose() {
    show_timer.Disable();
    Close();
  }

  Platform& platform_;
  // What the transitions read, asked by the decode ahead on its worker too.
  std::shared_ptr<ReadsCache> reads_ = std::make_shared<ReadsCache>();
  bool listing_started_ = false;
  std::future<Listing> listing_;  // valid until taken
  bool first_decode_started_ = false;
  bool cycle_pending_ = false;
  bool loaded_ = false;
  bool others_started_ = false;
  StopFlag stop_others_;
};

// The per-cycle step of a slide: (22000 - animation_delay) / 1000 x 2, nearest,
// formed in 16 bits and single precision.
Int16 StepPixelsFor(Int16 animation_delay);

// The pace of every cycle of a show at this animation delay: one pixel in
// twips, the step of a slide (StepPixelsFor, at least 1), the wait of a
// wipe's pass. The place is each picture's own.
Cycle PaceFor(Int16 animation_delay);

// Where the slide cycle puts a picture of `size` twips on a screen of `screen`
// twips: centred, nearest, and not before the screen's edge.
Int32 CentredOrigin(double screen, double size);

// The cycle of a picture of picture_w x picture_h twips on a screen of
// screen_w x screen_h twips, at `pace`: centred, with the slope of its place.
Cycle CentredCycle(const Cycle& pace, Float32 screen_w, Float32 screen_h, Float32 picture_w,
                   Float32 picture_h);

}  // namespace lumivel
