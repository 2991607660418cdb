// The small value types every subsystem passes around: 2-D and 3-D points in integers,
// floats and doubles, and rotation angles. Default construction leaves the fields
// uninitialised, as the engine fills big arrays of them itself.
#pragma once

#include "foundation/Types.h"

struct RMatrix2F;
struct Matrix2F;
struct RMatrix3F;
struct Matrix3F;

struct Point2I {
  Point2I() = default;
  Point2I(i32 x_, i32 y_) : x(x_), y(y_) {}

  Point2I& Set(i32 x_, i32 y_) {
    x = x_;
    y = y_;
    return *this;
  }
  Point2I& operator+=(const Point2I& p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  Point2I& operator-=(const Point2I& p) {
    x -= p.x;
    y -= p.y;
    return *this;
  }
  bool operator==(const Point2I& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point2I& p) const { return x != p.x || y != p.y; }
  Point2I& SubtractBoth(i32 n) {
    x -= n;
    y -= n;
    return *this;
  }
  Point2I& operator<<=(i32 n) {
    x = static_cast<i32>(static_cast<u32>(x) << n);
    y = static_cast<i32>(static_cast<u32>(y) << n);
    return *this;
  }
  Point2I& operator>>=(i32 n) {
    x >>= n;
    y >>= n;
    return *this;
  }
  // Integer length, floor of the true length (saturated at the i32 maximum).
  i32 Length() const;

  i32 x, y;
};

inline Point2I operator+(Point2I a, const Point2I& b) { return a += b; }
inline Point2I operator-(Point2I a, const Point2I& b) { return a -= b; }

struct Point3I : Point2I {
  Point3I() = default;
  Point3I(i32 x_, i32 y_, i32 z_) : Point2I(x_, y_), z(z_) {}

  Point3I& Set(i32 x_, i32 y_, i32 z_) {
    x = x_;
    y = y_;
    z = z_;
    return *this;
  }
  bool operator==(const Point3I& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const Point3I& p) const { return !(*this == p); }
  Point3I& operator>>=(i32 n) {
    x >>= n;
    y >>= n;
    z >>= n;
    return *this;
  }

  i32 z;
};

struct Point2F {
  Point2F() = default;
  Point2F(f32 x_, f32 y_) : x(x_), y(y_) {}

  Point2F& Set(f32 x_, f32 y_) {
    x = x_;
    y = y_;
    return *this;
  }
  Point2F& operator+=(const Point2F& p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  Point2F& operator-=(const Point2F& p) {
    x -= p.x;
    y -= p.y;
    return *this;
  }
  Point2F& operator*=(f32 s) {
    x *= s;
    y *= s;
    return *this;
  }
  bool operator==(const Point2F& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point2F& p) const { return !(*this == p); }
  // Per component: keeps the smaller (SetMin) or larger (SetMax) of the two.
  Point2F& SetMin(const Point2F& p) {
    if (x > p.x) x = p.x;
    if (y > p.y) y = p.y;
    return *this;
  }
  Point2F& SetMax(const Point2F& p) {
    if (x < p.x) x = p.x;
    if (y < p.y) y = p.y;
    return *this;
  }

  // out = p R (row vector), and out = p R + t. out must not be p.
  static Point2F& MultiplyRMatrix2F(const Point2F& p, const RMatrix2F& r, Point2F& out);
  static Point2F& MultiplyMatrix2F(const Point2F& p, const Matrix2F& m, Point2F& out);

  f32 x, y;
};

struct Point3F : Point2F {
  Point3F() = default;
  Point3F(f32 x_, f32 y_, f32 z_) : Point2F(x_, y_), z(z_) {}

