// Prints what the Wine tests spend before a test's program shows anything:
// making the run's prefix, copying it for a test, and the probe's start under
// Wine, to its end and to its first window.
//   wine_figures [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include "tests/support/wine_fixture.h"

namespace {

using lumivel::e2e::WineProgram;

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Print(const char* what, double seconds) { std::printf("%-44s %8.3f s\n", what, seconds); }

}  // namespace

int main(int argc, char** argv) try {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: wine_figures [ROUNDS], ROUNDS at least 1\n");
    return 2;
  }
  lumivel::test::TempDir dir;
  Print("making a prefix (wine_prefix.sh)",
        Seconds([&] { lumivel::e2e::MakeWinePrefix(dir.File("prefix")); }));
  setenv("LUMIVEL_WINE_PREFIX", dir.File("prefix").c_str(), 1);
  for (int round = 0; round < rounds; ++round) {
    std::unique_ptr<WineProgram> probe;
    Print("copying it for a test, with the program",
          Seconds([&] { probe = std::make_unique<WineProgram>(LUMIVEL_WINE_PROBE); }));
    Print("start to end, first run in the copy", Seconds([&] {
            if (probe->Run({"exit", "0"}, 60).exit_code != 0) throw std::runtime_error("no exit 0");
          }));
    Print("start to end, next run", Seconds([&] { probe->Run({"exit", "0"}, 60); }));
    Print("start to a window shown", Seconds([&] {
            probe->Start({"window", "FF0000", "0", "0", "64", "64"});
            if (!probe->screen().WaitForWindow("^Lumivel probe$", 60))
              throw std::runtime_error("no window");
          }));
    Print("ending it and its prefix's processes", Seconds([&] { probe->Kill(); }));
  }
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "wine_figures: %s\n", e.what());
  return 1;
}
