/*
 * Does arithmetic on rectangles the caller owns, plus one scaled integer division, without shared
 * state. A null pointer makes the functions answer false and write nothing, except that
 * IsRectEmpty calls null empty. SubtractRect builds on IntersectRect, while the others stand
 * alone.
 */
#include <algorithm>

#include "platform/base/WinTypes.h"

namespace plat {

bool SetRect(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!rect) return false;
  *rect = Rect{left, top, right, bottom};
  return true;
}

bool SetRectEmpty(Rect* rect) {
  if (!rect) return false;
  *rect = Rect{};
  return true;
}

bool CopyRect(Rect* to, const Rect* from) {
  if (!to || !from) return false;
  *to = *from;
  return true;
}

bool IsRectEmpty(const Rect* rect) { return !rect || rect->IsEmpty(); }

bool EqualRect(const Rect* a, const Rect* b) { return a && b && *a == *b; }

bool PtInRect(const Rect* rect, Point p) {
  // Right and bottom lie outside: from 0 to 10, x = 9 is inside and x = 10 is not.
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

bool OffsetRect(Rect* rect, int32_t dx, int32_t dy) {
  if (!rect) return false;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return true;
}

bool InflateRect(Rect* rect, int32_t dx, int32_t dy) {
  if (!rect) return false;
  // Each side moves, so the width grows by twice dx; negative values shrink it.
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return true;
}

bool IntersectRect(Rect* result, const Rect* a, const Rect* b) {
  if (!result || !a || !b) return false;
  // Built in a local first, so result may be the same object as a or b.
  Rect r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.IsEmpty()) {
    *result = Rect{};
    return false;
  }
  *result = r;
  return true;
}

bool UnionRect(Rect* result, const Rect* a, const Rect* b) {
  if (!result || !a || !b) return false;
  if (a->IsEmpty() && b->IsEmpty()) {
    *result = Rect{};
    return false;
  }
  // An empty rectangle is ignored, so its position does not stretch the union.
  if (a->IsEmpty()) {
    *result = *b;
    return true;
  }
  if (b->IsEmpty()) {
    *result = *a;
    return true;
  }
  *result = Rect{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  return true;
}

// As on the original: b only takes something off a when it covers a whole side of it.
bool SubtractRect(Rect* result, const Rect* a, const Rect* b) {
  if (!result || !a || !b) return false;
  Rect r = *a;
  Rect i;
  if (IntersectRect(&i, a, b)) {
    // Taking (0,0,10,4) from (0,0,10,10) leaves (0,4,10,10), while (2,2,5,5) changes nothing.
    if (i.left == a->left && i.right == a->right) {
      if (i.top == a->top)
        r.top = i.bottom;
      else if (i.bottom == a->bottom)
        r.bottom = i.top;
    } else if (i.top == a->top && i.bottom == a->bottom) {
      if (i.left == a->left)
        r.left = i.right;
      else if (i.right == a->right)
        r.right = i.left;
    }
  }
  *result = r;
  return !r.IsEmpty();
}

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  // Rounds half away from zero, as the original does.
  int64_t half = (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator) / 2;
  int64_t result;
  // For -7 * 1 / 2, half is 1 and (-7 - 1) / 2 gives -4.
  if ((product < 0) != (denominator < 0)) {
    result = (product - ((product < 0) ? half : -half)) / denominator;
  } else {
    result = (product + ((product < 0) ? -half : half)) / denominator;
  }
  // Overflow answers -1, just like a zero denominator.
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int32_t>(result);
}

}  // namespace plat
