/*
 * Turns live runs of the show into one labelled contact sheet of its transitions.
 * CaptureTransition calls RunShow twice for a type: once to learn how many frames the exit and the
 * entry have, then again with the middle frame numbers as targets for SecondCycleWatch, which
 * copies the canvas when it reaches them. LayOutSheet takes those results, one per type in
 * SheetTypes order, and places them through SheetLayout. The transition table ties the steps
 * together, since a type's row there decides its cell, and a type without a row is refused with
 * std::out_of_range.
 */
#include "tools/transition_sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/base/errors.h"
#include "tests/show/show_program_fixture.h"
#include "tests/support/show_watch_fixture.h"
#include "tools/bitmap_font.h"

namespace lumivel::tools {

namespace {

constexpr int kWarmWidth = 240, kWarmHeight = 160;
constexpr int kCoolWidth = 160, kCoolHeight = 200;

// The two pictures as colour functions, 0xFFRRGGBB.
std::uint32_t WarmPixel(int x, int y) {
  // The sun is a disc of radius 34 around (168, 62), so it ends at y = 96; the hills start no
  // higher than y = 112, and the two never overlap.
  const double dx = x - 168.0, dy = y - 62.0;
  if (dx * dx + dy * dy <= 34.0 * 34.0) return test::Rgb(255, 236, 160);
  // The crest swings between y = 112 and y = 132, one wave being about 119 pixels long, so two fit
  // across the picture.
  if (y > 122 + 10 * std::sin(x / 19.0)) return test::Rgb(128, 34, 24);
  // Dividing by the width less one makes t exactly 1 in the last column: the top row runs from
  // (190, 40, 20) to (255, 180, 40), and shade darkens it downwards.
  const double t = x / double(kWarmWidth - 1);
  const double shade = 1.0 - 0.25 * y / double(kWarmHeight - 1);
  return test::Rgb(int((190 + 65 * t) * shade), int((40 + 140 * t) * shade),
                   int((20 + 20 * t) * shade));
}

std::uint32_t CoolPixel(int x, int y) {
  // A triangle pointing up, its apex at (80, 36), its base 112 wide at y = 156.
  const double half = (y - 36) * 56.0 / 120.0;
  // The half width grows from 0 at the apex to 56 at the base; at y = 96 it is 28, which fills x =
  // 52 to 108.
  if (y >= 36 && y <= 156 && std::abs(x - 80.0) <= half) return test::Rgb(180, 235, 255);
  const double t = y / double(kCoolHeight - 1);
  return test::Rgb(int(20 + 20 * t), int(50 + 130 * t), int(150 + 80 * t));
}

test::RgbImage ImageOf(int w, int h, std::uint32_t (*pixel)(int, int)) {
  test::RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = pixel(x, y);
  return image;
}

// A copy is needed because later frames draw over the same canvas. Pixels go row by row into the
// image's row-major store, row y starting at y * width.
test::RgbImage Snapshot(const Canvas& canvas) {
  test::RgbImage image(canvas.WidthPixels(), canvas.HeightPixels());
  for (int y = 0; y < image.height; ++y)
    std::copy_n(canvas.Row(y), image.width, image.pixels.begin() + std::ptrdiff_t(y) * image.width);
  return image;
}

// Counts the frames of the second cycle's exit and entry, and takes the
// screen after frame number exit_target of the one and entry_target of the
// other. The entry begins with the first draw of the incoming picture.
class SecondCycleWatch final : public test::ShowWatch {
 public:
  SecondCycleWatch(Stage& stage, int exit_target, int entry_target)
      : ShowWatch(stage.canvas_output),
        stage_(stage),
        exit_target_(exit_target),
        entry_target_(entry_target) {}

  // Stays false through the first cycle, so its frames are neither counted nor taken; RunShow
  // turns it on when the second begins.
  bool watching = false;
  int exit_frames = 0, entry_frames = 0;
  // Each stays empty when its target is never reached, as with a target of 0.
  test::RgbImage exit_middle, entry_middle;

 protected:
  void Seen(const test::ShowEvent& event) override {
    if (!watching) return;
    // The incoming picture is recognised by its address in the stage. The switch comes before the
    // frame is counted, so the frame that first draws the picture already belongs to the entry.
    // Nothing sets entering_ back, so a watch serves one run only.
    if (event.kind == test::ShowEvent::Draw && event.from == &stage_.incoming) entering_ = true;
    if (event.kind != test::ShowEvent::EndFrame && event.kind != test::ShowEvent::DelayWait) return;
    // The draws of the frame are on the canvas already; presenting changes none of them.
    if (entering_) {
      // Counting up before comparing numbers the frames from 1, so target 3 takes the screen as
      // the third frame ends.
      if (++entry_frames == entry_target_) entry_middle = Snapshot(stage_.canvas);
    } else {
      if (++exit_frames == exit_target_) exit_middle = Snapshot(stage_.canvas);
    }
  }

