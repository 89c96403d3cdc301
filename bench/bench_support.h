#pragma once
// What the benchmark programs share: Google Benchmark run with its
// repetitions interleaved at random (so that a noisy moment hits ours and the
// reference alike), the median real time of every benchmark, and the rows of
// the one summary table that scripts/bench.sh gathers from every program.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lumivel::bench {

// Collects the median of each benchmark's repetitions (its real time in
// seconds, and its counters), and still prints Google Benchmark's own lines.
class MedianCollector final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const double to_seconds = 1.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      seconds[run.run_name.str()] = run.GetAdjustedRealTime() * to_seconds;
      for (const auto& [key, counter] : run.counters) counters[run.run_name.str()][key] = counter;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
  std::map<std::string, std::map<std::string, double>> counters;
};

struct Medians {
  std::map<std::string, double> seconds;
  std::map<std::string, std::map<std::string, double>> counters;
};

// Runs every registered benchmark: `repetitions` interleaved repetitions of
// each unless the command line says otherwise (later flags win).
inline Medians RunBenchmarks(int argc, char** argv, int repetitions,
                             const char* min_time = "0.05") {
  std::vector<std::string> args = {
      argv[0], "--benchmark_repetitions=" + std::to_string(repetitions),
      "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true",
      std::string("--benchmark_min_time=") + min_time};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  int count = int(pointers.size());
  benchmark::Initialize(&count, pointers.data());
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  return {collector.seconds, collector.counters};
}

// A time for people: "812 us", "3.41 ms", "1.20 s".
inline std::string Duration(double seconds) {
  char text[32];
  if (seconds < 1e-3) {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  } else if (seconds < 1.0) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  }
  return text;
}

inline std::string Ratio(double r) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", r);
  return text;
}

// One row of the summary table; scripts/bench.sh gathers the summary tables
// of every program into one.
struct SummaryRow {
  std::string area, what, size, ours, reference, ratio, target;
  std::string met;  // "yes", "**no**", or "-" where no target is set
};

inline std::string Met(bool met) { return met ? "yes" : "**no**"; }

// The marker line tells scripts/bench.sh where the summary table starts.
inline constexpr const char* kSummaryMarker = "== summary ==";

inline void PrintSummary(const std::string& title, const std::vector<SummaryRow>& rows) {
  std::printf("\n%s\n%s\n\n", kSummaryMarker, title.c_str());
  std::printf("| area | what | size | ours | reference | ratio | target | met |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const SummaryRow& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.area.c_str(), r.what.c_str(),
                r.size.c_str(), r.ours.c_str(), r.reference.c_str(), r.ratio.c_str(),
                r.target.c_str(), r.met.c_str());
  }
  std::fflush(stdout);
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Times `ours` and `reference` in turns inside one benchmark, so that both
// meet the same caches and the same neighbours; the counters "ours" and
// "reference" are seconds per call. `batch` calls make one timed turn.
inline void TimeInTurns(benchmark::State& state, int batch, const std::function<void()>& ours,
                        const std::function<void()>& reference) {
  double ours_s = 0, reference_s = 0;
  bool ours_first = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_ours = (turn == 0) == ours_first;
      const auto& f = is_ours ? ours : reference;
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < batch; ++i) {
        f();
        benchmark::ClobberMemory();
      }
      (is_ours ? ours_s : reference_s) +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ours_first = !ours_first;
  }
  const double calls = double(state.iterations()) * batch;
  state.counters["ours"] = ours_s / calls;
  state.counters["reference"] = reference_s / calls;
}

// How many calls of f make a turn of about `turn_seconds`.
inline int BatchFor(const std::function<void()>& f, double turn_seconds = 200e-6) {
  f();  // warm
  const auto start = std::chrono::steady_clock::now();
  f();
  const double once =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return once >= turn_seconds ? 1 : int(std::min(turn_seconds / std::max(once, 1e-9), 1e6));
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace lumivel::bench
