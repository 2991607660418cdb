// Scalar helpers of the engine: integer square roots, sine and cosine together, the
// arc tangent, and the 16.16 fixed-point product and quotient.
#pragma once

#include "foundation/Types.h"

// floor(sqrt(n)).
u32 IntegerSqrt(u32 n);
u32 IntegerSqrt64(u64 n);

// Both values of one angle (radians); returns the angle's pointer.
const f32* SinCos(const f32* angle, f32* sinOut, f32* cosOut);
const f64* SinCos(const f64* angle, f64* sinOut, f64* cosOut);

// atan2(y, x): note the order of the arguments.
f32 ATan2F(f32 x, f32 y);
f64 SinDouble(f64 a);
f64 CosDouble(f64 a);

inline f64 SquareF(f32 x) { return static_cast<f64>(x) * static_cast<f64>(x); }
inline i32 IntMin(i32 a, i32 b) { return a < b ? a : b; }
inline i32 IntMax(i32 a, i32 b) { return a > b ? a : b; }

// a x 65536 / b, truncated toward zero. A zero divisor or a quotient that does not fit
// saturates to the i32 limit of the quotient's sign (0 / 0 gives 0).
i32 FixedDiv(i32 a, i32 b);
// (a x b) >> 16 with the shift arithmetic (toward minus infinity), low 32 bits.
inline i32 FixedMul(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(static_cast<u64>((static_cast<i64>(a) * b) >> 16)));
}
// The value rounded in the current rounding mode (nearest, ties to even, since nothing
// here changes it). NaN gives 0; values beyond the i32 range saturate.
void FloatToIntRound(const f32* value, i32* result);
