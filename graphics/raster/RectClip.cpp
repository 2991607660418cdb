/*
 * Tests shapes against rectangles and cuts lines, span lists and blit rectangles to fit them.
 * Right and bottom edges are inclusive throughout, so a rectangle with left equal to right is one
 * pixel wide. The functions keep no state and change their arguments in place; several leave them
 * partly cut when they report that nothing remains. ClipSpanListToRect answers the other way round
 * from the rest: true means there is nothing to draw.
 */
#include "graphics/raster/RectClip.h"

#include <algorithm>
#include <utility>

#include "graphics/raster/SpanList.h"

namespace {

// 16.16 quotient and product, in 64 bits so that coordinates far off the surface clip too.
i64 FixedDiv64(i64 a, i64 b) { return b == 0 ? 0 : (a * 65536) / b; }
// The shift rounds down, also for negative products: half of 3 gives 1, half of -3 gives -2.
i64 FixedMul64(i64 t, i64 d) { return (t * d) >> 16; }

}  // namespace

bool PointInRect(const Point2I& p, const RectI& r) {
  return r.Left() <= p.x && p.x <= r.Right() && r.Top() <= p.y && p.y <= r.Bottom();
}

// Two opposite corners are enough as long as inner has its edges in order.
bool RectInRect(const RectI& inner, const RectI& outer) {
  return PointInRect(inner.upperLeft, outer) && PointInRect(inner.lowerRight, outer);
}

// A rectangle is convex, so vertices inside it mean the whole polygon is inside. A polygon with a
// vertex array but no vertices counts as inside.
bool PolygonInRect(const GFXPolygon& polygon, const RectI& rect) {
  if (!polygon.vertices) return false;
  for (i32 i = 0; i < polygon.vertexCount; ++i) {
    const GFXPolyVertex* v = polygon.vertices[i];
    if (!v || !PointInRect(Point2I(v->x, v->y), rect)) return false;
  }
  return true;
}

// rect is overwritten even when the result is false, and then has its edges out of order.
bool IntersectRect(RectI* rect, const RectI& clip) {
  rect->Left() = std::max(rect->Left(), clip.Left());
  rect->Top() = std::max(rect->Top(), clip.Top());
  rect->Right() = std::min(rect->Right(), clip.Right());
  rect->Bottom() = std::min(rect->Bottom(), clip.Bottom());
  return rect->Left() <= rect->Right() && rect->Top() <= rect->Bottom();
}

// Gives the bounding box, including any gap between the two. An empty rectangle is not ignored;
// its coordinates still count.
void UnionRect(const RectI& a, const RectI& b, RectI* out) {
  out->Set(std::min(a.Left(), b.Left()), std::min(a.Top(), b.Top()), std::max(a.Right(), b.Right()),
           std::max(a.Bottom(), b.Bottom()));
}

// Cuts in x with the ends sorted by x, then in y with the ends sorted by y. from and to are
// written only on success.
bool ClipLineToRect(Point2I* from, Point2I* to, const RectI& rect) {
  i64 x0 = from->x, y0 = from->y, x1 = to->x, y1 = to->y;
  const i64 left = rect.Left(), top = rect.Top(), right = rect.Right(), bottom = rect.Bottom();
  if ((x0 > right && x1 > right) || (x0 < left && x1 < left) || (y0 > bottom && y1 > bottom) ||
      (y0 < top && y1 < top)) {
    return false;
  }
  bool swapped = false;
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    swapped = !swapped;
  }
  if (x0 < left) {
    // x1 is at least left here, or the first test would have returned, so the divisor is positive.
    // From (-10, 0) to (30, 40) with left 0, t is 16384, a quarter, and the start becomes (0, 10).
    const i64 t = FixedDiv64(left - x0, x1 - x0);
    y0 += FixedMul64(t, y1 - y0);
    x0 = left;
  }
  if (x1 > right) {
    // Works from the start as already cut, so x0 and y0 must be up to date before this step.
    const i64 t = FixedDiv64(right - x0, x1 - x0);
    y1 = y0 + FixedMul64(t, y1 - y0);
    x1 = right;
  }
  // Catches lines that pass a corner. With a rectangle of 0 to 10, the line (-10, 5) to (5, 20)
  // passes the first test, but its start is cut to (0, 14), leaving both ends below.
  if ((y0 > bottom && y1 > bottom) || (y0 < top && y1 < top)) return false;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    swapped = !swapped;
  }
  if (y0 < top) {
    const i64 t = FixedDiv64(top - y0, y1 - y0);
    x0 += FixedMul64(t, x1 - x0);
    y0 = top;
  }
  if (y1 > bottom) {
    const i64 t = FixedDiv64(bottom - y0, y1 - y0);
    x1 = x0 + FixedMul64(t, x1 - x0);
    y1 = bottom;
  }
  // What the cuts leave lies on the rectangle; anything else is not drawn.
  if (x0 < left || x0 > right || x1 < left || x1 > right || y0 < top || y1 > bottom) return false;
  // Each sort flips the flag, so two swaps cancel out and the ends go back in the caller's
  // direction.
  if (swapped) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  from->Set(static_cast<i32>(x0), static_cast<i32>(y0));
  to->Set(static_cast<i32>(x1), static_cast<i32>(y1));
  return true;
}

