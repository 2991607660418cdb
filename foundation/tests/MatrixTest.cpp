/*
 * Checks the 2D and 3D matrices by building them from angles and translations, then comparing
 * products, inverses and turns with the same work done step by step on points. Points act as row
 * vectors, so in a product the left matrix applies first. Besides the elements, a 3D matrix
 * carries a kind that Set derives from the angles; the other operations tested for it leave it
 * alone, so it can differ from what the elements say.
 */
#include "foundation/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Maths.h"

namespace {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kTol = 1e-5f;

// A tolerance of 0 asks for exact equality, used below where values are just moved or the same
// arithmetic runs twice.
void ExpectNear(const Point3F& a, const Point3F& b, f32 tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Looks at the nine rotation elements alone. A Matrix3F can be passed too, but its translation and
// its kind need checks of their own.
void ExpectIdentityRotation(const RMatrix3F& m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.Element(r, c), r == c ? 1.0f : 0.0f, kTol) << r << c;
  }
}

// The rotation of one axis as rows, for comparing with the angle formula.
RMatrix3F Axis(int axis, f32 a) {
  RMatrix3F m;
  // Identity writes the elements but not the kind, so the kind is given a value here.
  m.kind = 99;
  m.Identity();
  const f32 s = std::sin(a), c = std::cos(a);
  // i and j are the two axes that turn: 1 and 2 about x, 0 and 2 about y, 0 and 1 about z.
  const int i = axis == 0 ? 1 : 0, j = axis == 2 ? 1 : 2;
  m.Element(i, i) = c;
  m.Element(j, j) = c;
  // Ry has its sine the other way round: [[cy, 0, -sy], [0, 1, 0], [sy, 0, cy]].
  const f32 sign = axis == 1 ? -1.0f : 1.0f;
  m.Element(i, j) = sign * s;
  m.Element(j, i) = -sign * s;
  return m;
}

TEST(RMatrix3F, StorageKeepsTheTwoByTwoBlockFirst) {
  RMatrix3F m;
  for (int i = 0; i < 9; ++i) m.e[i] = static_cast<f32>(i);
  // Entry i is the row and column held in e[i]: e[0] to e[3] are the upper left block, e[4] and
  // e[5] the rest of the last column, e[6] to e[8] the bottom row.
  const int order[9][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.Element(order[i][0], order[i][1]), static_cast<f32>(i));
}

// The kind follows from which angles are zero: all three gives identity, x and y gives z-only, and
// anything else general.
TEST(RMatrix3F, KindAndValuesFromAngles) {
  RMatrix3F m;
  m.Set(EulerF(0, 0, 0));
  EXPECT_EQ(m.kind, kRotationIdentity);
  ExpectIdentityRotation(m);

  m.Set(EulerF(0, 0, kPi / 2));
  EXPECT_EQ(m.kind, kRotationZOnly);
  EXPECT_NEAR(m.Element(0, 0), 0, kTol);
  EXPECT_NEAR(m.Element(0, 1), 1, kTol);
  EXPECT_NEAR(m.Element(1, 0), -1, kTol);
  EXPECT_NEAR(m.Element(1, 1), 0, kTol);
  // Exact comparisons: in a z-only rotation these elements are constants and not products that
  // could carry rounding.
  EXPECT_EQ(m.Element(2, 2), 1.0f);
  EXPECT_EQ(m.Element(0, 2), 0.0f);
  EXPECT_EQ(m.Element(2, 0), 0.0f);

  m.Set(EulerF(0.1f, 0, 0));
  EXPECT_EQ(m.kind, kRotationGeneral);
  EXPECT_NEAR(m.Element(1, 2), std::sin(0.1f), 1e-7);
  EXPECT_NEAR(m.Element(1, 1), std::cos(0.1f), 1e-7);
  EXPECT_NEAR(m.Element(2, 2), std::cos(0.1f), 1e-7);
  m.Set(EulerF(0, -0.2f, 0));
  EXPECT_EQ(m.kind, kRotationGeneral);

  Point3F out;
  RMatrix3F z;
  z.Set(EulerF(0, 0, kPi / 2));
  // A row vector (1, 0, 0) picks out row 0, which is (0, 1, 0) after a quarter turn about z.
  ExpectNear(Point3F::MultiplyRMatrix3F(Point3F(1, 0, 0), z, out), Point3F(0, 1, 0));
}

