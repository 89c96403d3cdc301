#pragma once
// A whole program on the headless backend: drives C: and D: in a temporary
// folder, the program in C:\prog\, pictures wherever a test puts them.

#include <cstdint>
#include <memory>
#include <string>

#include "app/run_program.h"
#include "platform/headless/headless_platform.h"
#include "show/show_window.h"
#include "tests/support/file_fixture.h"
#include "tests/support/picture_writer_fixture.h"

namespace lumivel::test {

// A hash of the whole canvas (FNV-1a over its pixels): two shows presented the
// same frame when their hashes agree.
inline std::uint64_t CanvasHash(const Canvas& canvas) {
  std::uint64_t h = 1469598103934665603u;
  for (int y = 0; y < canvas.HeightPixels(); ++y) {
    const std::uint32_t* row = canvas.Row(y);
    for (int x = 0; x < canvas.WidthPixels(); ++x) h = (h ^ row[x]) * 1099511628211u;
  }
  return h;
}

// A presentation: when, and what the canvas held.
struct PresentedFrame {
  Micros at;
  std::uint64_t pixels;  // CanvasHash
  bool operator==(const PresentedFrame&) const = default;
};

class ShowHarness {
 public:
  explicit ShowHarness(std::string command_line = "/s", int screen_w = 1024, int screen_h = 768,
                       const headless::HostCalls& calls = {}) {
    root.MakeDir("c/prog");
    root.MakeDir("d");
    DriveTable table;
    table.drives['C'] = root.path() + "/c/";
    table.drives['D'] = root.path() + "/d/";
    program = std::make_unique<headless::HeadlessProgram>(std::move(command_line), table, screen_w,
                                                          screen_h, 60, calls);
    program->files.SetProgramFolder("C:\\prog\\");
    form = std::make_unique<ShowWindow>(program->platform());
  }
  // The show's workers end before what they use goes; a test that stalled the
  // files released them first.
  ~ShowHarness() {
    program->FinishWork();
    form->pictures.WaitForDecodeAhead();
  }

  // Writes Lumivel.par as the dialog would.
  void WriteSettings(int interval, const std::string& folder, int transition, int delay) {
    root.Write("c/prog/Lumivel.par", " " + std::to_string(interval) + " \r\n" + folder + "\r\n" +
                                         std::to_string(transition) + "\r\n " +
                                         std::to_string(delay) + " \r\n");
  }
  // A picture file below drive D:.
  void Picture(const std::string& d_path, int w, int h, std::uint32_t rgb) {
    root.Write("d/" + d_path, BmpBytes(w, h, rgb));
  }

  // The whole program, as main runs it; its event loop stops at `until`.
  std::optional<int> Run(Micros until) {
    program->StopAt(until);
    return RunProgram(program->platform(), *form).exit_code;
  }
  Stage& stage() { return form->stage; }

  TempDir root;
  std::unique_ptr<headless::HeadlessProgram> program;
  std::unique_ptr<ShowWindow> form;
};

}  // namespace lumivel::test
