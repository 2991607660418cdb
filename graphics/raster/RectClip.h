// Integer rectangle, line, span-list and blit clipping. Rectangles are inclusive on all four
// sides.
#pragma once

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "graphics/GFXPolygon.h"

struct SpanList;

bool PointInRect(const Point2I& point, const RectI& rect);
bool RectInRect(const RectI& inner, const RectI& outer);
bool PolygonInRect(const GFXPolygon& polygon, const RectI& rect);
// rect becomes its intersection with clip; true when at least one pixel remains.
bool IntersectRect(RectI* rect, const RectI& clip);
void UnionRect(const RectI& a, const RectI& b, RectI* out);
// Clips the segment to the rectangle (16.16 parameters, 64-bit intermediates); false when
// nothing is left. The points come back in the caller's order.
bool ClipLineToRect(Point2I* from, Point2I* to, const RectI& rect);
// Clips every span of the list to the rectangle; true when nothing is left. bounds receives
// the visible rows' top and bottom.
bool ClipSpanListToRect(SpanList& list, const RectI& clip, RectI* bounds);
bool SpanListInRect(const SpanList& list, const RectI& rect);
// Cuts the destination to the clip and the source by the same amount on each side; true when
// the source keeps a pixel.
bool ClipBlitToRect(RectI* source, RectI* destination, const RectI& clip);
// First cuts the source to the bitmap and the destination by the same amounts, then the
// destination to the clip and the source likewise.
bool ClipBlitRects(RectI* source, const RectI& bitmapBounds, RectI* destination, const RectI& clip);
// Clips a scaled blit: each destination side outside the clip moves onto it and the matching
// source side moves by (pixels cut x source extent) / destination extent. skipX and skipY are
// the destination pixels cut on the side where the walk starts: the left, or the right with
// flags bit 0 (the row is written right to left); always the top for y. True when both
// rectangles keep a pixel.
bool ClipStretchRects(RectI* source, RectI* destination, const RectI& clip, i32* skipX, i32* skipY,
                      u32 flags);
// Clips a to b and c to d, moving the other rectangle by the same amounts; dx, dy receive the
// movement of a's top-left corner.
bool ClipRectPair(RectI* a, const RectI& b, RectI* c, const RectI& d, i32* dx, i32* dy);
void SwapInts(i32& a, i32& b);
