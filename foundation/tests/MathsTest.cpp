/*
 * Checks the integer, floating-point and 16.16 fixed-point helpers, mostly with tables of input
 * and exact result. The rows gather where such code tends to go wrong: around perfect squares, at
 * the ends of the 32-bit range, at halves and at zero divisors. The last test also watches the
 * floating-point environment, which the conversion must leave as it was.
 */
#include "foundation/Maths.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "foundation/Point.h"

namespace {

TEST(IntegerSqrt, FloorOfTheRoot) {
  const struct {
    u32 n, root;
  } cases[] = {
      {0, 0},
      {1, 1},
      {2, 1},
      {3, 1},
      {4, 2},
      {15, 3},
      {16, 4},
      {17, 4},
      {24, 4},
      {25, 5},
      {65535u * 65535u, 65535},
      {65535u * 65535u - 1, 65534},
      {0x80000000u, 46340},
      {0xFFFFFFFFu, 65535},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerSqrt(c.n), c.root) << c.n;
  // The root r is the floor exactly when r * r <= n < (r + 1) * (r + 1); for n = 24 that is 16 <=
  // 24 < 25.
  for (u32 n = 0; n < 70000; ++n) {
    const u32 r = IntegerSqrt(n);
    ASSERT_TRUE(static_cast<u64>(r) * r <= n && static_cast<u64>(r + 1) * (r + 1) > n) << n;
  }
  // The root of the largest 64-bit value is still 2^32 - 1, since the square of 2^32 is 2^64, one
  // more than the input.
  EXPECT_EQ(IntegerSqrt64(0xFFFFFFFFFFFFFFFFull), 0xFFFFFFFFu);
  EXPECT_EQ(IntegerSqrt64(1ull << 62), 1u << 31);
}

// 46341 squared is 2147488281, just above INT32_MAX. For (50000, 50000) the sum is 5000000000, too
// much even for 32 unsigned bits, and its root 70710.67 is cut to 70710.
TEST(Point2I, LengthDoesNotOverflowPastFortySixThousand) {
  const struct {
    Point2I p;
    i32 length;
  } cases[] = {
      {{3, 4}, 5},
      {{-3, -4}, 5},
      {{0, 0}, 0},
      {{46341, 0}, 46341},
      {{50000, 50000}, 70710},
      {{-65536, 65536}, 92681},
      {{INT32_MIN, INT32_MIN}, INT32_MAX},  // beyond the result's range
  };
  for (const auto& c : cases) EXPECT_EQ(c.p.Length(), c.length) << c.p.x << "," << c.p.y;
}

TEST(Maths, LengthsAndScaling) {
  EXPECT_DOUBLE_EQ(Point3F(2, 3, 6).Length(), 7.0);
  Point3F v(3, 0, 4);
  v.ScaleTo(10.0f);
  EXPECT_FLOAT_EQ(v.x, 6.0f);
  EXPECT_FLOAT_EQ(v.z, 8.0f);
  EXPECT_DOUBLE_EQ(Point3D(1, 2, 2).Length(), 3.0);
  EXPECT_DOUBLE_EQ(Point3D::Distance(Point3D(1, 1, 1), Point3D(4, 5, 1)), 5.0);
}

TEST(Maths, TrigonometryAndSmallHelpers) {
  // The x part comes first here, the reverse of std::atan2: (1, 0) gives 0 and (0, 1) gives a
  // quarter turn.
  EXPECT_EQ(ATan2F(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(ATan2F(0, 1), static_cast<f32>(M_PI / 2));
  EXPECT_FLOAT_EQ(ATan2F(-1, 0), static_cast<f32>(M_PI));
  f32 angle = 0.5f, s = 0, c = 0;
  EXPECT_EQ(SinCos(&angle, &s, &c), &angle);
  EXPECT_FLOAT_EQ(s, std::sin(0.5f));
  EXPECT_FLOAT_EQ(c, std::cos(0.5f));
  f64 da = 1.0, ds = 0, dc = 0;
  SinCos(&da, &ds, &dc);
  EXPECT_DOUBLE_EQ(ds, std::sin(1.0));
  EXPECT_DOUBLE_EQ(dc, CosDouble(1.0));
  EXPECT_DOUBLE_EQ(SinDouble(1.0), std::sin(1.0));
  EXPECT_DOUBLE_EQ(SquareF(1.5f), 2.25);
  // Squared in double precision: a float square would overflow.
  EXPECT_DOUBLE_EQ(SquareF(1e30f), static_cast<f64>(1e30f) * static_cast<f64>(1e30f));
  EXPECT_EQ(IntMin(3, -4), -4);
  EXPECT_EQ(IntMax(3, -4), 3);
  EXPECT_EQ(IntMin(7, 7), 7);
}

TEST(FixedPoint, ProductAndQuotient) {
  const struct {
    i32 a, b, mul, div;
  } cases[] = {
      {0x10000, 0x10000, 0x10000, 0x10000},    // 1 x 1, 1 / 1
      {0x30000, 0x8000, 0x18000, 0x60000},     // 3 x 0.5, 3 / 0.5
      {-0x10000, 0x18000, -0x18000, -0xAAAA},  // the quotient truncates toward zero
      {-1, 1, -1, -0x10000},                   // the product's shift rounds toward minus infinity
      {1, 1, 0, 0x10000},
      {0x7FFFFFFF, 0x10000, 0x7FFFFFFF, 0x7FFFFFFF},  // quotient saturates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedMul(c.a, c.b), c.mul) << c.a << " * " << c.b;
    EXPECT_EQ(FixedDiv(c.a, c.b), c.div) << c.a << " / " << c.b;
  }
  EXPECT_EQ(FixedMul(0x40000000, 0x40000000), static_cast<i32>(0x00000000));  // low 32 bits of 2^44
  // A zero divisor gives the limit on the dividend's side, and 0 / 0 gives 0. Unlike the product
  // above, which wraps, a quotient that is too large stops at the limit.
  EXPECT_EQ(FixedDiv(5, 0), INT32_MAX);
  EXPECT_EQ(FixedDiv(-5, 0), INT32_MIN);
  EXPECT_EQ(FixedDiv(0, 0), 0);
  EXPECT_EQ(FixedDiv(INT32_MIN, -1), INT32_MAX);
}

TEST(FloatToIntRound, NearestEvenAndSaturating) {
  const f32 inf = std::numeric_limits<f32>::infinity();
  const struct {
    f32 v;
    i32 r;
  } cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {-0.5f, 0},
      {-1.5f, -2},
      {-2.5f, -2},
      {2.4f, 2},
      {-2.6f, -3},
      {2147483520.0f, 2147483520},
      {2147483648.0f, INT32_MAX},
      {-2147483648.0f, INT32_MIN},
      {-3e9f, INT32_MIN},
      {inf, INT32_MAX},
      {-inf, INT32_MIN},
      {std::numeric_limits<f32>::quiet_NaN(), 0},
  };
  // Exception flags stay set until cleared, so earlier ones must go first. At the end FE_INVALID
  // must still be clear, even after the NaN and the out-of-range rows.
  std::feclearexcept(FE_ALL_EXCEPT);
  const int mode = std::fegetround();
  for (const auto& c : cases) {
    // The start value is not a result in the table, so a call that leaves r unwritten shows up.
    i32 r = 12345;
    FloatToIntRound(&c.v, &r);
    EXPECT_EQ(r, c.r) << c.v;
  }
  EXPECT_EQ(std::fegetround(), mode);
  EXPECT_FALSE(std::fetestexcept(FE_INVALID));
}

}  // namespace
