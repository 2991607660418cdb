// Rectangles and boxes. RectI is inclusive on all four edges: a surface of w by h pixels
// is (0, 0, w - 1, h - 1).
#pragma once

#include "foundation/Point.h"

// The size follows from the inclusive edges as right - left + 1 by bottom - top + 1: (0, 0, 639,
// 479) covers 640 by 480 pixels. The corners are kept as given, without ordering them.
struct RectI {
  RectI() = default;
  RectI(i32 left, i32 top, i32 right, i32 bottom)
      : upperLeft(left, top), lowerRight(right, bottom) {}
  RectI(const Point2I& ul, const Point2I& lr) : upperLeft(ul), lowerRight(lr) {}
  RectI(const RectI&) = default;
  RectI& operator=(const RectI&) = default;

  RectI& Set(i32 left, i32 top, i32 right, i32 bottom) {
    upperLeft.Set(left, top);
    lowerRight.Set(right, bottom);
    return *this;
  }

  i32& Left() { return upperLeft.x; }
  i32& Top() { return upperLeft.y; }
  i32& Right() { return lowerRight.x; }
  i32& Bottom() { return lowerRight.y; }
  i32 Left() const { return upperLeft.x; }
  i32 Top() const { return upperLeft.y; }
  i32 Right() const { return lowerRight.x; }
  i32 Bottom() const { return lowerRight.y; }

  // Both corners move by the same amount, so the size stays as it was.
  RectI& operator+=(const Point2I& p) {
    upperLeft += p;
    lowerRight += p;
    return *this;
  }
  RectI& operator-=(const Point2I& p) {
    upperLeft -= p;
    lowerRight -= p;
    return *this;
  }
  bool operator==(const RectI& r) const {
    return upperLeft == r.upperLeft && lowerRight == r.lowerRight;
  }
  bool operator!=(const RectI& r) const { return !(*this == r); }

  // Both edges count as inside.
  bool Contains(const Point2I& p) const {
    // A rectangle whose right edge is left of its left edge, or bottom above its top, contains no
    // point.
    return p.x >= upperLeft.x && p.x <= lowerRight.x && p.y >= upperLeft.y && p.y <= lowerRight.y;
  }

  Point2I upperLeft;
  Point2I lowerRight;
};

struct Box2F {
  Box2F() = default;
  // Copies both corners as they are.
  Box2F(const Point2F& min_, const Point2F& max_) : min(min_), max(max_) {}
  // Orders two arbitrary corners per component.
  static Box2F FromCorners(const Point2F& a, const Point2F& b) {
    Box2F box(a, b);
    // Corners (5, 1) and (2, 7) become min (2, 1) and max (5, 7).
    box.min.SetMin(b);
    box.max.SetMax(a);
    return box;
  }

  Point2F min;
  Point2F max;
};

// Nothing orders the corners here; the caller passes min and max already sorted.
struct Box3F {
  Box3F() = default;
  Box3F(const Point3F& min_, const Point3F& max_) : min(min_), max(max_) {}

  Point3F min;
  Point3F max;
};

// Fails the build if padding or another member changes these sizes.
static_assert(sizeof(RectI) == 16);
static_assert(sizeof(Box2F) == 16 && sizeof(Box3F) == 24);
