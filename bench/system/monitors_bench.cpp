// A show on two 3840 x 2160 monitors, in process: the headless backend (its
// presentation takes the changed region and puts nothing anywhere), the real
// decoder, virtual clocks (the waits take no real time). Prints, each in a
// fresh process of its own:
//   frames  - the CPU of a slide frame on both monitors (the time of the
//             threads that draw them, from one presentation to the next),
//             against one memcpy of both frames, and each monitor's pace
//             against its nominal refresh;
//   first   - the real time to the first pixel on every monitor;
//   memory  - the resident memory over the cycles, with one monitor and with two.
//
//   monitors_bench [--cycles N] [--pictures FOLDER] [--monitors 2]

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "bench/system/system_support.h"
#include "platform/headless/headless_platform.h"
#include "show/show_window.h"

namespace lumivel::bench {
namespace {

constexpr int kW = 3840, kH = 2160;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The pictures of `set`, made once, linked into one folder of the show's.
struct Show {
  Show(const std::string& root, const char* set_name, int monitors, int transition) {
    folder = prog.path() + "/pictures";
    std::filesystem::create_directories(folder);
    for (const PictureSet& set : kPictureSets) {
      if (std::string(set.folder) != set_name) continue;
      for (int i = 0; i < set.count; ++i) {
        const std::string from = PicturePath(root, set, i);
        MakePhoto(from, set.w, set.h, set.seed + std::uint32_t(i));
        std::filesystem::create_symlink(
            from, folder + "/" + std::filesystem::path(from).filename().string());
      }
    }
    WriteSettings(prog.path(), 1000, folder, transition, 2000);
    program = std::make_unique<headless::HeadlessProgram>("/s", DriveTable::Default(), kW, kH);
    program->files.SetProgramFolder(WindowsFolder(prog.path()));
    for (int k = 1; k < monitors; ++k) program->AddMonitor(kW, kH, 60);
    form = std::make_unique<ShowWindow>(program->platform());
  }
  ~Show() {
    program->FinishWork();
    form->WaitForDecodesAhead();
  }
  void Start() {
    if (RunProgram(program->platform(), *form).exit_code)
      throw std::runtime_error("the show ended at start-up");
  }
  void NextCycle() {
    const auto due = program->timer.Due();
    if (!due) throw std::runtime_error("the timer stopped");
    if (program->RunUntil(*form, *due)) throw std::runtime_error("the show ended");
  }
  TempFolder prog;
  std::string folder;
  std::unique_ptr<headless::HeadlessProgram> program;
  std::unique_ptr<ShowWindow> form;
};

// Per monitor: the thread CPU and the virtual time of each presentation.
struct Presents {
  std::vector<double> cpu;
  std::vector<Micros> at;
};

void Frames(const std::string& root, int cycles) {
  Show show(root, "one3840", 2, 1);
  std::vector<Presents> presents(2);
  show.program->screen.on_present = [&](const Canvas&, const PixelRect&) {
    presents[0].cpu.push_back(ThreadCpuSeconds());
    presents[0].at.push_back(show.program->clock.Now());
  };
  headless::HeadlessProgram::Monitor& second = *show.program->monitors[0];
  second.screen.on_present = [&](const Canvas&, const PixelRect&) {
    presents[1].cpu.push_back(ThreadCpuSeconds());
    presents[1].at.push_back(second.clock.Now());
  };
  show.Start();
  for (int c = 0; c < cycles; ++c) show.NextCycle();
  // A frame: two presentations one refresh apart on the same thread.
  const Micros period = Micros(1e6 / 60 + 0.5);
  double frame_cpu[2] = {0, 0};
  for (int m = 0; m < 2; ++m) {
    std::vector<double> costs;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < presents[m].at.size(); ++i) {
      const Micros gap = presents[m].at[i] - presents[m].at[i - 1];
      if (gap <= 0 || gap > 2 * period) continue;
      gaps.push_back(double(gap));
      costs.push_back(presents[m].cpu[i] - presents[m].cpu[i - 1]);
    }
    frame_cpu[m] = Median(costs);
    const double pace = Median(gaps);
    std::printf(
        "  monitor %d: %zu frames, CPU %.2f ms per frame, pace %.1f us per frame "
        "(nominal %.1f: %.2f %%)\n",
        m, costs.size(), frame_cpu[m] * 1e3, pace, 1e6 / 60, (pace / (1e6 / 60) - 1) * 100);
    std::printf("RESULT monitors_pace monitor=%d pace_us=%.1f nominal_us=%.1f\n", m, pace,
                1e6 / 60);
  }
  // The reference: one memcpy of both monitors' frames.
  const std::size_t bytes = std::size_t(kW) * kH * 4;
  std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2), c(bytes, 3), d(bytes, 4);
  std::vector<double> copies;
  for (int i = 0; i < 15; ++i) {
    const double t0 = Now();
    std::memcpy(b.data(), a.data(), bytes);
    std::memcpy(d.data(), c.data(), bytes);
    copies.push_back(Now() - t0);
    std::swap(a, b);
  }
  const double memcpy_both = Median(copies);
  const double both = frame_cpu[0] + frame_cpu[1];
  std::printf("  slide frame on both monitors: CPU %.2f ms, memcpy of both frames %.2f ms: %.2fx\n",
              both * 1e3, memcpy_both * 1e3, both / memcpy_both);
  std::printf("RESULT monitors_frame cpu_ms=%.3f memcpy_ms=%.3f ratio=%.2f\n", both * 1e3,
              memcpy_both * 1e3, both / memcpy_both);
}

