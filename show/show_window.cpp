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

std::string ShowWindow::PicturePath(Int16 index) const {
  return settings.picture_folder + picture_names[std::size_t(index - 1)];
}

void ShowWindow::Report(const std::string& text, const std::string& title) {
  platform_.messages.ShowErrorMessage(text, title);
  EndProgram(kExitReportedProblem);
}

void ShowWindow::StartListing(const Settings& from_file) {
  listing_started_ = true;
  settings = from_file;
  // Its parts need the screen's size, guessed before the display opens: a
  // wrong guess costs the entry's decode of what it lacks, not exactness.
  // Without one, the first picture decodes once the listing is taken.
  std::optional<PictureDecoder::FirstParts> first;
  const std::optional<PixelSize> guess = platform_.events.ScreenSizeGuess();
  if (guess && guess->width > 0 && guess->height > 0) first = PartsAhead(true, *guess);
  first_decode_started_ = first.has_value();
  auto promise = std::make_shared<std::promise<Listing>>();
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
  if (listing_.valid() && listing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    TakeListing();

  platform_.random.SeedFromTimeOfDay();
  picture_index = 1;
  current_transition = kNoTransition;

  for (PictureHolder* holder : {&stage.blank_beside, &stage.blank_above_below, &stage.on_screen}) {
    holder->SetLeft(stage.ScreenWidthTwips());
    holder->SetTop(stage.ScreenHeightTwips());
  }
  show_timer.SetInterval(10);
  show_timer.Enable();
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
      const std::size_t room = kMaxImages - listing.names.size();
      const bool none_yet = listing.names.empty();
      for (std::string& name : platform_.files.DirectorySearch(folder + pattern, room))
        listing.names.push_back(std::move(name));
      // The first picture decodes while the rest is listed and the display opens.
      if (first && none_yet && !listing.names.empty())
        pictures.Prefetch(folder + listing.names.front(), *first);
    }
  } catch (...) {
    listing.error = std::current_exception();
  }
  return listing;
}

void ShowWindow::TakeListing() {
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
  if (!std::exchange(first_decode_started_, true))
    pictures.Prefetch(PicturePath(1), PartsAhead(true, ScreenSize()));
}

bool ShowWindow::WorkRunning() const {
  return platform_.events.WorkRunning() || pictures.DecodingAhead();
}

void ShowWindow::OnResize(int width_px, int height_px) {
  stage.canvas.Resize(width_px, stage.canvas.HeightPixels());
  stage.canvas.Resize(width_px, height_px);
}

std::optional<std::string> ShowWindow::FindPictureStillThere(const std::string& folder,
                                                             const std::string& name) const {
  std::vector<std::string> found = platform_.files.DirectorySearch(folder + name, 1);
  if (!found.empty() && found.front() != name) {
    // Found in other capitals. The host's own names do not ignore letter case:
    // the file goes on under the name found, unless its own name still stands.
    found = platform_.files.DirectorySearch(folder + name);
    if (std::find(found.begin(), found.end(), name) != found.end()) return name;
  }
  if (found.empty() || UpperCase(found.front()) != UpperCase(name)) return std::nullopt;
  return found.front();
}

Cycle ShowWindow::Place(const Cycle& pace) const {
  return CentredCycle(pace, stage.ScreenWidthTwips(), stage.ScreenHeightTwips(),
                      stage.incoming.Width(), stage.incoming.Height());
}

void ShowWindow::ChooseTransition() {
  const Int16 setting = settings.transition_setting;
  if (setting > 0 && setting == kRandomTransition) {
    const Float32 r = platform_.random.NextFloat32();
    const Float32 pick = Float32(kTransitionTypeCount) * r + 1.0f;
    const Int32 row = std::clamp<Int32>(FloorToInt32(pick), 1, kTransitionTypeCount) - 1;
    current_transition = kTransitionTypes[row].number;
  } else if (setting > 0) {
    current_transition = setting;
  }
}

void ShowWindow::SlideCycle() {
  if (listing_.valid() || cycle_pending_) return;
  show_timer.SetInterval(settings.display_interval_ms);
  const Cycle pace = PaceFor(settings.animation_delay);

  stage.blank_beside.SetPicture(stage.canvas.BlankPicture());
  stage.blank_above_below.SetPicture(stage.canvas.BlankPicture());
  stage.incoming.SetLeft(stage.ScreenWidthTwips());
  stage.incoming.SetTop(stage.ScreenHeightTwips());

  cycle_pending_ = true;
  const std::string& listed = picture_names[std::size_t(picture_index - 1)];
  platform_.events.RunInBackground([this, pace, folder = settings.picture_folder, listed] {
    std::optional<PicturePtr> picture;
    if (const std::optional<std::string> name = FindPictureStillThere(folder, listed)) {
      try {
        picture = pictures.Load(folder + *name);
      } catch (const RuntimeError&) {
        // Deleted since the look (Windows lists a file deleted while it is
        // read until the read ends): vanished, not failed.
        if (FindPictureStillThere(folder, listed)) throw;
      }
    }
    return [this, pace, picture, listed] { FinishCycle(pace, picture, listed); };
  });
}

void ShowWindow::FinishCycle(const Cycle& pace, const std::optional<PicturePtr>& picture,
                             const std::string& listed) {
  cycle_pending_ = false;
  if (!picture) {
    const std::string& folder = settings.picture_folder;
    Report("L'image " + folder + listed + "\n\r" + "n'existe plus ou a été déplacée.", "Affichage");
  }
  stage.incoming.SetPicture(*picture);

  if (FindTransitionType(current_transition)) {
    // The picture on screen leaves from where it came in, at this cycle's pace.
    const Cycle leaving = PlacedAt(pace, placed.picture_left, placed.picture_top,
                                   stage.ScreenWidthTwips(), stage.ScreenHeightTwips());
    DecodeForExit(stage, leaving, current_transition, *reads_);
    ExitTransition(stage, leaving, current_transition);
  }

  placed = Place(pace);
  show_timer.Disable();
  ChooseTransition();
  if (FindTransitionType(current_transition)) {
    DecodeForEntry(stage, placed, current_transition, pictures, *reads_);
    EntryTransition(stage, placed, current_transition);
  }

  stage.on_screen.SetLeft(stage.ScreenWidthTwips());
  stage.on_screen.SetTop(stage.ScreenHeightTwips());
  stage.on_screen.SetPicture(stage.incoming.Picture());
  stage.DrawPicture(stage.blank_beside,
                    Float32(double(placed.picture_left) + stage.on_screen.Width()),
                    Float32(placed.picture_top));
  stage.pacer.Present(stage.canvas);
  show_timer.Enable();

  picture_index = Add16(picture_index, 1);
  if (picture_index > picture_count) picture_index = 1;
  // The next picture decodes while this one stands still.
  pictures.Prefetch(PicturePath(picture_index), PartsAhead(false, ScreenSize()));
}

}  // namespace lumivel
