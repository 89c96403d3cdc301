#pragma once
// Whole numbers of fixed width and the roundings of the show. Every step that
// could leave its width goes through these helpers: an overflow is a run-time
// error, never undefined behaviour.

#include <cstdint>

namespace lumivel {

using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Float32 = float;

// The whole number nearest to a, an exact half going to the even neighbour.
double Nearest(double a);
double Floor(double a);

// nearest(a) into the width; NaN, infinity or a value outside the range is an overflow.
Int16 ToInt16(double a);
Int32 ToInt32(double a);
// floor(a) into 32 bits, with the same checks.
Int32 FloorToInt32(double a);

Int16 Add16(Int16 a, Int16 b);
Int16 Sub16(Int16 a, Int16 b);
Int16 Mul16(Int16 a, Int16 b);
Int16 Neg16(Int16 a);
Int32 Add32(Int32 a, Int32 b);
Int32 Sub32(Int32 a, Int32 b);
Int32 Mul32(Int32 a, Int32 b);

[[noreturn]] void ThrowOverflow();

}  // namespace lumivel
