#pragma once
// The picture of what each transition type looks like: a real show of two
// made-up pictures on the headless backend, run once per type, and the screen
// taken at the middle of the exit of the old picture and of the entry of the
// new one, laid out in one sheet with a label per type.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/picture_writer_fixture.h"
#include "tests/support/rgb_image_fixture.h"
#include "transitions/transition_table.h"

namespace lumivel::tools {

// The types the sheet shows, a cell each, in the table's order.
std::vector<int> SheetTypes();

// The tools' JPEG files: colour at full resolution, so that one-pixel stripes
// and the labels keep their edges.
inline test::JpegOptions FullColourJpeg(int quality) {
  return {.quality = quality, .luma_h = 1, .luma_v = 1};
}

// The picture that leaves: a warm gradient with a sun and a line of hills,
// 240 x 160. Every pixel has far more red than blue.
test::RgbImage WarmPicture();
// The picture that arrives: a cool gradient with a pale triangle, 160 x 200.
// Every pixel has far more blue than red.
test::RgbImage CoolPicture();

struct TransitionFrames {
  int type = 0;
  // The exit's and the entry's frames, one per pacing step (a slide's end of
  // frame, a wipe's DelayWait), and the screen after the middle one of each.
  int exit_frames = 0;
  int entry_frames = 0;
  test::RgbImage exit_middle;
  test::RgbImage entry_middle;
};

// Runs the show with this transition type on a headless screen of the given
// size, the warm picture first, and watches its second cycle: the warm picture
// leaves, the cool one arrives. Throws std::runtime_error when the show does
// not run as it should.
TransitionFrames CaptureTransition(int type, int screen_w_px, int screen_h_px);

// The label of a type's cell: its number and its name in the settings dialog.
std::string CellLabel(int type);

struct Point {
  int x = 0;
  int y = 0;
};

// Where the sheet puts each type's cell: two columns (types 1 and 2 side by
// side, then 3 and 4, ...), in each cell the label, the exit's frame on the
// left and the entry's on the right, and "sortie" and "entrée" under them.
class SheetLayout {
 public:
  SheetLayout(int frame_w_px, int frame_h_px);

  int Width() const;
  int Height() const;
  Point Label(int type) const;
  Point ExitFrame(int type) const;
  Point EntryFrame(int type) const;

 private:
  Point Cell(int type) const;
  int frame_w_, frame_h_;
};

// One entry per type of SheetTypes, in order, all frames of one size.
test::RgbImage LayOutSheet(const std::vector<TransitionFrames>& types);

}  // namespace lumivel::tools