// Spans cut away sideways stay in the list with a flag, so false does not promise that a visible
// span is left.
bool ClipSpanListToRect(SpanList& list, const RectI& clip, RectI* bounds) {
  if (!list.first || list.rows <= 0) return true;
  const i64 lastRow = static_cast<i64>(list.top) + list.rows - 1;
  if (list.top > clip.Bottom() || lastRow < clip.Top()) return true;
  if (list.top < clip.Top()) {
    // The builders lay the first span of each row at consecutive records.
    const i64 skip = static_cast<i64>(clip.Top()) - list.top;
    // One record per skipped row: with the list at row 5 and the clip top at 8, the new first span
    // lies 3 records further on.
    const i64 index = (list.first - list.records) + skip;
    if (!list.records || index < 0 || index >= list.capacity) return true;
    list.first = list.records + index;
    list.top = clip.Top();
  }
  i32 row = list.top;
  SpanRecord* previous = nullptr;
  for (SpanRecord* r = list.first; r; previous = r, r = r->next) {
    // The first span belongs to list.top whatever its flag says; later flagged spans each start a
    // new row.
    if (r != list.first && (r->flags & SpanNewRow)) ++row;
    if (row > clip.Bottom()) {
      // Rows only go down the list, so everything from here on can be unlinked at once.
      if (previous) previous->next = nullptr;
      break;
    }
    // Skipped only after the row count above, because a hidden span may still be the one that
    // opens its row.
    if (r->flags & SpanClippedAway) continue;
    const i64 start = r->x;
    // Taken before the cuts and still right after them, as moving the start does not move the end.
    // With x 2, length 10 and a clip of 5 to 9, the left cut gives x 5, length 7, and the right
    // cut length 4.
    const i64 end = start + r->length;
    if (r->length < 0 || start > clip.Right() || end < clip.Left()) {
      r->flags |= SpanClippedAway;
      continue;
    }
    if (start < clip.Left()) {
      r->x = clip.Left();
      r->length = static_cast<i32>(end - clip.Left());
      r->flags |= SpanLeftClipped;
      r->clipLeft = r->x;
    }
    if (end > clip.Right()) {
      r->length = clip.Right() - r->x;
      r->flags |= SpanRightClipped;
      r->clipRight = clip.Right();
    }
  }
  // lastRow is an absolute row from before the top moved: rows 5 to 14 clipped to 8 to 12 leave 5.
  list.rows = static_cast<i32>(std::min<i64>(lastRow, clip.Bottom()) - list.top + 1);
  list.first->flags &= ~SpanNewRow;
  // Only the vertical bounds are set; left and right keep the caller's values.
  if (bounds) {
    bounds->Top() = list.top;
    bounds->Bottom() = list.top + list.rows - 1;
  }
  return false;
}

// Hidden spans still count toward the row but are not tested. An empty list is inside.
bool SpanListInRect(const SpanList& list, const RectI& rect) {
  i32 row = list.top;
  for (const SpanRecord* r = list.first; r; r = r->next) {
    if (r != list.first && (r->flags & SpanNewRow)) ++row;
    if (r->flags & SpanClippedAway) continue;
    if (row < rect.Top() || row > rect.Bottom() || r->x < rect.Left() ||
        r->x + r->length > rect.Right()) {
      return false;
    }
  }
  return true;
}

// For copies at the same size: what the destination loses at an edge, the source loses too. Only
// the source is tested at the end, so both must start equally large. Both are changed even on
// false.
bool ClipBlitToRect(RectI* source, RectI* destination, const RectI& clip) {
  const i32 cutLeft = std::max(0, clip.Left() - destination->Left());
  const i32 cutTop = std::max(0, clip.Top() - destination->Top());
  const i32 cutRight = std::max(0, destination->Right() - clip.Right());
  const i32 cutBottom = std::max(0, destination->Bottom() - clip.Bottom());
  destination->Left() += cutLeft;
  destination->Top() += cutTop;
  destination->Right() -= cutRight;
  destination->Bottom() -= cutBottom;
  source->Left() += cutLeft;
  source->Top() += cutTop;
  source->Right() -= cutRight;
  source->Bottom() -= cutBottom;
  return source->Left() <= source->Right() && source->Top() <= source->Bottom();
}

