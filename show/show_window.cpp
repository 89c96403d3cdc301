/*
 * Runs the show from the listing of the folder to the change of picture on all monitors. Slow work
 * goes to RunInBackground, whose jobs return a closure that brings the result into the window's
 * state: TakeListing for the names, FinishCycle for the loaded pictures. A timer firing starts
 * SlideCycle, which loads one picture per monitor; FinishCycle then changes them, moves the
 * indexes on and prefetches the next ones. StartListing may come before Load, which otherwise
 * calls it. Monitor 0 is the primary one throughout, and monitor k is other_monitors[k - 1].
 */
#include "show/show_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "platform/base/errors.h"
#include "show/picture_parts.h"
#include "transitions/transition_table.h"

namespace lumivel {

namespace {

// How long start-up waits for the listing before the window shows: the time a
// local folder or a sound share takes, not that of a stalled one.
constexpr int kQuickListingMs = 250;

}  // namespace

// A delay of 20000 leaves 2000, then 2.0, then a step of 4; a delay of 21500 leaves 500, then 0.5,
// then a step of 1.
Int16 StepPixelsFor(Int16 animation_delay) {
  const Int16 span = Sub16(22000, animation_delay);
  Float32 step = Float32(span);
  step = step / 1000.0f;
  step = step * 2.0f;
  return ToInt16(step);
}

Cycle PaceFor(Int16 animation_delay) {
  Cycle pace;
  pace.twips_per_pixel_x = ToInt32(Screen::TwipsPerPixelX());
  pace.twips_per_pixel_y = ToInt32(Screen::TwipsPerPixelY());
  // A delay of 21750 or more would give no movement at all: the slowest slide instead.
  pace.step_pixels = std::max<Int16>(StepPixelsFor(animation_delay), 1);
  pace.animation_delay = animation_delay;
  return pace;
}

// A picture larger than the screen would get a negative origin; it starts at 0 instead and runs
// over the far edge. A size of 9600 on a screen of 28800 gives 9600.
Int32 CentredOrigin(double screen, double size) {
  return std::max<Int32>(ToInt32((screen - size) / 2), 0);
}

Cycle CentredCycle(const Cycle& pace, Float32 screen_w, Float32 screen_h, Float32 picture_w,
                   Float32 picture_h) {
  const Int32 top = CentredOrigin(screen_h, picture_h);
  const Int32 left = CentredOrigin(screen_w, picture_w);
  return PlacedAt(pace, left, top, screen_w, screen_h);
}

ShowWindow::ShowWindow(Platform& platform)
    : stage(platform.screen, platform.clock),
      show_timer(platform.timer),
      pictures(platform.files, platform.decoder),
      platform_(platform) {}

// Indexes count from 1, so picture 1 is picture_names[0] and an index of 0 must not come here. The
// folder must end with its separator, as the name is appended directly.
std::string ShowWindow::PicturePath(Int16 index) const {
  return settings.picture_folder + picture_names[std::size_t(index - 1)];
}

// Callers rely on this not returning: FinishCycle dereferences the loaded pictures right after its
// checks.
void ShowWindow::Report(const std::string& text, const std::string& title) {
  platform_.messages.ShowErrorMessage(text, title);
  EndProgram(kExitReportedProblem);
}

void ShowWindow::StartListing(const Settings& from_file) {
  listing_started_ = true;
  // Set before PartsAhead below, which reads the transition setting and the delay from it.
  settings = from_file;
  // Its parts need the screen's size, guessed before the display opens: a
  // wrong guess costs the entry's decode of what it lacks, not exactness.
  // Without one, the first picture decodes once the listing is taken.
  std::optional<PictureDecoder::FirstParts> first;
  const std::optional<PixelSize> guess = platform_.events.ScreenSizeGuess();
  if (guess && guess->width > 0 && guess->height > 0) first = PartsAhead(true, *guess);
  // Tells TakeListing whether the listing job starts the first decode or whether that is left to
  // it.
  first_decode_started_ = first.has_value();
  auto promise = std::make_shared<std::promise<Listing>>();
  // From here until TakeListing takes the result, listing_ is valid, and SlideCycle reads that as
  // a listing still under way.
  listing_ = promise->get_future();
  platform_.events.RunInBackground([this, promise, folder = from_file.picture_folder, first] {
    promise->set_value(ListImages(folder, first));
    return [this] { TakeListing(); };
  });
}

void ShowWindow::Load(const Settings& from_file) {
  if (!listing_started_) StartListing(from_file);
  settings = from_file;
  platform_.events.AwaitWork(kQuickListingMs);
  // The zero wait only asks whether the names are there. If they are not, the job's closure takes
  // them later; if the closure already ran, listing_ is no longer valid.
  if (listing_.valid() && listing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    TakeListing();

  platform_.random.SeedFromTimeOfDay();
  picture_index = 1;
  current_transition = kNoTransition;

  for (PictureHolder* holder : {&stage.blank_beside, &stage.blank_above_below, &stage.on_screen}) {
    holder->SetLeft(stage.ScreenWidthTwips());
    holder->SetTop(stage.ScreenHeightTwips());
  }
  AddOtherMonitors();
  // Set only once the index is reset and the other monitors exist. A TakeListing that ran earlier
  // found it false and left StartOtherMonitors undone, so the call below makes up for it.
  loaded_ = true;
  StartOtherMonitors();
  // A short first interval brings the first picture at once; SlideCycle then sets the interval
  // from the settings.
  show_timer.SetInterval(10);
  show_timer.Enable();
}

void ShowWindow::AddOtherMonitors() {
  for (const MonitorOutput& output : platform_.other_monitors) {
    // The monitors share one stop flag, so a single Raise ends all their changes.
    other_monitors.push_back(
        std::make_unique<MonitorShow>(output, stop_others_, platform_.files, platform_.decoder));
  }
}

void ShowWindow::StartOtherMonitors() {
  // Needs both the names and the monitors. Load and TakeListing each call it, and whichever comes
  // last gets past this line, once.
  if (others_started_ || !loaded_ || picture_count < 1) return;
  others_started_ = true;
  const MonitorShare& share = platform_.share;
  const std::int64_t m = share.count > 0 ? share.count : std::int64_t(other_monitors.size()) + 1;
  const std::int64_t base = share.count > 0 ? share.index : 0;
  for (std::size_t k = 0; k <= other_monitors.size(); ++k) {
    // Spreads the starting points evenly over the folder. Ten pictures on three monitors start at
    // 1, 4 and 7; a copy of the program with share index 1 of 3 starts at 4. The 64-bit product
    // keeps the multiplication from overflowing Int16.
    const Int16 first = Int16((base + std::int64_t(k)) * picture_count / m + 1);
    if (k == 0 && first != picture_index) {
      // A copy on another monitor than the primary: what was decoded ahead was picture 1.
      picture_index = first;
      pictures.Prefetch(PicturePath(picture_index), PartsAhead(true, ScreenSize()));
    } else if (k > 0) {
      other_monitors[k - 1]->picture_index = first;
    }
  }
  // Starts at 1 because the primary's first picture is already being decoded ahead.
  PrefetchFrom(1, true);
}

PicturePrefetcher& ShowWindow::PicturesOf(std::size_t monitor) {
  return monitor == 0 ? pictures : other_monitors[monitor - 1]->pictures;
}

Int16 ShowWindow::IndexOf(std::size_t monitor) const {
  return monitor == 0 ? picture_index : other_monitors[monitor - 1]->picture_index;
}

void ShowWindow::WaitForDecodesAhead() const {
  pictures.WaitForDecodeAhead();
  for (const std::unique_ptr<MonitorShow>& monitor : other_monitors)
    monitor->pictures.WaitForDecodeAhead();
}

PixelSize ShowWindow::ScreenSize() const {
  return {stage.screen.WidthPixels(), stage.screen.HeightPixels()};
}

PictureDecoder::FirstParts ShowWindow::PartsAhead(bool first_picture, PixelSize screen) const {
  const ShowGeometry geometry{screen.width, screen.height, settings.animation_delay};
  return PartsDecodedAhead(settings.transition_setting, geometry, first_picture, reads_);
}

ShowWindow::Listing ShowWindow::ListImages(const std::string& folder,
                                           const std::optional<PictureDecoder::FirstParts>& first) {
  Listing listing;
  try {
    for (const char* pattern : {"*.jpg", "*.bmp"}) {
      // The limit covers both patterns together: what the .jpg files take is no longer there for
      // the .bmp ones.
      const std::size_t room = kMaxImages - listing.names.size();
      const bool none_yet = listing.names.empty();
      for (std::string& name : platform_.files.DirectorySearch(folder + pattern, room))
        listing.names.push_back(std::move(name));
      // The first picture decodes while the rest is listed and the display opens.
      if (first && none_yet && !listing.names.empty())
        pictures.Prefetch(folder + listing.names.front(), *first);
    }
  } catch (...) {
    // Kept in the result instead of thrown, so that the promise is still fulfilled; TakeListing
    // rethrows it.
    listing.error = std::current_exception();
  }
  return listing;
}

void ShowWindow::TakeListing() {
  // Both Load and the job's closure may call this. The get() below empties the future, so the
  // second call ends here.
  if (!listing_.valid()) return;
  Listing listing = listing_.get();
  if (listing.error) std::rethrow_exception(listing.error);
  for (std::string& name : listing.names) {
    picture_count = Add16(picture_count, 1);
    picture_names.push_back(std::move(name));
  }
  if (picture_count < 1) {
    Report("Le répertoire " + settings.picture_folder + " ne contient pas d'images", "Lumivel");
  }
  // The exchange marks the decode as started and begins it only if the listing job did not.
  if (!std::exchange(first_decode_started_, true))
    pictures.Prefetch(PicturePath(1), PartsAhead(true, ScreenSize()));
  StartOtherMonitors();
}

bool ShowWindow::WorkRunning() const {
  return platform_.events.WorkRunning() || pictures.DecodingAhead() ||
         std::any_of(other_monitors.begin(), other_monitors.end(),
                     [](const std::unique_ptr<MonitorShow>& monitor) {
                       return monitor->pictures.DecodingAhead();
                     });
}

void ShowWindow::OnResize(int width_px, int height_px) {
  stage.canvas.Resize(width_px, stage.canvas.HeightPixels());
  stage.canvas.Resize(width_px, height_px);
}

std::optional<std::string> ShowWindow::FindPictureStillThere(const std::string& folder,
                                                             const std::string& name) const {
  // One match is enough in the usual case, where the name comes back exactly as listed.
  std::vector<std::string> found = platform_.files.DirectorySearch(folder + name, 1);
  if (!found.empty() && found.front() != name) {
    // Found in other capitals. The host's own names do not ignore letter case:
    // the file goes on under the name found, unless its own name still stands.
    found = platform_.files.DirectorySearch(folder + name);
    if (std::find(found.begin(), found.end(), name) != found.end()) return name;
  }
  // The name serves as a search pattern, so a match counts only if it differs by letter case at
  // most. With "a.jpg" listed and only "A.JPG" found, the show goes on with "A.JPG".
  if (found.empty() || UpperCase(found.front()) != UpperCase(name)) return std::nullopt;
  return found.front();
}

void ShowWindow::SlideCycle() {
  // A firing before the names are taken, or while the last cycle's pictures still load, is
  // dropped; a later firing tries again.
  if (listing_.valid() || cycle_pending_) return;
  show_timer.SetInterval(settings.display_interval_ms);
  const Cycle pace = PaceFor(settings.animation_delay);

  std::vector<std::string> listed;
  for (std::size_t monitor = 0; monitor <= other_monitors.size(); ++monitor) {
    Stage& on = monitor == 0 ? stage : other_monitors[monitor - 1]->stage;
    on.blank_beside.SetPicture(on.canvas.BlankPicture());
    on.blank_above_below.SetPicture(on.canvas.BlankPicture());
    on.incoming.SetLeft(on.ScreenWidthTwips());
    on.incoming.SetTop(on.ScreenHeightTwips());
    // The names are copied here so that the background job need not read picture_names or the
    // indexes.
    listed.push_back(picture_names[std::size_t(IndexOf(monitor) - 1)]);
  }

  cycle_pending_ = true;
  platform_.events.RunInBackground([this, pace, folder = settings.picture_folder, listed] {
    std::vector<std::optional<PicturePtr>> loaded = LoadPictures(folder, listed);
    return [this, pace, loaded, listed] { FinishCycle(pace, loaded, listed); };
  });
}

std::vector<std::optional<PicturePtr>> ShowWindow::LoadPictures(
    const std::string& folder, const std::vector<std::string>& listed) {
  std::vector<std::optional<PicturePtr>> loaded(listed.size());
  for (std::size_t monitor = 0; monitor < listed.size(); ++monitor) {
    // With fewer pictures than monitors, several may show the same one. For a, b, a the third
    // monitor takes the first one's picture without a second load. That entry is filled, since an
    // empty one would have ended the loop.
    const auto same = std::find(listed.begin(), listed.begin() + long(monitor), listed[monitor]);
    if (same != listed.begin() + long(monitor)) {
      loaded[monitor] = loaded[std::size_t(same - listed.begin())];
      continue;
    }
    if (const std::optional<std::string> name = FindPictureStillThere(folder, listed[monitor])) {
      try {
        loaded[monitor] = PicturesOf(monitor).Load(folder + *name);
      } catch (const RuntimeError&) {
        // Deleted since the look (Windows lists a file deleted while it is
        // read until the read ends): vanished, not failed.
        if (FindPictureStillThere(folder, listed[monitor])) throw;
      }
    }
    // The first one gone ends the show: the others need not load.
    if (!loaded[monitor]) break;
  }
  return loaded;
}

void ShowWindow::FinishCycle(const Cycle& pace,
                             const std::vector<std::optional<PicturePtr>>& loaded,
                             const std::vector<std::string>& listed) {
  cycle_pending_ = false;
  // The first empty entry is the picture that is gone. Those after it may be empty only because
  // LoadPictures stopped there, so the order of this loop decides which name is told.
  for (std::size_t monitor = 0; monitor < loaded.size(); ++monitor) {
    if (loaded[monitor]) continue;
    const std::string& folder = settings.picture_folder;
    Report("L'image " + folder + listed[monitor] + "\n\r" + "n'existe plus ou a été déplacée.",
           "Affichage");
  }
  if (other_monitors.empty()) {
    ChangePrimary(pace, *loaded[0]);
  } else {
    ChangeAll(pace, loaded);
  }
  for (std::size_t monitor = 0; monitor < loaded.size(); ++monitor) {
    Int16& index = monitor == 0 ? picture_index : other_monitors[monitor - 1]->picture_index;
    // Every monitor moves on by one and wraps on its own: with five pictures, 5 becomes 6 and then
    // 1.
    index = Add16(index, 1);
    if (index > picture_count) index = 1;
  }
  PrefetchFrom(0, false);
}

void ShowWindow::ChangePrimary(const Cycle& pace, const PicturePtr& picture) {
  stage.incoming.SetPicture(picture);
  // Same order as MonitorShow::ChangePicture: the exit uses the old placement and type, which are
  // replaced after it.
  RunExit(stage, placed, pace, current_transition, *reads_);
  placed = PlaceOn(stage, pace);
  // Stays off through the entry and comes back on only once the still picture is shown, so no
  // firing falls into the transition.
  show_timer.Disable();
  current_transition =
      NextTransition(settings.transition_setting, current_transition, platform_.random);
  RunEntry(stage, placed, current_transition, pictures, *reads_);
  ShowStill(stage, placed);
  show_timer.Enable();
}

void ShowWindow::ChangeAll(const Cycle& pace,
                           const std::vector<std::optional<PicturePtr>>& loaded) {
  // Must come before the first Start: a flag still raised from an abandoned cycle would stop the
  // new changes.
  stop_others_.Lower();
  ChangesInStep changes;
  try {
    for (std::size_t k = 0; k < other_monitors.size(); ++k) {
      MonitorShow& monitor = *other_monitors[k];
      const PicturePtr& picture = *loaded[k + 1];
      // `monitor` and `picture` are captured by reference. That holds because Finish, Abandon and
      // the destructor of `changes` all join the threads before this function is left.
      changes.Start([this, &monitor, &picture, pace] {
        monitor.ChangePicture(pace, picture, settings.transition_setting, *reads_);
      });
    }
    ChangePrimary(pace, *loaded[0]);
  } catch (...) {
    changes.Abandon(stop_others_);
    throw;
  }
  try {
    // Finish calls this only after joining the threads, so finished_at can be read without a lock.
    changes.Finish(platform_.clock, [this] {
      Micros latest = 0;
      for (const std::unique_ptr<MonitorShow>& monitor : other_monitors)
        latest = std::max(latest, monitor->finished_at);
      return latest;
    });
  } catch (...) {
    // Finish can also throw from its sleeps while changes still run; they are stopped and joined
    // before the exception goes on.
    changes.Abandon(stop_others_);
    throw;
  }
}

void ShowWindow::PrefetchFrom(std::size_t first_monitor, bool first_pictures) {
  for (std::size_t monitor = first_monitor; monitor <= other_monitors.size(); ++monitor) {
    bool decoding_already = false;
    for (std::size_t before = 0; before < monitor; ++before)
      decoding_already = decoding_already || IndexOf(before) == IndexOf(monitor);
    // An earlier monitor with the same index already decodes this picture, and LoadPictures will
    // take it from that monitor, the first in the list.
    if (decoding_already) continue;
    const Stage& on = monitor == 0 ? stage : other_monitors[monitor - 1]->stage;
    const PixelSize screen{on.screen.WidthPixels(), on.screen.HeightPixels()};
    PicturesOf(monitor).Prefetch(PicturePath(IndexOf(monitor)), PartsAhead(first_pictures, screen));
  }
}

}  // namespace lumivel
