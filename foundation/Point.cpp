/*
 * Computes lengths of integer, float and double points; ScaleTo and Distance build on them.
 */
#include "foundation/Point.h"

#include <cmath>

#include "foundation/Maths.h"

i32 Point2I::Length() const {
  // Squared in 64 bits: a component past 46340 already overflows 32.
  const i64 dx = x, dy = y;
  // Added unsigned: two components of -2^31 sum to 2^63, too big for i64, and the root 3037000499
  // then saturates.
  const u32 root = IntegerSqrt64(static_cast<u64>(dx * dx) + static_cast<u64>(dy * dy));
  return root > static_cast<u32>(INT32_MAX) ? INT32_MAX : static_cast<i32>(root);
}

f64 Point3F::Length() const {
  const f64 dx = x, dy = y, dz = z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Point3F& Point3F::ScaleTo(f32 len) { return ScaleByRatio(len, Length()); }

f64 Point3D::Length() const { return std::sqrt(x * x + y * y + z * z); }

f64 Point3D::Distance(const Point3D& a, const Point3D& b) {
  Point3D d = a;
  d -= b;
  return d.Length();
}
