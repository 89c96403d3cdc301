// The pause at a change of picture: a whole headless show of 6000 x 4000
// JPEGs with the real decoder, timed in real time from the timer's firing to
// the first frame of the exit transition. With the decode ahead the picture is
// ready when the timer fires; without it (one byte is appended to the file
// between cycles, after the end of the JPEG data, so the picture stays the same
// but the file decoded ahead no longer matches) the cycle decodes it then.
//
//   load_pause [--cycles N] [--screen WxH] [--types 1,7] [--pictures FOLDER]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "app/run_program.h"
#include "bench/system/system_support.h"
#include "platform/decode/picture_decoder.h"
#include "platform/headless/headless_platform.h"
#include "platform/posix/posix_system.h"
#include "show/show_window.h"
#include "tests/support/show_watch_fixture.h"

namespace lumivel::bench {
namespace {

using Steady = std::chrono::steady_clock;

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The times of the first draw and the first frame (a slide's frame end or a
// wipe's first pass) after the show was armed at a firing.
class FirstFrame final : public test::ShowWatch {
 public:
  using ShowWatch::ShowWatch;
  void Arm() {
    armed_draw_ = armed_frame_ = true;
    fired = Steady::now();
  }
  bool FrameSeen() const { return !armed_frame_; }
  Steady::time_point fired, first_draw, first_frame;

 protected:
  void Seen(const test::ShowEvent& event) override {
    using test::ShowEvent;
    if (armed_draw_ && event.kind == ShowEvent::Draw) {
      first_draw = Steady::now();
      armed_draw_ = false;
    }
    if (armed_frame_ && (event.kind == ShowEvent::EndFrame || event.kind == ShowEvent::DelayWait)) {
      first_frame = Steady::now();
      armed_frame_ = false;
    }
  }

 private:
  bool armed_draw_ = false, armed_frame_ = false;
};

struct Figures {
  std::vector<double> to_first_draw, to_first_frame;
  int served_ahead = 0;
  int cycles = 0;
};

// Another file with the same picture: the decode ahead no longer holds.
void Touch(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.put('\0');
  if (!out) throw std::runtime_error("cannot append to " + path);
}

Figures RunShow(const std::string& picture_folder, int w, int h, int type, bool ahead, int cycles,
                double settle_ms) {
  TempFolder prog;
  // A copy of the pictures, as the run without the decode ahead changes them.
  const std::string pictures = prog.path() + "/pictures";
  std::filesystem::copy(picture_folder, pictures);
  WriteSettings(prog.path(), 1000, pictures, type, 10000);
  headless::HeadlessProgram program("/s", DriveTable::Default(), w, h);
  program.files.SetProgramFolder(WindowsFolder(prog.path()));
  ShowWindow form(program.platform());
  FirstFrame watch(form.stage.canvas_output);
  form.stage.output = &watch;

  program.on_timer = [&](Micros) {
    // The display interval in real time: the decode ahead has finished by now.
    std::this_thread::sleep_for(std::chrono::microseconds(long(settle_ms * 1000)));
    if (!ahead) {
      Touch(program.files.ToHostPath(form.settings.picture_folder +
                                     form.picture_names[std::size_t(form.picture_index - 1)]));
    }
    watch.Arm();
  };

  Figures f;
  if (RunProgram(program.platform(), form).exit_code)
    throw std::runtime_error("the show ended at start-up");
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    const auto due = program.timer.Due();
    if (!due) throw std::runtime_error("the timer stopped");
    const int served_before = form.pictures.served_ahead;
    if (program.RunUntil(form, *due)) {
      const std::string why =
          program.messages.shown.empty() ? "" : program.messages.shown.back().text;
      throw std::runtime_error("the show ended: " + why);
    }
    // The first cycle has no exit: it only brings the first picture in.
    if (cycle == 1 || !watch.FrameSeen()) continue;
    f.to_first_draw.push_back(Ms(watch.first_draw - watch.fired));
    f.to_first_frame.push_back(Ms(watch.first_frame - watch.fired));
    f.served_ahead += form.pictures.served_ahead - served_before;
    ++f.cycles;
  }
  form.pictures.WaitForDecodeAhead();  // it uses the program's decoder
  return f;
}

}  // namespace
}  // namespace lumivel::bench

int main(int argc, char** argv) {
  using namespace lumivel::bench;
  const ShowOptions options = ReadShowOptions(
      argc, argv, {.cycles = 12, .screen_w = 1920, .screen_h = 1080, .types = {1, 7}});
  const int cycles = options.cycles, w = options.screen_w, h = options.screen_h;
  const std::string& root = options.pictures;
  try {
    const PictureSet& set = kPictureSets[0];
    for (int i = 0; i < set.count; ++i)
      MakePhoto(PicturePath(root, set, i), set.w, set.h, set.seed + i);
    const std::string folder = PictureFolder(root, set);

    // One decode alone, to know how long the display interval must last in
    // real time for the decode ahead to finish.
    auto decoder = lumivel::MakePictureDecoder(lumivel::posix::Opener());
    std::vector<double> decode_ms;
    decoder->Decode(PicturePath(root, set, 0), "x");  // the first one allocates fresh memory
    for (int i = 0; i < 3; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      decoder->Decode(PicturePath(root, set, i % set.count), "x");
      decode_ms.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    const double decode = Median(decode_ms);
    const double settle = 2 * decode + 100;

    std::printf("load_pause: %dx%d JPEGs (%d in the folder), screen %dx%d, %d cycles per run\n",
                set.w, set.h, set.count, w, h, cycles);
    std::printf("  one decode alone: %.1f ms (median of 3, after one)\n", decode);
    std::printf(
        "  ms from the firing: to the exit's first draw (check + load), to its first frame\n");
    std::printf("  %-6s %-10s %9s %9s %10s %10s  %s\n", "type", "picture", "draw_med", "draw_max",
                "frame_med", "frame_max", "served ahead");
    for (int type : options.types) {
      for (bool ahead : {true, false}) {
        const Figures f = RunShow(folder, w, h, type, ahead, cycles, settle);
        std::printf("  %-6d %-10s %9.2f %9.2f %10.2f %10.2f  %d/%d\n", type,
                    ahead ? "ahead" : "in-cycle", Median(f.to_first_draw), Max(f.to_first_draw),
                    Median(f.to_first_frame), Max(f.to_first_frame), f.served_ahead, f.cycles);
        // One line per figure for run.sh's table.
        std::printf(
            "RESULT load_pause type=%d mode=%s screen=%dx%d first_draw_ms=%.3f first_frame_ms=%.3f "
            "first_frame_max_ms=%.3f served=%d/%d decode_ms=%.1f\n",
            type, ahead ? "ahead" : "in-cycle", w, h, Median(f.to_first_draw),
            Median(f.to_first_frame), Max(f.to_first_frame), f.served_ahead, f.cycles, decode);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load_pause: %s\n", e.what());
    return 1;
  }
  return 0;
}
