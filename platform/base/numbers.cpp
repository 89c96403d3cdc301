/*
 * Rounds doubles and does 16- and 32-bit arithmetic with a range check on the result. The To and
 * FloorTo conversions round first and pass through Checked; the arithmetic helpers compute in 64
 * bits and pass through Narrow. Both checks end in ThrowOverflow, so a result that does not fit
 * leaves as a RuntimeError.
 */
#include "platform/base/numbers.h"

#include <cmath>
#include <limits>

#include "platform/base/errors.h"

namespace lumivel {

void ThrowOverflow() { throw RuntimeError("Dépassement de capacité"); }

double Nearest(double a) {
  if (!std::isfinite(a)) return a;
  const double low = std::floor(a);
  const double diff = a - low;
  if (diff > 0.5) return low + 1.0;
  if (diff < 0.5) return low;
  // An exact half: 2.5 has the even low 2 and stays there, while -2.5 has low -3 and goes up to
  // -2.
  return std::fmod(low, 2.0) == 0.0 ? low : low + 1.0;
}

double Floor(double a) { return std::floor(a); }

namespace {

template <class Int>
Int Checked(double whole) {
  // NaN passes both range comparisons, so isfinite has to stop it before the cast.
  if (!std::isfinite(whole) || whole < std::numeric_limits<Int>::min() ||
      whole > std::numeric_limits<Int>::max()) {
    ThrowOverflow();
  }
  return static_cast<Int>(whole);
}

template <class Int>
Int Narrow(std::int64_t v) {
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) ThrowOverflow();
  return static_cast<Int>(v);
}

}  // namespace

Int16 ToInt16(double a) { return Checked<Int16>(Nearest(a)); }
Int32 ToInt32(double a) { return Checked<Int32>(Nearest(a)); }
Int32 FloorToInt32(double a) { return Checked<Int32>(std::floor(a)); }

Int16 Add16(Int16 a, Int16 b) { return Narrow<Int16>(std::int64_t{a} + b); }
Int16 Sub16(Int16 a, Int16 b) { return Narrow<Int16>(std::int64_t{a} - b); }
Int16 Mul16(Int16 a, Int16 b) { return Narrow<Int16>(std::int64_t{a} * b); }
// Negating -32768 gives 32768, which only the 64-bit step can hold until Narrow throws.
Int16 Neg16(Int16 a) { return Narrow<Int16>(-std::int64_t{a}); }
Int32 Add32(Int32 a, Int32 b) { return Narrow<Int32>(std::int64_t{a} + b); }
Int32 Sub32(Int32 a, Int32 b) { return Narrow<Int32>(std::int64_t{a} - b); }
Int32 Mul32(Int32 a, Int32 b) { return Narrow<Int32>(std::int64_t{a} * b); }

}  // namespace lumivel
