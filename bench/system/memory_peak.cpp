// Memory of a long show: 6000 x 4000 pictures on a 3840 x 2160 screen, a
// headless show on the virtual clock (the waits take no real time), the real
// decoder. Prints the resident memory after 10, 100 and 1000 cycles and its
// peak, against the budget of the canvas, two pictures and 40 MiB.
//
//   memory_peak [--cycles N] [--screen WxH] [--types 7,8,9,10,11,12] [--pictures FOLDER]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "bench/system/system_support.h"
#include "platform/headless/headless_platform.h"
#include "show/show_window.h"

namespace lumivel::bench {
namespace {

double Mb(long kb) { return double(kb) / 1024.0; }

}  // namespace
}  // namespace lumivel::bench

int main(int argc, char** argv) {
  using namespace lumivel;
  using namespace lumivel::bench;
  const ShowOptions options = ReadShowOptions(
      argc, argv,
      {.cycles = 1000,
       .screen_w = 3840,
       .screen_h = 2160,
       // The wipes cost little real time at 4K; one slide now and then keeps them all in.
       .types = {7, 8, 9, 10, 11, 12, 7, 8, 9, 10, 11, 12, 1, 7, 8, 9, 10, 11, 12, 0},
       .sets = "jpeg6000"});
  const int cycles = options.cycles, w = options.screen_w, h = options.screen_h;
  const std::vector<int>& types = options.types;
  const std::string& root = options.pictures;
  const std::string& sets = options.sets;
  try {
    // The pictures of the chosen sets, side by side in one folder.
    TempFolder prog;
    const std::string folder = prog.path() + "/pictures";
    std::filesystem::create_directories(folder);
    int count = 0;
    for (const PictureSet& set : kPictureSets) {
      if (std::string(",").append(sets).append(",").find(std::string(",") + set.folder + ",") ==
          std::string::npos)
        continue;
      for (int i = 0; i < set.count; ++i) {
        const std::string from = PicturePath(root, set, i);
        MakePhoto(from, set.w, set.h, set.seed + std::uint32_t(i));
        std::filesystem::create_symlink(from, folder + "/" + set.folder + "_" +
                                                  std::filesystem::path(from).filename().string());
        ++count;
      }
    }
    WriteSettings(prog.path(), 1000, folder, types.front(), 2000);

    const long start_kb = StatusKb("VmRSS");
    headless::HeadlessProgram program("/s", DriveTable::Default(), w, h);
    program.files.SetProgramFolder(WindowsFolder(prog.path()));
    ShowWindow form(program.platform());

    const double canvas_mb = double(w) * h * 4 / (1024 * 1024);
    const double picture_mb = 6000.0 * 4000 * 4 / (1024 * 1024);
    const double budget_mb = canvas_mb + 2 * picture_mb + 40;
    std::printf("memory_peak: %d pictures (%s), screen %dx%d, %d cycles, transitions", count,
                sets.c_str(), w, h, cycles);
    for (int t : types) std::printf(" %d", t);
    std::printf("\n  budget: canvas %.1f MiB + 2 pictures %.1f MiB + 40 MiB = %.1f MiB\n",
                canvas_mb, 2 * picture_mb, budget_mb);
    std::printf("  resident before the show: %.1f MiB\n", Mb(start_kb));

    const auto t0 = std::chrono::steady_clock::now();
    if (RunProgram(program.platform(), form).exit_code)
      throw std::runtime_error("the show ended at start-up");
    std::vector<double> rss_at;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      form.settings.transition_setting = Int16(types[std::size_t(cycle - 1) % types.size()]);
      const auto due = program.timer.Due();
      if (!due) throw std::runtime_error("the timer stopped");
      if (program.RunUntil(form, *due)) {
        const std::string why =
            program.messages.shown.empty() ? "" : program.messages.shown.back().text;
        throw std::runtime_error("the show ended: " + why);
      }
      if (cycle == 1 || cycle == 10 || cycle == 100 || cycle == 1000 || cycle == cycles) {
        const double rss = Mb(StatusKb("VmRSS"));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("  after %4d cycles: resident %7.1f MiB, peak %7.1f MiB (%.0f s)\n", cycle, rss,
                    Mb(StatusKb("VmHWM")), seconds);
        std::printf("RESULT memory_peak cycles=%d rss_mb=%.1f peak_mb=%.1f budget_mb=%.1f\n", cycle,
                    rss, Mb(StatusKb("VmHWM")), budget_mb);
        std::fflush(stdout);
      }
    }
    form.pictures.WaitForDecodeAhead();  // it uses the program's decoder
    const double peak = Mb(StatusKb("VmHWM"));
    std::printf("  peak %.1f MiB = %.2fx the budget\n", peak, peak / budget_mb);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "memory_peak: %s\n", e.what());
    return 1;
  }
  return 0;
}
