#include "foundation/Maths.h"

#include <cmath>

namespace {

// Bit by bit from the top: each lower bit is kept when the root with it still squares to
// no more than n. The square is carried incrementally: (r + b)^2 = r^2 + 2rb + b^2.
template <typename U>
U BitwiseSqrt(U n) {
  if (n == 0) return 0;
  int top = 0;
  for (U v = n; v >>= 1;) ++top;
  const int h = top / 2;
  U root = U(1) << h;
  U square = U(1) << (2 * h);
  for (int bit = h - 1; bit >= 0; --bit) {
    const U b = U(1) << bit;
    const U next = square + (root << (bit + 1)) + (U(1) << (2 * bit));
    if (next <= n && next >= square) {
      root += b;
      square = next;
    }
  }
  return root;
}

}  // namespace

u32 IntegerSqrt(u32 n) { return BitwiseSqrt<u32>(n); }

u32 IntegerSqrt64(u64 n) { return static_cast<u32>(BitwiseSqrt<u64>(n)); }

const f32* SinCos(const f32* angle, f32* sinOut, f32* cosOut) {
  const f64 a = *angle;
  *sinOut = static_cast<f32>(std::sin(a));
  *cosOut = static_cast<f32>(std::cos(a));
  return angle;
}

const f64* SinCos(const f64* angle, f64* sinOut, f64* cosOut) {
  const f64 a = *angle;
  *sinOut = std::sin(a);
  *cosOut = std::cos(a);
  return angle;
}

f32 ATan2F(f32 x, f32 y) {
  return static_cast<f32>(std::atan2(static_cast<f64>(y), static_cast<f64>(x)));
}

f64 SinDouble(f64 a) { return std::sin(a); }
f64 CosDouble(f64 a) { return std::cos(a); }

i32 FixedDiv(i32 a, i32 b) {
  if (b == 0) return a > 0 ? INT32_MAX : a < 0 ? INT32_MIN : 0;
  const i64 q = (static_cast<i64>(a) * 65536) / b;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<i32>(q);
}

void FloatToIntRound(const f32* value, i32* result) {
  const f32 v = *value;
  if (std::isnan(v)) {
    *result = 0;
  } else if (v >= 2147483648.0f) {
    *result = INT32_MAX;
  } else if (v < -2147483648.0f) {
    *result = INT32_MIN;
  } else {
    // nearbyint follows the current rounding mode and raises no flag.
    *result = static_cast<i32>(std::nearbyint(v));
  }
}
