/*
 * Builds, multiplies, inverts and applies small rotation matrices, with or without a translation.
 * Local helpers work on the rotation parts alone: Product2 and Product3 combine two rotations, the
 * Turn functions apply one to a point, and the Store functions copy a finished result out. The
 * public products finish reading their inputs before the output changes, then write the
 * translation. SetFromAngles and FromMatrix convert between three angles and a 3-D rotation.
 */
#include "foundation/Matrix.h"

#include <cmath>

#include "foundation/Maths.h"

namespace {

// The nine products of two rotations, in row-column form.
void Product3(const RMatrix3F& a, const RMatrix3F& b, f32 out[3][3]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out[r][c] = a.Element(r, 0) * b.Element(0, c) + a.Element(r, 1) * b.Element(1, c) +
                  a.Element(r, 2) * b.Element(2, c);
    }
  }
}

// Goes through Element because the storage is not row by row: m[0][2] belongs in e[4], while e[2]
// holds row 1, column 0. A plain block copy would scramble the matrix.
void Store3(const f32 m[3][3], RMatrix3F& out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.Element(r, c) = m[r][c];
  }
}

// Sums the rows of r weighted by the components of p, so (1, 0, 0) gives row 0. The translation of
// a Matrix3F is not added here.
Point3F Turn(const Point3F& p, const RMatrix3F& r) {
  return Point3F(p.x * r.Element(0, 0) + p.y * r.Element(1, 0) + p.z * r.Element(2, 0),
                 p.x * r.Element(0, 1) + p.y * r.Element(1, 1) + p.z * r.Element(2, 1),
                 p.x * r.Element(0, 2) + p.y * r.Element(1, 2) + p.z * r.Element(2, 2));
}

RMatrix2F Product2(const RMatrix2F& a, const RMatrix2F& b) {
  return RMatrix2F(a.m00 * b.m00 + a.m01 * b.m10, a.m00 * b.m01 + a.m01 * b.m11,
                   a.m10 * b.m00 + a.m11 * b.m10, a.m10 * b.m01 + a.m11 * b.m11);
}

Point2F Turn(f32 x, f32 y, const RMatrix2F& r) {
  return Point2F(x * r.m00 + y * r.m10, x * r.m01 + y * r.m11);
}

void StoreRotation(const RMatrix2F& r, RMatrix2F& out) {
  out.m00 = r.m00;
  out.m01 = r.m01;
  out.m10 = r.m10;
  out.m11 = r.m11;
}

}  // namespace

// ---- 2-D ----

RMatrix2F& RMatrix2F::SetRotation(f32 angle) {
  f32 s, c;
  SinCos(&angle, &s, &c);
  m00 = c;
  m01 = s;
  m10 = -s;
  m11 = c;
  return *this;
}

RMatrix2F& RMatrix2F::Transpose() {
  const f32 t = m01;
  m01 = m10;
  m10 = t;
  return *this;
}

RMatrix2F& RMatrix2F::Multiply(const RMatrix2F& a, const RMatrix2F& b, RMatrix2F& out) {
  StoreRotation(Product2(a, b), out);
  return out;
}

Matrix2F& RMatrix2F::MultiplyMatrix2F(const RMatrix2F& a, const Matrix2F& b, Matrix2F& out) {
  const RMatrix2F r = Product2(a, b);
  const f32 tx = b.tx, ty = b.ty;
  StoreRotation(r, out);
  out.tx = tx;
  out.ty = ty;
  return out;
}

Matrix2F& Matrix2F::Set(f32 angle, const Point2F& t) {
  RMatrix2F::SetRotation(angle);
  tx = t.x;
  ty = t.y;
  return *this;
}

Matrix2F& Matrix2F::Inverse() {
  Transpose();
  const Point2F t = Turn(-tx, -ty, *this);
  tx = t.x;
  ty = t.y;
  return *this;
}