 private:
  Stage& stage_;
  int exit_target_, entry_target_;
  bool entering_ = false;
};

struct ShowRun {
  int exit_frames = 0, entry_frames = 0;
  test::RgbImage exit_middle, entry_middle;
};

// The whole program on the headless backend, from the settings file on, until
// its second cycle ends; a key then ends the show.
ShowRun RunShow(int type, int screen_w, int screen_h, int exit_target, int entry_target) {
  test::ShowHarness show("/s", screen_w, screen_h);
  show.WriteSettings(1000, "D:\\", type, 10000);
  show.root.Write("d/warm.jpg", test::JpegBytes(WarmPicture(), FullColourJpeg(95)));
  show.root.Write("d/cool.bmp", test::BmpBytes(CoolPicture()));
  SecondCycleWatch watch(show.stage(), exit_target, entry_target);
  // The watch must be in place before Run, or it would see no events.
  show.stage().output = &watch;
  int cycles = 0;
  // Only the second timer call turns watching on; a third would turn it off again and fail the
  // check on cycles below.
  show.program->on_timer = [&](Micros) { watch.watching = ++cycles == 2; };
  show.program->after_timer = [&](Micros now) {
    if (cycles == 2) show.program->Schedule(headless::Input::KeyUp, now);
  };
  // The time given is 600 seconds in microseconds. An empty result compares unequal to
  // kExitNormal, so it is reported as a failure too.
  const std::optional<int> exit_code = show.Run(Micros(600) * 1'000'000);
  // A message from the show is reported before the exit code is checked, so that the error carries
  // the show's own words.
  const std::string what = "type " + std::to_string(type) + ": ";
  for (const headless::RecordedMessage& message : show.program->messages.shown)
    throw std::runtime_error(what + "the show said \"" + message.text + "\"");
  if (exit_code != kExitNormal || cycles != 2)
    throw std::runtime_error(what + "the show did not end after its second cycle");
  // The show lists the JPEG pictures first: the warm one is on screen when
  // the second cycle begins.
  const std::vector<std::string> order = {"warm.jpg", "cool.bmp"};
  if (show.form->picture_names != order)
    throw std::runtime_error(what + "the show did not find its two pictures in order");
  // The images are members of a local object, which are copied unless moved explicitly.
  return {watch.exit_frames, watch.entry_frames, std::move(watch.exit_middle),
          std::move(watch.entry_middle)};
}

constexpr int kMargin = 16;
constexpr int kColumnGap = 24;
constexpr int kRowGap = 16;
constexpr int kFrameGap = 8;
constexpr int kLabelScale = 2;
// Room for 16 pixels of glyph plus 6 of space: Label leaves 2 of them above the text and 4 below.
constexpr int kLabelBand = 8 * kLabelScale + 6;
constexpr int kCaptionScale = 2;
constexpr int kCaptionBand = 8 * kCaptionScale + 6;
constexpr int kColumns = 2;
// Rounds up, so that an odd number of types still gets a row for its last cell.
constexpr int kRows = (kTransitionTypeCount + kColumns - 1) / kColumns;

constexpr std::uint32_t kSheetColour = test::Rgb(44, 44, 52);
constexpr std::uint32_t kLabelColour = test::Rgb(240, 240, 240);
constexpr std::uint32_t kCaptionColour = test::Rgb(176, 176, 186);

// The cell of a type: its row in the table.
int CellIndex(int type) {
  const TransitionType* row = FindTransitionType(Int16(type));
  if (!row) throw std::out_of_range("no transition type " + std::to_string(type));
  return int(row - kTransitionTypes);
}

// Called for the exception alone, the index being dropped.
void CheckType(int type) { CellIndex(type); }

}  // namespace

std::vector<int> SheetTypes() {
  std::vector<int> types;
  for (const TransitionType& row : kTransitionTypes) types.push_back(row.number);
  return types;
}

test::RgbImage WarmPicture() { return ImageOf(kWarmWidth, kWarmHeight, WarmPixel); }
test::RgbImage CoolPicture() { return ImageOf(kCoolWidth, kCoolHeight, CoolPixel); }

TransitionFrames CaptureTransition(int type, int screen_w_px, int screen_h_px) {
  // Refuses an unknown type before any show is run.
  CheckType(type);
  // A first run counts the frames, a second takes the middle ones: the
  // virtual clock makes both the same show.
  const ShowRun counted = RunShow(type, screen_w_px, screen_h_px, 0, 0);
  const std::string what = "type " + std::to_string(type) + ": ";
  if (counted.exit_frames < 1 || counted.entry_frames < 1)
    throw std::runtime_error(what + "the exit or the entry showed no frame");
  // Rounds up to a number counted from 1: 1 frame gives 1, 9 give 5, 10 give 5.
  const int exit_middle = (counted.exit_frames + 1) / 2;
  const int entry_middle = (counted.entry_frames + 1) / 2;
  ShowRun taken = RunShow(type, screen_w_px, screen_h_px, exit_middle, entry_middle);
  // The targets come from the first run's counts, so they mark the middle only if the second run
  // has the same ones.
  if (taken.exit_frames != counted.exit_frames || taken.entry_frames != counted.entry_frames)
    throw std::runtime_error(what + "two runs of the same show had different frames");
  return {type, taken.exit_frames, taken.entry_frames, std::move(taken.exit_middle),
          std::move(taken.entry_middle)};
}

std::string CellLabel(int type) {
  CheckType(type);
  return std::to_string(type) + " " + std::string(TransitionListEntry(Int16(type)));
}

SheetLayout::SheetLayout(int frame_w_px, int frame_h_px)
    : frame_w_(frame_w_px), frame_h_(frame_h_px) {}

int SheetLayout::Width() const {
  return 2 * kMargin + kColumns * (2 * frame_w_ + kFrameGap) + (kColumns - 1) * kColumnGap;
}

int SheetLayout::Height() const {
  return 2 * kMargin + kRows * (kLabelBand + frame_h_ + kCaptionBand) + (kRows - 1) * kRowGap;
}

// Cells fill row by row. With frames of 320 x 240, index 3 is column 1, row 1: x = 16 + 672 = 688
// and y = 16 + 300 = 316.
Point SheetLayout::Cell(int type) const {
  const int index = CellIndex(type);
  return {kMargin + index % kColumns * (2 * frame_w_ + kFrameGap + kColumnGap),
          kMargin + index / kColumns * (kLabelBand + frame_h_ + kCaptionBand + kRowGap)};
}

Point SheetLayout::Label(int type) const {
  const Point cell = Cell(type);
  return {cell.x, cell.y + 2};
}

Point SheetLayout::ExitFrame(int type) const {
  const Point cell = Cell(type);
  return {cell.x, cell.y + kLabelBand};
}

Point SheetLayout::EntryFrame(int type) const {
  const Point exit = ExitFrame(type);
  return {exit.x + frame_w_ + kFrameGap, exit.y};
}

test::RgbImage LayOutSheet(const std::vector<TransitionFrames>& types) {
  const std::vector<int> wanted = SheetTypes();
  // Comes before front(), which must not be called on an empty vector.
  if (types.size() != wanted.size())
    throw std::invalid_argument("the sheet needs one entry per transition type");
  // The first exit frame sets the size that the loop holds every other frame to.
  const int frame_w = types.front().exit_middle.width;
  const int frame_h = types.front().exit_middle.height;
  const SheetLayout layout(frame_w, frame_h);
  test::RgbImage sheet(layout.Width(), layout.Height(), kSheetColour);
  for (std::size_t i = 0; i < types.size(); ++i) {
    const TransitionFrames& frames = types[i];
    const int type = frames.type;
    // Comparing place by place also rules out a type given twice, which would leave another's cell
    // blank.
    if (type != wanted[i]) throw std::invalid_argument("the sheet's types must be in order");
    for (const test::RgbImage* frame : {&frames.exit_middle, &frames.entry_middle}) {
      if (frame->width != frame_w || frame->height != frame_h)
        throw std::invalid_argument("the sheet's frames must all be of one size");
    }
    const Point label = layout.Label(type), exit = layout.ExitFrame(type);
    const Point entry = layout.EntryFrame(type);
    DrawText(sheet, label.x, label.y, CellLabel(type), kLabelScale, kLabelColour);
    sheet.Paste(frames.exit_middle, exit.x, exit.y);
    sheet.Paste(frames.entry_middle, entry.x, entry.y);
    // The caption's 16 pixels start 4 below the frame, which leaves 2 of the 22 in kCaptionBand
    // under them.
    const int caption_y = exit.y + frame_h + 4;
    DrawText(sheet, exit.x, caption_y, "sortie", kCaptionScale, kCaptionColour);
    DrawText(sheet, entry.x, caption_y, "entrée", kCaptionScale, kCaptionColour);
  }
  return sheet;
}

}  // namespace lumivel::tools
