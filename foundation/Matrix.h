// Small float matrices. Points are row vectors multiplied from the left, p' = p R + t;
// element mij is row i, column j; "a followed by b" is the product a x b.
//
// RMatrix3F keeps its upper-left 2x2 block first (m00, m01, m10, m11, then m02, m12, m20,
// m21, m22), so a 2-D caller can take the first four floats as its x-y rotation. The
// kind word records the form SetFromAngles built; the products never read or change it.
//
// The products and transforms compute into temporaries, so an output may also be one of
// the inputs.
#pragma once

#include "foundation/Point.h"

struct RMatrix2F {
  RMatrix2F() = default;
  RMatrix2F(f32 a00, f32 a01, f32 a10, f32 a11) : m00(a00), m01(a01), m10(a10), m11(a11) {}

  RMatrix2F& Identity() {
    m00 = 1;
    m01 = 0;
    m10 = 0;
    m11 = 1;
    return *this;
  }
  // Rows (cos a, sin a) and (-sin a, cos a): a point turns by a from x towards y.
  RMatrix2F& SetRotation(f32 angle);
  RMatrix2F& Transpose();

  static RMatrix2F& Multiply(const RMatrix2F& a, const RMatrix2F& b, RMatrix2F& out);
  // out.R = a x b.R; out.t = b.t.
  static Matrix2F& MultiplyMatrix2F(const RMatrix2F& a, const Matrix2F& b, Matrix2F& out);

  f32 m00, m01, m10, m11;
};

struct Matrix2F : RMatrix2F {
  Matrix2F() = default;

  Matrix2F& Identity() {
    RMatrix2F::Identity();
    tx = ty = 0;
    return *this;
  }
  Matrix2F& SetRotation(f32 angle) {
    RMatrix2F::SetRotation(angle);
    return *this;
  }
  // Rotation by the angle, then the translation.
  Matrix2F& Set(f32 angle, const Point2F& t);
  // Inverse of a rotation plus translation: the rotation transposed, the negated
  // translation turned by it.
  Matrix2F& Inverse();

  // out.R = a.R x b.R; out.t = a.t x b.R + b.t.
  static Matrix2F& Multiply(const Matrix2F& a, const Matrix2F& b, Matrix2F& out);
  // out.R = a.R x b; out.t = a.t x b.
  static Matrix2F& MultiplyRMatrix2F(const Matrix2F& a, const RMatrix2F& b, Matrix2F& out);

  f32 tx, ty;
};

// Forms of a rotation, as SetFromAngles records them.
constexpr u32 kRotationIdentity = 0;
constexpr u32 kRotationZOnly = 1;
constexpr u32 kRotationGeneral = 3;

struct RMatrix3F {
  RMatrix3F() = default;

  // Storage index of row r, column c.
  static constexpr int Index(int r, int c) {
    constexpr int kIndex[3][3] = {{0, 1, 4}, {2, 3, 5}, {6, 7, 8}};
    return kIndex[r][c];
  }
  f32& Element(int r, int c) { return e[Index(r, c)]; }
  f32 Element(int r, int c) const { return e[Index(r, c)]; }

  // R = Ry(y) x Rx(x) x Rz(z): a point turns about y first, then x, then z.
  static RMatrix3F& SetFromAngles(RMatrix3F& out, const EulerF& angles);
  RMatrix3F& Set(const EulerF& angles) { return SetFromAngles(*this, angles); }
  // The identity elements; the kind stays as it was.
  RMatrix3F& Identity();
  RMatrix3F& Transpose();

  static RMatrix3F& Multiply(const RMatrix3F& a, const RMatrix3F& b, RMatrix3F& out);
  // out.R = a x b.R; out.t = b.t.
  static Matrix3F& MultiplyMatrix3F(const RMatrix3F& a, const Matrix3F& b, Matrix3F& out);

  f32 e[9];
  u32 kind;
};

struct Matrix3F : RMatrix3F {
  Matrix3F() = default;

  Matrix3F& Identity();
  Matrix3F& Set(const EulerF& angles, const Point3F& translation);
  // Transposes the rotation part only.
  Matrix3F& Transpose() {
    RMatrix3F::Transpose();
    return *this;
  }
  // Inverts a rigid transform in place: R' = R^T, t' = (-t) R^T.
  Matrix3F& Inverse();
  // Appends a turn about x (or z) to the rotation and the translation alike, so the
  // transform becomes "this, then the turn".
  Matrix3F& RotateX(f32 angle);
  Matrix3F& RotateZ(f32 angle);

  // out.R = a.R x b.R; out.t = a.t x b.R + b.t: a followed by b.
  static Matrix3F& Multiply(const Matrix3F& a, const Matrix3F& b, Matrix3F& out);
  // out.R = a.R x b; out.t = a.t x b (turned, nothing added).
  static Matrix3F& MultiplyRMatrix3F(const Matrix3F& a, const RMatrix3F& b, Matrix3F& out);

  Point3F t;
};

static_assert(sizeof(RMatrix2F) == 16 && sizeof(Matrix2F) == 24);
static_assert(sizeof(RMatrix3F) == 40 && sizeof(Matrix3F) == 52);
