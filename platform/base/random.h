#pragma once

#include <cstdint>
#include <random>

namespace lumivel {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void SeedFromTimeOfDay() = 0;
  // The next number, uniform in [0, 1), of single precision.
  virtual float NextFloat32() = 0;
};

class MersenneRandom final : public RandomSource {
 public:
  void SeedFromTimeOfDay() override;
  float NextFloat32() override;
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

 private:
  std::mt19937 engine_{0x5EED};
};

}  // namespace lumivel