  Point3F& Set(f32 x_, f32 y_, f32 z_) {
    x = x_;
    y = y_;
    z = z_;
    return *this;
  }
  Point3F& operator+=(const Point3F& p) {
    x += p.x;
    y += p.y;
    z += p.z;
    return *this;
  }
  Point3F& operator-=(const Point3F& p) {
    x -= p.x;
    y -= p.y;
    z -= p.z;
    return *this;
  }
  Point3F& operator*=(f32 s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  bool operator==(const Point3F& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const Point3F& p) const { return !(*this == p); }
  // Division by 0 is the caller's concern.
  Point3F& DivideBy(f32 s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  Point3F& Negate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
  }
  Point3F& SetMin(const Point3F& p) {
    if (x > p.x) x = p.x;
    if (y > p.y) y = p.y;
    if (z > p.z) z = p.z;
    return *this;
  }
  Point3F& SetMax(const Point3F& p) {
    if (x < p.x) x = p.x;
    if (y < p.y) y = p.y;
    if (z < p.z) z = p.z;
    return *this;
  }
  // Multiplies each component by a / b.
  Point3F& ScaleByRatio(f64 a, f64 b) {
    const f64 r = a / b;
    x = static_cast<f32>(x * r);
    y = static_cast<f32>(y * r);
    z = static_cast<f32>(z * r);
    return *this;
  }

  f64 Length() const;
  // Makes the vector len long; a zero vector is the caller's concern.
  Point3F& ScaleTo(f32 len);

  // out = p R and out = p R + t (row vectors). out must not be p.
  static Point3F& MultiplyRMatrix3F(const Point3F& p, const RMatrix3F& r, Point3F& out);
  static Point3F& MultiplyMatrix3F(const Point3F& p, const Matrix3F& m, Point3F& out);

  f32 z;
};

inline Point3F operator+(Point3F a, const Point3F& b) { return a += b; }
inline Point3F operator-(Point3F a, const Point3F& b) { return a -= b; }

struct Point2D {
  Point2D() = default;
  Point2D(f64 x_, f64 y_) : x(x_), y(y_) {}

  Point2D& Set(f64 x_, f64 y_) {
    x = x_;
    y = y_;
    return *this;
  }
  bool operator==(const Point2D& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point2D& p) const { return !(*this == p); }

  f64 x, y;
};

struct Point3D : Point2D {
  Point3D() = default;
  Point3D(f64 x_, f64 y_, f64 z_) : Point2D(x_, y_), z(z_) {}

  Point3D& Set(f64 x_, f64 y_, f64 z_) {
    x = x_;
    y = y_;
    z = z_;
    return *this;
  }
  Point3D& operator+=(const Point3D& p) {
    x += p.x;
    y += p.y;
    z += p.z;
    return *this;
  }
  Point3D& operator-=(const Point3D& p) {
    x -= p.x;
    y -= p.y;
    z -= p.z;
    return *this;
  }
  bool operator==(const Point3D& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const Point3D& p) const { return !(*this == p); }

  f64 Length() const;
  static f64 Distance(const Point3D& a, const Point3D& b);

  f64 z;
};

// Three rotation angles in radians; RMatrix3F::SetFromAngles turns them into a rotation.
struct EulerF {
  EulerF() = default;
  EulerF(f32 x_, f32 y_, f32 z_) { Set(x_, y_, z_); }

  EulerF& Set(f32 x_, f32 y_, f32 z_) {
    x = x_;
    y = y_;
    z = z_;
    return *this;
  }
  // The angles of a rotation built as RMatrix3F::SetFromAngles builds it: x from the entry
  // of row 1, column 2; at x = +-90 degrees y and z are not apart, so y is 0 and z takes
  // the whole turn. Returns out.
  static EulerF* FromMatrix(const RMatrix3F& matrix, EulerF* out);

  f32 x, y, z;
};

static_assert(sizeof(Point2I) == 8 && sizeof(Point3I) == 12);
static_assert(sizeof(Point2F) == 8 && sizeof(Point3F) == 12);
static_assert(sizeof(Point2D) == 16 && sizeof(Point3D) == 24);
static_assert(sizeof(EulerF) == 12);