// The angles mean: turn about y first, then about x, then about z.
TEST(RMatrix3F, AngleOrderIsYThenXThenZ) {
  const EulerF a(0.3f, -0.7f, 1.1f);
  RMatrix3F m;
  m.Set(a);
  RMatrix3F yx, yxz;
  // Multiply applies its left argument first, so y times x, then times z, spells out the order of
  // the turns.
  RMatrix3F::Multiply(Axis(1, a.y), Axis(0, a.x), yx);
  RMatrix3F::Multiply(yx, Axis(2, a.z), yxz);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.e[i], yxz.e[i], kTol) << i;

  // And as a sequence of point turns.
  const Point3F p(1, 2, 3);
  Point3F q1, q2, q3, direct;
  Point3F::MultiplyRMatrix3F(p, Axis(1, a.y), q1);
  Point3F::MultiplyRMatrix3F(q1, Axis(0, a.x), q2);
  Point3F::MultiplyRMatrix3F(q2, Axis(2, a.z), q3);
  ExpectNear(Point3F::MultiplyRMatrix3F(p, m, direct), q3);
}

// After Identity the elements no longer match what Set recorded, yet the kind stays general. Code
// that relies on the kind being identity has to set it itself.
TEST(RMatrix3F, IdentityLeavesTheKind) {
  RMatrix3F m;
  m.Set(EulerF(0.1f, 0.2f, 0.3f));
  ASSERT_EQ(m.kind, kRotationGeneral);
  m.Identity();
  EXPECT_EQ(m.kind, kRotationGeneral);
  ExpectIdentityRotation(m);
}

TEST(Matrix3F, InverseTimesTransformIsIdentity) {
  Matrix3F m, inv, product;
  m.Set(EulerF(0.3f, 0.2f, 0.1f), Point3F(5, 6, 7));
  inv = m;
  // Inverse works in place, so the original is copied first. The product is checked in both
  // orders, translation included.
  inv.Inverse();
  Matrix3F::Multiply(inv, m, product);
  ExpectIdentityRotation(product);
  ExpectNear(product.t, Point3F(0, 0, 0));
  Matrix3F::Multiply(m, inv, product);
  ExpectIdentityRotation(product);
  ExpectNear(product.t, Point3F(0, 0, 0));
  Point3F p(1, -2, 3), q, back;
  Point3F::MultiplyMatrix3F(p, m, q);
  ExpectNear(Point3F::MultiplyMatrix3F(q, inv, back), p);
}

TEST(Matrix3F, MultiplyMeansFirstAThenB) {
  Matrix3F a, b, ab;
  a.Set(EulerF(0.5f, 0, 0.25f), Point3F(1, 2, 3));
  b.Set(EulerF(-0.1f, 0.9f, 2.0f), Point3F(-4, 0.5f, 8));
  Matrix3F::Multiply(a, b, ab);
  const Point3F p(0.5f, -1.5f, 2.5f);
  Point3F viaA, viaAB, direct;
  Point3F::MultiplyMatrix3F(p, a, viaA);
  Point3F::MultiplyMatrix3F(viaA, b, viaAB);
  // The tolerance is wider here, as rounding adds up over two transforms with coordinates of
  // several units.
  ExpectNear(Point3F::MultiplyMatrix3F(p, ab, direct), viaAB, 1e-4f);

  // Mixed products: a rotation before a transform keeps its translation; a transform
  // before a rotation turns it.
  Matrix3F mixed;
  RMatrix3F r;
  r.Set(EulerF(0.2f, 0.4f, 0.6f));
  RMatrix3F::MultiplyMatrix3F(r, b, mixed);
  // The rotation brings no translation of its own, so the sum p * R * B ends with the translation
  // of b unchanged.
  ExpectNear(mixed.t, b.t);
  Point3F viaR, expected;
  Point3F::MultiplyRMatrix3F(p, r, viaR);
  Point3F::MultiplyMatrix3F(viaR, b, expected);
  ExpectNear(Point3F::MultiplyMatrix3F(p, mixed, direct), expected, 1e-4f);
  // Here (p * A) * R turns the translation of a as well. viaA still holds p after a, so one more
  // turn gives the expected point.
  Matrix3F::MultiplyRMatrix3F(a, r, mixed);
  Point3F::MultiplyRMatrix3F(viaA, r, expected);
  ExpectNear(Point3F::MultiplyMatrix3F(p, mixed, direct), expected, 1e-4f);
}