Matrix2F& Matrix2F::Multiply(const Matrix2F& a, const Matrix2F& b, Matrix2F& out) {
  const RMatrix2F r = Product2(a, b);
  // This needs b's rotation, so it comes before StoreRotation, which overwrites that rotation when
  // out is b.
  const Point2F t = Turn(a.tx, a.ty, b);
  const f32 tx = t.x + b.tx, ty = t.y + b.ty;
  StoreRotation(r, out);
  out.tx = tx;
  out.ty = ty;
  return out;
}

Matrix2F& Matrix2F::MultiplyRMatrix2F(const Matrix2F& a, const RMatrix2F& b, Matrix2F& out) {
  const RMatrix2F r = Product2(a, b);
  const Point2F t = Turn(a.tx, a.ty, b);
  StoreRotation(r, out);
  out.tx = t.x;
  out.ty = t.y;
  return out;
}

Point2F& Point2F::MultiplyRMatrix2F(const Point2F& p, const RMatrix2F& r, Point2F& out) {
  out = Turn(p.x, p.y, r);
  return out;
}

Point2F& Point2F::MultiplyMatrix2F(const Point2F& p, const Matrix2F& m, Point2F& out) {
  const Point2F t = Turn(p.x, p.y, m);
  out.Set(t.x + m.tx, t.y + m.ty);
  return out;
}

// ---- 3-D ----

RMatrix3F& RMatrix3F::SetFromAngles(RMatrix3F& out, const EulerF& a) {
  // The form follows from which angles are nonzero. A negative zero compares equal to zero, so it
  // does not force the general form.
  if (a.x != 0.0f || a.y != 0.0f) {
    f32 sx, cx, sy, cy, sz, cz;
    SinCos(&a.x, &sx, &cx);
    SinCos(&a.y, &sy, &cy);
    SinCos(&a.z, &sz, &cz);
    out.kind = kRotationGeneral;
    out.Element(0, 0) = cy * cz - sx * sy * sz;
    out.Element(0, 1) = cy * sz + sx * sy * cz;
    out.Element(0, 2) = -cx * sy;
    out.Element(1, 0) = -cx * sz;
    out.Element(1, 1) = cx * cz;
    out.Element(1, 2) = sx;
    out.Element(2, 0) = sy * cz + sx * cy * sz;
    out.Element(2, 1) = sy * sz - sx * cy * cz;
    out.Element(2, 2) = cx * cy;
  } else if (a.z != 0.0f) {
    f32 sz, cz;
    SinCos(&a.z, &sz, &cz);
    out.kind = kRotationZOnly;
    out.Identity();
    out.Element(0, 0) = cz;
    out.Element(0, 1) = sz;
    out.Element(1, 0) = -sz;
    out.Element(1, 1) = cz;
  } else {
    out.kind = kRotationIdentity;
    out.Identity();
  }
  return out;
}

EulerF* EulerF::FromMatrix(const RMatrix3F& m, EulerF* out) {
  // Rounding may carry the sine a hair past 1.
  f64 s = m.Element(1, 2);
  if (s > 1.0) s = 1.0;
  if (s < -1.0) s = -1.0;
  out->x = static_cast<f32>(std::asin(s));
  // Within a float's rounding of the pole the other entries of the column are noise.
  if (std::fabs(s) < 1.0 - 1e-6) {
    // Both arguments carry the factor cos x, which cancels because it is positive for an asin
    // result away from the poles: (cx sy, cx cy) gives y, and likewise (cx sz, cx cz) gives z.
    out->y = static_cast<f32>(std::atan2(-m.Element(0, 2), m.Element(2, 2)));
    out->z = static_cast<f32>(std::atan2(-m.Element(1, 0), m.Element(1, 1)));
  } else {
    // At x = +90 degrees row 0 starts with cos(y + z), sin(y + z), so only the sum can be
    // recovered: y = 0.2 and z = 0.3 come back as 0 and 0.5. At -90 degrees it is z - y.
    out->y = 0.0f;
    out->z = static_cast<f32>(std::atan2(m.Element(0, 1), m.Element(0, 0)));
  }
  return out;
}

