// 2,000 slide cycles of each transition type on the virtual clock: memory stays
// flat and no file descriptor is left open. Figures are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tests/show/show_program_fixture.h"
#include "tests/support/process_fixture.h"

namespace lumivel {
namespace {

using test::ShowHarness;

constexpr int kCycles = 2000;
constexpr int kWarmUpCycles = 200;
// Allocator and page noise; a picture of the soak kept per cycle would be
// 12 KB x 1,800.
constexpr long kMemoryNoiseBytes = 1024 * 1024;

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, MemoryStaysFlatAndNoDescriptorIsLeftOpen) {
  const int type = GetParam();
  const int descriptors_before = test::OpenDescriptors();
  long resident_after_warm_up = 0, resident_at_end = 0;
  int descriptors_after_warm_up = 0;
  double worst_cycle_ms = 0;
  int cycles = 0;
  {
    ShowHarness h("/s", 128, 96);
    h.WriteSettings(1000, "D:\\Photos\\", type, 2000);
    // Three sizes, so that placements and wipes differ from cycle to cycle.
    h.Picture("Photos/a.bmp", 64, 48, 0xC02020);
    h.Picture("Photos/b.jpg", 40, 70, 0x20C020);
    h.Picture("Photos/c.bmp", 128, 96, 0x2020C0);
    std::chrono::steady_clock::time_point start;
    h.program->on_timer = [&](Micros) { start = std::chrono::steady_clock::now(); };
    h.program->after_timer = [&](Micros) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      worst_cycle_ms = std::max(worst_cycle_ms, ms);
      if (++cycles == kWarmUpCycles) {
        h.form->pictures.WaitForDecodeAhead();  // its file is open while it runs
        resident_after_warm_up = test::ResidentMemoryBytes();
        descriptors_after_warm_up = test::OpenDescriptors();
      }
    };
    ASSERT_EQ(h.Run(0), std::nullopt);
    while (cycles < kCycles) {
      ASSERT_EQ(h.program->RunUntil(*h.form, h.program->clock.Now() + 10'000'000), std::nullopt)
          << (h.program->messages.shown.empty() ? "" : h.program->messages.shown[0].text);
    }
    h.form->pictures.WaitForDecodeAhead();
    resident_at_end = test::ResidentMemoryBytes();
    EXPECT_EQ(test::OpenDescriptors(), descriptors_after_warm_up);
    EXPECT_GE(h.form->pictures.served_ahead, cycles - 1);
  }
  EXPECT_EQ(test::OpenDescriptors(), descriptors_before);
#ifndef __SANITIZE_ADDRESS__
  // AddressSanitizer holds freed memory back (its quarantine, up to 256 MB) to
  // catch a use after free, so resident memory grows there by design; its leak
  // check stands in for this bound.
  EXPECT_LE(resident_at_end - resident_after_warm_up, kMemoryNoiseBytes);
#endif
  std::printf(
      "[ figures  ] type %d: %d cycles, resident %ld KB after %d, %ld KB at the end, "
      "slowest cycle %.2f ms\n",
      type, cycles, resident_after_warm_up / 1024, kWarmUpCycles, resident_at_end / 1024,
      worst_cycle_ms);
}

INSTANTIATE_TEST_SUITE_P(EveryType, Soak, ::testing::Range(0, 14),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

}  // namespace
}  // namespace lumivel