TEST(Matrix3F, ProductsLeaveTheKindOfTheirResult) {
  Matrix3F a, b, out;
  a.Set(EulerF(0.5f, 0, 0), Point3F(1, 2, 3));
  b.Set(EulerF(0, 0, 0), Point3F(0, 0, 0));
  // Odd values are put in as the kind, so a product that wrote one of its own would be noticed.
  // The caller has to set the kind of a result.
  out.kind = 12345;
  Matrix3F::Multiply(a, b, out);
  EXPECT_EQ(out.kind, 12345u);
  // Copies just the rotation part of a; the translation is dropped.
  RMatrix3F r = a;
  r.kind = 777;
  RMatrix3F::Multiply(a, b, r);
  EXPECT_EQ(r.kind, 777u);
}

TEST(Matrix3F, TransposeAndRotations) {
  Matrix3F m;
  m.Set(EulerF(0.3f, 0.2f, 0.1f), Point3F(5, 6, 7));
  Matrix3F t = m;
  // Transpose swaps the rotation elements and keeps the translation, so it is not the inverse of a
  // matrix that also moves points.
  t.Transpose();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(t.Element(r, c), m.Element(c, r));
  }
  ExpectNear(t.t, m.t, 0);

  // RotateZ appends a turn about z: the same as multiplying by the z-only rotation.
  Matrix3F rotated = m, expected;
  // Appending a turn moves the translation too: it is rotated about the origin with the rest,
  // which the check of t confirms.
  rotated.RotateZ(0.8f);
  RMatrix3F z;
  z.Set(EulerF(0, 0, 0.8f));
  Matrix3F::MultiplyRMatrix3F(m, z, expected);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rotated.e[i], expected.e[i], kTol);
  ExpectNear(rotated.t, expected.t);

  rotated = m;
  rotated.RotateX(-0.4f);
  RMatrix3F x;
  x.Set(EulerF(-0.4f, 0, 0));
  Matrix3F::MultiplyRMatrix3F(m, x, expected);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rotated.e[i], expected.e[i], kTol);
  ExpectNear(rotated.t, expected.t);
}

