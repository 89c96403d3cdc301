// transition_sheet <picture.jpg>: runs a headless show for each transition
// type and writes the sheet of their middle frames as a JPEG, quality 90.
// scripts/transition_sheet.sh makes docs/transitions.jpg with it.

#include <cstdio>
#include <exception>
#include <vector>

#include "tests/support/picture_writer_fixture.h"
#include "tools/transition_sheet.h"

int main(int argc, char** argv) {
  using namespace lumivel::tools;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <picture.jpg>\n", argc > 0 ? argv[0] : "transition_sheet");
    return 2;
  }
  constexpr int kScreenWidth = 320, kScreenHeight = 240;
  try {
    std::vector<TransitionFrames> types;
    for (const int type : SheetTypes()) {
      types.push_back(CaptureTransition(type, kScreenWidth, kScreenHeight));
      std::printf("exit %3d frames, entry %3d frames: %s\n", types.back().exit_frames,
                  types.back().entry_frames, CellLabel(type).c_str());
    }
    const lumivel::test::RgbImage sheet = LayOutSheet(types);
    const std::string bytes = lumivel::test::JpegBytes(sheet, FullColourJpeg(90));
    lumivel::test::WriteFileBytes(argv[1], bytes);
    std::printf("%s: %d x %d, %zu bytes\n", argv[1], sheet.width, sheet.height, bytes.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "transition_sheet: %s\n", e.what());
    return 1;
  }
  return 0;
}