void FirstPixel(const std::string& root) {
  Show show(root, "jpeg6000", 2, 9);
  std::mutex mutex;
  double first[2] = {0, 0};
  const double t0 = Now();
  auto record = [&](int m) {
    const std::lock_guard lock(mutex);
    if (first[m] == 0) first[m] = Now() - t0;
  };
  show.program->screen.on_present = [&](const Canvas&, const PixelRect& r) {
    if (!r.Empty()) record(0);
  };
  show.program->monitors[0]->screen.on_present = [&](const Canvas&, const PixelRect& r) {
    if (!r.Empty()) record(1);
  };
  show.Start();
  show.program->RunUntil(*show.form, 20'000);  // the first firing
  std::printf("  first pixel: primary %.0f ms, second %.0f ms: %.2fx\n", first[0] * 1e3,
              first[1] * 1e3, first[1] / first[0]);
  std::printf("RESULT monitors_first_pixel first_ms=%.1f last_ms=%.1f ratio=%.2f\n", first[0] * 1e3,
              first[1] * 1e3, first[1] / first[0]);
}

void Memory(const std::string& root, int monitors, int cycles) {
  Show show(root, "jpeg6000", monitors, 7);
  const int types[] = {7, 8, 9, 10, 11, 12, 1};
  show.Start();
  for (int c = 1; c <= cycles; ++c) {
    show.form->settings.transition_setting = Int16(types[c % 7]);
    show.NextCycle();
    if (c == 10 || c == 100 || c == cycles) {
      std::printf("  %d monitor(s), after %4d cycles: resident %.1f MiB, peak %.1f MiB\n", monitors,
                  c, StatusKb("VmRSS") / 1024.0, StatusKb("VmHWM") / 1024.0);
      std::printf("RESULT monitors_memory monitors=%d cycles=%d rss_mb=%.1f peak_mb=%.1f\n",
                  monitors, c, StatusKb("VmRSS") / 1024.0, StatusKb("VmHWM") / 1024.0);
      std::fflush(stdout);
    }
  }
}

// Each measurement in a process of its own, so that none sees another's memory.
template <typename F>
int InChild(F f) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      f();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "monitors_bench: %s\n", e.what());
      std::_Exit(1);
    }
    std::fflush(stdout);
    std::_Exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace
}  // namespace lumivel::bench

int main(int argc, char** argv) {
  using namespace lumivel::bench;
  const ShowOptions options = ReadShowOptions(argc, argv, {.cycles = 1000});
  const std::string& root = options.pictures;
  int failed = 0;
  std::printf("monitors_bench: two %dx%d monitors\n", kW, kH);
  failed |= InChild([&] { Frames(root, 4); });
  failed |= InChild([&] { FirstPixel(root); });
  failed |= InChild([&] { Memory(root, 1, options.cycles); });
  failed |= InChild([&] { Memory(root, 2, options.cycles); });
  return failed;
}