TEST(Matrix2F, RotationInverseAndProducts) {
  Matrix2F m;
  m.Set(kPi / 2, Point2F(3, 4));
  EXPECT_NEAR(m.m00, 0, kTol);
  EXPECT_NEAR(m.m01, 1, kTol);
  EXPECT_NEAR(m.m10, -1, kTol);
  EXPECT_NEAR(m.m11, 0, kTol);
  Point2F out;
  // This call turns without moving, giving (0, 1). MultiplyMatrix2F adds the translation (3, 4) to
  // that, giving (3, 5).
  Point2F::MultiplyRMatrix2F(Point2F(1, 0), m, out);
  EXPECT_NEAR(out.x, 0, kTol);
  EXPECT_NEAR(out.y, 1, kTol);
  Point2F::MultiplyMatrix2F(Point2F(1, 0), m, out);
  EXPECT_NEAR(out.x, 3, kTol);
  EXPECT_NEAR(out.y, 5, kTol);

  Matrix2F inv = m, product;
  inv.Inverse();
  Matrix2F::Multiply(m, inv, product);
  EXPECT_NEAR(product.m00, 1, kTol);
  EXPECT_NEAR(product.m01, 0, kTol);
  EXPECT_NEAR(product.tx, 0, kTol);
  EXPECT_NEAR(product.ty, 0, kTol);

  Matrix2F a, b, ab;
  a.Set(0.3f, Point2F(1, -1));
  b.Set(-1.2f, Point2F(2, 5));
  Matrix2F::Multiply(a, b, ab);
  Point2F viaA, viaAB, direct;
  Point2F::MultiplyMatrix2F(Point2F(2, 3), a, viaA);
  Point2F::MultiplyMatrix2F(viaA, b, viaAB);
  Point2F::MultiplyMatrix2F(Point2F(2, 3), ab, direct);
  EXPECT_NEAR(direct.x, viaAB.x, 1e-4f);
  EXPECT_NEAR(direct.y, viaAB.y, 1e-4f);

  RMatrix2F r;
  r.SetRotation(0.7f);
  Matrix2F mixed;
  RMatrix2F::MultiplyMatrix2F(r, b, mixed);
  // As in 3D, a rotation put first leaves the translation of b as it is, so the comparison can be
  // exact.
  EXPECT_EQ(mixed.tx, b.tx);
  Matrix2F::MultiplyRMatrix2F(a, r, mixed);
  Point2F expected;
  // With the rotation second, the translation of a is turned like a point.
  Point2F::MultiplyRMatrix2F(Point2F(a.tx, a.ty), r, expected);
  EXPECT_NEAR(mixed.tx, expected.x, kTol);
  EXPECT_NEAR(mixed.ty, expected.y, kTol);
}

// The product may be written over its own input, so the inputs must be read before elements they
// share with the output are overwritten. The arithmetic is the same either way, so the results
// must be equal to the last bit.
TEST(Matrix3F, OutputMayBeAnInput) {
  Matrix3F a, b, separate;
  a.Set(EulerF(0.5f, 0.1f, 0.25f), Point3F(1, 2, 3));
  b.Set(EulerF(-0.1f, 0.9f, 2.0f), Point3F(-4, 0.5f, 8));
  Matrix3F::Multiply(a, b, separate);
  Matrix3F::Multiply(a, b, a);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a.e[i], separate.e[i]);
  ExpectNear(a.t, separate.t, 0);
  Point3F p(1, 2, 3), q;
  Point3F::MultiplyMatrix3F(p, b, q);
  Point3F::MultiplyMatrix3F(p, b, p);
  ExpectNear(p, q, 0);
}

}  // namespace

// The angles come back from the rotation they built, in the general case and at the two
// poles where only the sum of y and z is known.
TEST(EulerF, FromMatrixInvertsSetFromAngles) {
  struct Case {
    EulerF in;
    EulerF expected;
  };
  // A quarter turn about x, where y and z turn about the same line. FromMatrix then reports y as 0
  // and puts the rest in z: 0.25 + 0.5 = 0.75 at +half, and 0.5 - 0.25 = 0.25 at -half.
  const f32 half = 1.5707963f;
  const Case cases[] = {
      {EulerF(0.3f, -0.7f, 2.1f), EulerF(0.3f, -0.7f, 2.1f)},
      {EulerF(-1.2f, 2.9f, -0.4f), EulerF(-1.2f, 2.9f, -0.4f)},
      {EulerF(0.0f, 0.0f, 1.0f), EulerF(0.0f, 0.0f, 1.0f)},
      {EulerF(half, 0.25f, 0.5f), EulerF(half, 0.0f, 0.75f)},
      {EulerF(-half, 0.25f, 0.5f), EulerF(-half, 0.0f, 0.25f)},
  };
  for (const Case& c : cases) {
    RMatrix3F m;
    m.Set(c.in);
    // Start values that match no expected angle, so an angle left unwritten fails the check.
    EulerF out(9, 9, 9);
    EXPECT_EQ(EulerF::FromMatrix(m, &out), &out);
    // The tolerance is loose because of the poles: near a sine of 1, an error of 1e-7 in the sine
    // moves the angle by about 4e-4.
    EXPECT_NEAR(out.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-3f);
  }
}