bool ClipBlitRects(RectI* source, const RectI& bitmapBounds, RectI* destination,
                   const RectI& clip) {
  if (source->Left() > source->Right() || source->Top() > source->Bottom()) return false;
  // The source to the bitmap, the destination alike.
  const i64 cutLeft = std::max<i64>(0, static_cast<i64>(bitmapBounds.Left()) - source->Left());
  const i64 cutTop = std::max<i64>(0, static_cast<i64>(bitmapBounds.Top()) - source->Top());
  const i64 cutRight = std::max<i64>(0, static_cast<i64>(source->Right()) - bitmapBounds.Right());
  const i64 cutBottom =
      std::max<i64>(0, static_cast<i64>(source->Bottom()) - bitmapBounds.Bottom());
  const i64 width = static_cast<i64>(source->Right()) - source->Left() + 1;
  const i64 height = static_cast<i64>(source->Bottom()) - source->Top() + 1;
  // Checked before anything is written, so a source wholly off the bitmap leaves both rectangles
  // as they were.
  if (cutLeft + cutRight >= width || cutTop + cutBottom >= height) return false;
  source->Left() += static_cast<i32>(cutLeft);
  source->Top() += static_cast<i32>(cutTop);
  source->Right() -= static_cast<i32>(cutRight);
  source->Bottom() -= static_cast<i32>(cutBottom);
  destination->Left() += static_cast<i32>(cutLeft);
  destination->Top() += static_cast<i32>(cutTop);
  destination->Right() -= static_cast<i32>(cutRight);
  destination->Bottom() -= static_cast<i32>(cutBottom);
  // The destination has already followed the source's cuts, so this tests the part that really has
  // pixels.
  if (destination->Left() > clip.Right() || destination->Right() < clip.Left() ||
      destination->Top() > clip.Bottom() || destination->Bottom() < clip.Top()) {
    return false;
  }
  return ClipBlitToRect(source, destination, clip);
}

bool ClipStretchRects(RectI* source, RectI* destination, const RectI& clip, i32* skipX, i32* skipY,
                      u32 flags) {
  const i64 dw = static_cast<i64>(destination->Right()) - destination->Left() + 1;
  const i64 dh = static_cast<i64>(destination->Bottom()) - destination->Top() + 1;
  const i64 sw = static_cast<i64>(source->Right()) - source->Left() + 1;
  const i64 sh = static_cast<i64>(source->Bottom()) - source->Top() + 1;
  // Also keeps the divisions by dw and dh below from dividing by zero.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  const i64 cutLeft = std::max<i64>(0, static_cast<i64>(clip.Left()) - destination->Left());
  const i64 cutTop = std::max<i64>(0, static_cast<i64>(clip.Top()) - destination->Top());
  const i64 cutRight = std::max<i64>(0, static_cast<i64>(destination->Right()) - clip.Right());
  const i64 cutBottom = std::max<i64>(0, static_cast<i64>(destination->Bottom()) - clip.Bottom());
  if (cutLeft + cutRight >= dw || cutTop + cutBottom >= dh) return false;
  destination->Left() += static_cast<i32>(cutLeft);
  destination->Top() += static_cast<i32>(cutTop);
  destination->Right() -= static_cast<i32>(cutRight);
  destination->Bottom() -= static_cast<i32>(cutBottom);
  // Destination cuts are scaled to source pixels and truncated: 25 of 100 columns from a source 50
  // wide removes 12. As less than the whole destination is cut, at least one source pixel remains.
  source->Left() += static_cast<i32>(cutLeft * sw / dw);
  source->Top() += static_cast<i32>(cutTop * sh / dh);
  source->Right() -= static_cast<i32>(cutRight * sw / dw);
  source->Bottom() -= static_cast<i32>(cutBottom * sh / dh);
  // The skips are in destination pixels, not source pixels. With bit 0 of flags set, the columns
  // cut on the right are reported instead.
  if (skipX) *skipX = static_cast<i32>((flags & 1) ? cutRight : cutLeft);
  if (skipY) *skipY = static_cast<i32>(cutTop);
  return source->Left() <= source->Right() && source->Top() <= source->Bottom();
}

// b limits a and d limits c, and each cut is applied to both so that they stay paired. If b moves
// a's left from 0 to 3 and d then takes 2 more from c, a starts at 5 and dx is 5. On false, dx and
// dy are not written.
bool ClipRectPair(RectI* a, const RectI& b, RectI* c, const RectI& d, i32* dx, i32* dy) {
  const Point2I start = a->upperLeft;
  if (!ClipBlitToRect(c, a, b)) return false;
  if (!ClipBlitToRect(a, c, d)) return false;
  if (dx) *dx = a->Left() - start.x;
  if (dy) *dy = a->Top() - start.y;
  return true;
}

void SwapInts(i32& a, i32& b) { std::swap(a, b); }