RMatrix3F& RMatrix3F::Identity() {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) Element(r, c) = r == c ? 1.0f : 0.0f;
  }
  return *this;
}

RMatrix3F& RMatrix3F::Transpose() {
  for (int r = 0; r < 3; ++r) {
    for (int c = r + 1; c < 3; ++c) {
      const f32 t = Element(r, c);
      Element(r, c) = Element(c, r);
      Element(c, r) = t;
    }
  }
  return *this;
}

RMatrix3F& RMatrix3F::Multiply(const RMatrix3F& a, const RMatrix3F& b, RMatrix3F& out) {
  f32 m[3][3];
  Product3(a, b, m);
  Store3(m, out);
  return out;
}

Matrix3F& RMatrix3F::MultiplyMatrix3F(const RMatrix3F& a, const Matrix3F& b, Matrix3F& out) {
  f32 m[3][3];
  Product3(a, b, m);
  const Point3F t = b.t;
  Store3(m, out);
  out.t = t;
  return out;
}

Matrix3F& Matrix3F::Identity() {
  RMatrix3F::Identity();
  t.Set(0, 0, 0);
  return *this;
}

Matrix3F& Matrix3F::Set(const EulerF& angles, const Point3F& translation) {
  t = translation;
  RMatrix3F::Set(angles);
  return *this;
}

Matrix3F& Matrix3F::Inverse() {
  RMatrix3F::Transpose();
  Point3F negated = t;
  negated.Negate();
  // The rotation must already be transposed. For a quarter turn about z with t = (1, 0, 0), the
  // negated (-1, 0, 0) turned by the transposed rows (0, -1, 0) and (1, 0, 0) gives (0, 1, 0).
  t = Turn(negated, *this);
  return *this;
}

Matrix3F& Matrix3F::RotateX(f32 angle) {
  f32 s, c;
  SinCos(&angle, &s, &c);
  for (int r = 0; r < 3; ++r) {
    // An x rotation multiplied on the right mixes columns 1 and 2 only. Both old values are saved,
    // since the second formula still needs y after column 1 is overwritten.
    const f32 y = Element(r, 1), z = Element(r, 2);
    Element(r, 1) = y * c - z * s;
    Element(r, 2) = y * s + z * c;
  }
  const f32 y = t.y, z = t.z;
  t.y = y * c - z * s;
  t.z = y * s + z * c;
  kind = kRotationGeneral;
  return *this;
}

Matrix3F& Matrix3F::RotateZ(f32 angle) {
  f32 s, c;
  SinCos(&angle, &s, &c);
  for (int r = 0; r < 3; ++r) {
    const f32 x = Element(r, 0), y = Element(r, 1);
    Element(r, 0) = x * c - y * s;
    Element(r, 1) = x * s + y * c;
  }
  const f32 x = t.x, y = t.y;
  t.x = x * c - y * s;
  t.y = x * s + y * c;
  // Set whatever the angle or the earlier kind, so a z-only matrix is marked general too.
  kind = kRotationGeneral;
  return *this;
}

Matrix3F& Matrix3F::Multiply(const Matrix3F& a, const Matrix3F& b, Matrix3F& out) {
  f32 m[3][3];
  Product3(a, b, m);
  const Point3F t = Turn(a.t, b) + b.t;
  Store3(m, out);
  out.t = t;
  return out;
}

Matrix3F& Matrix3F::MultiplyRMatrix3F(const Matrix3F& a, const RMatrix3F& b, Matrix3F& out) {
  f32 m[3][3];
  Product3(a, b, m);
  const Point3F t = Turn(a.t, b);
  Store3(m, out);
  out.t = t;
  return out;
}

Point3F& Point3F::MultiplyRMatrix3F(const Point3F& p, const RMatrix3F& r, Point3F& out) {
  // Turn returns a finished point by value, so p is read in full before out is written.
  out = Turn(p, r);
  return out;
}

Point3F& Point3F::MultiplyMatrix3F(const Point3F& p, const Matrix3F& m, Point3F& out) {
  out = Turn(p, m) + m.t;
  return out;
}
