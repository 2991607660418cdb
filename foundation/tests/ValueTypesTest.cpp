/*
 * Pins down the arithmetic and comparison rules of the small point, rectangle and box types. The
 * expected floating-point results are mostly values that binary represents exactly, which is why
 * they can be compared for equality without a tolerance.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "foundation/Point.h"
#include "foundation/Rect.h"

namespace {

// Stops the build if either type gains its own copy operation or destructor, which would make
// copying it as raw bytes invalid.
static_assert(std::is_trivially_copyable_v<Point3F> && std::is_trivially_copyable_v<RectI>);

TEST(Point2I, InequalityIsFalseOnlyWhenBothMatch) {
  const struct {
    Point2I a, b;
    bool differ;
  } cases[] = {
      {{1, 2}, {1, 2}, false},
      {{1, 2}, {1, 3}, true},
      {{1, 2}, {0, 2}, true},
      {{1, 2}, {2, 1}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a != c.b, c.differ);
    EXPECT_EQ(c.a == c.b, !c.differ);
  }
}

TEST(Point2I, ArithmeticAndShifts) {
  Point2I p(10, -20);
  p += Point2I(1, 2);
  EXPECT_EQ(p, Point2I(11, -18));
  p -= Point2I(1, 2);
  p.SubtractBoth(5);
  EXPECT_EQ(p, Point2I(5, -25));
  p >>= 2;
  EXPECT_EQ(p, Point2I(1, -7));  // arithmetic: -25 >> 2 is -7
  // Bits dropped by the right shift do not come back: x went from 5 to 1 and now becomes 8.
  p <<= 3;
  EXPECT_EQ(p, Point2I(8, -56));
  Point3I q(-9, 16, -1);
  // Negative values round downwards: -9 gives -5 and -1 stays -1, where dividing by two would give
  // -4 and 0.
  q >>= 1;
  EXPECT_EQ(q, Point3I(-5, 8, -1));
  EXPECT_EQ(Point2I(3, 4) - Point2I(1, 1), Point2I(2, 3));
}

TEST(Point3F, SetMinSetMaxAndEqualComponents) {
  Point3F p(1, 2, 3);
  p.SetMin(Point3F(1, 2, 3));
  EXPECT_EQ(p, Point3F(1, 2, 3));
  // Each component is chosen separately: x comes from the argument, y stays as it was and z is
  // equal in both.
  p.SetMin(Point3F(0, 5, 3));
  EXPECT_EQ(p, Point3F(0, 2, 3));
  p.SetMax(Point3F(1, 1, 4));
  EXPECT_EQ(p, Point3F(1, 2, 4));
  Point2F q(1, 2);
  q.SetMax(Point2F(-1, 3));
  EXPECT_EQ(q, Point2F(1, 3));
}

TEST(Point3F, ComponentWiseOperations) {
  Point3F p(1, 2, 3);
  p += Point3F(1, 1, 1);
  p *= 2.0f;
  EXPECT_EQ(p, Point3F(4, 6, 8));
  p.DivideBy(2.0f);
  p.Negate();
  EXPECT_EQ(p, Point3F(-2, -3, -4));
  // The factor is 3.0 / 2.0 = 1.5, so -3 becomes -4.5.
  p.ScaleByRatio(3.0, 2.0);
  EXPECT_EQ(p, Point3F(-3, -4.5f, -6));
  Point3D d(1, 2, 3);
  d -= Point3D(0.5, 0.5, 0.5);
  EXPECT_EQ(d, Point3D(0.5, 1.5, 2.5));
  EulerF e(0.1f, 0.2f, 0.3f);
  EXPECT_FLOAT_EQ(e.y, 0.2f);
}

TEST(RectI, IsInclusiveOnAllFourEdges) {
  // The maximum corner belongs to the rectangle, so this one covers 640 by 480 whole positions and
  // x = 640 is the first one outside.
  const RectI r(0, 0, 639, 479);
  const struct {
    Point2I p;
    bool inside;
  } cases[] = {
      {{0, 0}, true},    {{639, 479}, true}, {{639, 0}, true}, {{0, 479}, true},
      {{640, 0}, false}, {{0, 480}, false},  {{-1, 0}, false}, {{0, -1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(RectI, AccessorsAndMoves) {
  RectI r(Point2I(1, 2), Point2I(3, 4));
  EXPECT_EQ(r.Left(), 1);
  EXPECT_EQ(r.Top(), 2);
  EXPECT_EQ(r.Right(), 3);
  EXPECT_EQ(r.Bottom(), 4);
  // Right() gives access to the stored edge itself. The move then shifts both corners, turning (1,
  // 2, 30, 4) into (11, 22, 40, 24).
  r.Right() = 30;
  r += Point2I(10, 20);
  EXPECT_EQ(r, RectI(11, 22, 40, 24));
  r -= Point2I(11, 22);
  EXPECT_EQ(r, RectI(0, 0, 29, 2));
  RectI copy(r);
  EXPECT_EQ(copy, r);
}

TEST(Box2F, CornerConstructorOrdersPerComponent) {
  const Box2F box = Box2F::FromCorners(Point2F(5, -1), Point2F(2, 7));
  EXPECT_EQ(box.min, Point2F(2, -1));
  EXPECT_EQ(box.max, Point2F(5, 7));
  // The plain constructor keeps the corners as given, so min.x may exceed max.x; callers with
  // unordered corners need FromCorners.
  const Box2F raw(Point2F(5, -1), Point2F(2, 7));
  EXPECT_EQ(raw.min, Point2F(5, -1));
  EXPECT_EQ(raw.max, Point2F(2, 7));
}

}  // namespace
