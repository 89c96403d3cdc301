#include "platform/base/random.h"

#include <chrono>

namespace lumivel {

void MersenneRandom::SeedFromTimeOfDay() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  engine_.seed(std::uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

float MersenneRandom::NextFloat32() {
  // 24 random bits: every value is exact in single precision and below 1.
  return float(engine_() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace lumivel
