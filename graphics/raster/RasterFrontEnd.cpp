/*
 * Turns a caller's polygon into a scaled and clipped working copy, and drives the rows of
 * rectangle fills. A polygon is first prepared into a RasterPolygonStore, then cut along x and
 * along y; each step writes its own part of the store and returns a pointer into it. Untouched
 * vertices travel by pointer, so the caller's vertices and the earlier steps' tables must stay
 * intact until the result has been used. Rectangles skip that path: RunRectRows puts small row
 * routines into the RasterState and runs the chain until the rows are used up.
 */
#include "graphics/raster/RasterFrontEnd.h"

#include <cstring>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/raster/SpanStages.h"

// Shared by its users, so one polygon at a time: a pointer into it is good only until the next
// polygon overwrites that step.
RasterPolygonStore gRasterPolygons;

namespace {

// A negative shift moves right. Counts are held to 31 because shifting a 32-bit value by 32 or
// more is undefined.
i32 ShiftBy(i32 value, i32 shift) {
  if (shift >= 0) return ShiftLeft(value, shift > 31 ? 31 : shift);
  return value >> (-shift > 31 ? 31 : -shift);
}

// The weights add up to one, with each term truncated by itself: channels of 255 give 127 + 63 +
// 63 = 253.
i32 IntensityOf(const GFXPolyShade& shade) {
  return (shade.green >> 1) + (shade.red >> 2) + (shade.blue >> 2);
}

// ---- Polygon clipping ----

enum class Axis { X, Y };

struct ClipLines {
  i32 low;
  i32 high;
};

i32 Coord(const GFXPolyVertex& v, Axis axis) { return axis == Axis::X ? v.x : v.y; }

// A vertex exactly on a line counts as outside. Cross then finds t = 0 and emits a point at the
// same place, so the corner is not lost.
bool Inside(const GFXPolyVertex& v, Axis axis, const ClipLines& lines) {
  const i32 c = Coord(v, axis);
  return lines.low < c && c < lines.high;
}

// The difference is taken in f64, so coordinates far apart cannot overflow. The result truncates
// toward zero.
i32 Lerp(i32 a, i32 b, f64 t) {
  return FloatToIntTrunc(static_cast<f64>(a) + t * (static_cast<f64>(b) - static_cast<f64>(a)));
}

f32 Lerp(f32 a, f32 b, f64 t) {
  return static_cast<f32>(static_cast<f64>(a) + t * (static_cast<f64>(b) - a));
}

// Collects the output of one clip pass in a stage. The input must not be that same stage's
// polygon, since the tables are written while the input is still being read.
class ClipWriter {
 public:
  ClipWriter(RasterClipStage& stage, const RasterPolygon& in, Axis axis)
      : stage_(stage), in_(in), axis_(axis) {}

  // A vertex of the input, shared by pointer.
  void Keep(i32 i) {
    const GFXPolyVertex* v = in_.vertices[i];
    if (IsRepeat(v->x, v->y)) return;
    if (count_ >= kMaxClippedVertices) {
      // Remembered rather than cut short: Finish then reports 0 vertices instead of a polygon with
      // a corner missing.
      overflow_ = true;
      return;
    }
    stage_.vertices[count_] = in_.vertices[i];
    stage_.texCoords[count_] = in_.texCoords ? in_.texCoords[i] : nullptr;
    stage_.shades[count_] = in_.shades ? in_.shades[i] : nullptr;
    ++count_;
  }

  // The point on the line `line` of the edge from the outside end `out` to the other end.
  void Cross(i32 out, i32 other, i32 line) {
    const GFXPolyVertex& p = *in_.vertices[out];
    const GFXPolyVertex& q = *in_.vertices[other];
    // The divisor is never zero, because ClipAxis passes ends on different sides of the line. With
    // ends at -10 and 30 and the line at 0, t = 10 / 40 = 0.25. Measuring from the outside end
    // gives the same point whichever way the edge is walked.
    const f64 t = (static_cast<f64>(line) - Coord(p, axis_)) /
                  (static_cast<f64>(Coord(q, axis_)) - static_cast<f64>(Coord(p, axis_)));
    // Starts as a copy of the outside end, so z and w keep its values when their flags are not
    // set.
    GFXPolyVertex v = p;
    if (axis_ == Axis::X) {
      v.x = line;
      v.y = Lerp(p.y, q.y, t);
    } else {
      v.y = line;
      v.x = Lerp(p.x, q.x, t);
    }
    const u32 flags = in_.flags;
    if (flags & PolyInterpZ) v.z = Lerp(p.z, q.z, t);
    if (flags & PolyPerspective) v.w = Lerp(p.w, q.w, t);
    if (IsRepeat(v.x, v.y)) return;
    if (count_ >= kMaxClippedVertices || made_ >= kMaxClippedVertices) {
      overflow_ = true;
      return;
    }
    // Two counters: slot numbers the points made here, count_ the whole output, which also holds
    // kept vertices.
    const i32 slot = made_++;
    stage_.newVertices[slot] = v;
    stage_.vertices[count_] = &stage_.newVertices[slot];
    stage_.texCoords[count_] = nullptr;
    stage_.shades[count_] = nullptr;
    if ((flags & PolyTextured) && in_.texCoords) {
      const GFXPolyTexCoord& a = *in_.texCoords[out];
      const GFXPolyTexCoord& b = *in_.texCoords[other];
      stage_.newTexCoords[slot] = {Lerp(a.u, b.u, t), Lerp(a.v, b.v, t)};
      stage_.texCoords[count_] = &stage_.newTexCoords[slot];
    }
    if (in_.shades) {
      const GFXPolyShade& a = *in_.shades[out];
      const GFXPolyShade& b = *in_.shades[other];
      GFXPolyShade h = a;
      if (flags & (PolyHaze | PolyHazePixel)) h.haze = Lerp(a.haze, b.haze, t);
      // The software set-up reads the shade; the colour channels go along for the others.
      if (flags & PolyGouraud) h.shade = Lerp(a.shade, b.shade, t);
      if (flags & PolyRGB) {
        h.red = Lerp(a.red, b.red, t);
        h.green = Lerp(a.green, b.green, t);
        h.blue = Lerp(a.blue, b.blue, t);
      }
      stage_.newShades[slot] = h;
      stage_.shades[count_] = &stage_.newShades[slot];
    }
    ++count_;
  }

  RasterPolygon* Finish() {
    // The ring closes: a last vertex equal to the first is the same vertex.
    if (count_ > 1) {
      const GFXPolyVertex& a = *stage_.vertices[0];
      const GFXPolyVertex& b = *stage_.vertices[count_ - 1];
      // One removal is enough, as IsRepeat has already kept equal neighbours out.
      if (a.x == b.x && a.y == b.y) --count_;
    }
    RasterPolygon& out = stage_.polygon;
    // Carries over the flags, texture and other fields before the arrays and the count are
    // replaced.
    out = in_;
    out.vertices = stage_.vertices;
    out.texCoords = stage_.texCoords;
    out.shades = stage_.shades;
    out.vertexCount = overflow_ ? 0 : count_;
    return &out;
  }

 private:
  bool IsRepeat(i32 x, i32 y) const {
    if (count_ == 0) return false;
    const GFXPolyVertex& last = *stage_.vertices[count_ - 1];
    return last.x == x && last.y == y;
  }

  RasterClipStage& stage_;
  const RasterPolygon& in_;
  Axis axis_;
  i32 count_ = 0;
  i32 made_ = 0;
  bool overflow_ = false;
};

// Each edge (previous vertex p, current vertex q, starting with p = the last vertex) emits its
// crossing points in order along it, then q when q is inside. That is the sequence of "p when
// inside, then the edge's crossings" turned by one edge, so a polygon wholly inside comes out
// in its own order.
RasterPolygon* ClipAxis(RasterClipStage& stage, const RasterPolygon& in, Axis axis,
                        const ClipLines& lines) {
  ClipWriter out(stage, in, axis);
  const i32 n = in.vertexCount;
  if (n <= 0 || !in.vertices) return out.Finish();
  for (i32 i = 0, prev = n - 1; i < n; prev = i++) {
    const GFXPolyVertex& p = *in.vertices[prev];
    const GFXPolyVertex& q = *in.vertices[i];
    const bool pIn = Inside(p, axis, lines);
    const bool qIn = Inside(q, axis, lines);
    const i32 pc = Coord(p, axis);
    const i32 qc = Coord(q, axis);
    const bool pLow = pc <= lines.low;
    const bool qLow = qc <= lines.low;
    if (pIn && !qIn) {
      out.Cross(i, prev, qLow ? lines.low : lines.high);  // leaves
    } else if (!pIn && qIn) {
      out.Cross(prev, i, pLow ? lines.low : lines.high);  // enters
    } else if (!pIn && !qIn && pLow != qLow) {
      // Across both lines: the entry point, then the exit point, in order along the edge.
      out.Cross(prev, i, pLow ? lines.low : lines.high);
      out.Cross(i, prev, qLow ? lines.low : lines.high);
    }
    if (qIn) out.Keep(i);
  }
  return out.Finish();
}

// ---- Rectangle rows ----

RasterNext RectRowLoop(RasterState& s);

RasterNext RectRowExit(RasterState&) { return {nullptr}; }

// Reached through spanContinue or nextScanline once a row is finished. regionRow moves together
// with scanline, so the two keep their distance.
RasterNext RectRowStep(RasterState& s) {
  s.scanline = WrapAdd(s.scanline, 1);
  s.destRow += s.destStride;
  if (s.spanRegion) ++s.regionRow;
  return RectRowLoop(s);
}

RasterNext RectRowLoop(RasterState& s) {
  // segmentEnd is exclusive; an empty range ends the chain before a span is drawn.
  if (s.scanline >= s.segmentEnd) return {nullptr};
  s.spanY = s.scanline;
  return {s.spanStage};
}

}  // namespace

// May return null after part of the store, or the texture fields of s, has been overwritten, so
// the prepared polygon counts only when the result is not null.
RasterPolygon* PrepareRasterPolygon(RasterState& s, RasterPolygonStore& store,
                                    const GFXPolygon& polygon, u32 shadeShift, u32 hazeShift) {
  const i32 n = polygon.vertexCount;
  if (n < 0 || n > kMaxPreparedVertices || !polygon.vertices) return nullptr;
  const u32 flags = polygon.flags;
  const bool needShades = (flags & (PolyGouraud | PolyFlatShade | PolyHaze | PolyHazePixel)) != 0;
  if (needShades && !polygon.shades) return nullptr;
  if ((flags & PolyTextured) && (!polygon.texCoords || !polygon.texture)) return nullptr;

  RasterPolygon& out = store.prepared;
  out = polygon;
  for (i32 i = 0; i < n; ++i) {
    if (!polygon.vertices[i]) return nullptr;
    // Vertices are shared with the caller, while shades and texture coordinates point to the
    // store's own entries, which can be rescaled without touching the caller's.
    store.preparedVertices[i] = polygon.vertices[i];
    store.preparedTexPointers[i] = &store.preparedTexCoords[i];
    store.preparedShadePointers[i] = &store.preparedShades[i];
  }
  out.vertices = store.preparedVertices;
  out.texCoords = store.preparedTexPointers;
  out.shades = store.preparedShadePointers;

  if (flags & PolyGouraud) {
    for (i32 i = 0; i < n; ++i) {
      store.preparedShades[i] = *polygon.shades[i];
      store.preparedShades[i].shade =
          ShiftLeft(IntensityOf(*polygon.shades[i]), static_cast<i32>(shadeShift & 31));
    }
  } else if (flags & (PolyFlatShade | PolyHaze)) {
    // Only entry 0 is copied, with its shade unshifted; the others keep what an earlier polygon
    // left, apart from the haze set below.
    store.preparedShades[0] = *polygon.shades[0];
  }
  if (flags & (PolyHaze | PolyHazePixel)) {
    // Runs after the copies above, which would otherwise put the unshifted haze back. The shift
    // can be negative: two zero shifts give -8, and a haze of 255 becomes 0.
    const i32 shift = static_cast<i32>(shadeShift + hazeShift) - 8;
    for (i32 i = 0; i < n; ++i)
      store.preparedShades[i].haze = ShiftBy(polygon.shades[i]->haze, shift);
  }
  if (flags & PolyTextured) {
    const GFXBitmap* texture = polygon.texture;
    s.textureBits = texture->bits;
    s.textureStride = texture->stride;
    s.textureWidth = texture->width;
    // The sign of the height is dropped here; textureStride is passed on as it is.
    s.textureHeight = texture->height < 0 ? -texture->height : texture->height;
    const bool perspective = (flags & PolyPerspective) != 0;
    for (i32 i = 0; i < n; ++i) {
      const GFXPolyTexCoord* t = polygon.texCoords[i];
      if (!t) return nullptr;
      f32 u = t->u * 16777216.0f;
      f32 v = t->v * 16777216.0f;
      // From here on u x w and v x w are interpolated beside w, not u and v themselves. With u =
      // 0.5 and w = 0.25 the stored value is 8388608 x 0.25 = 2097152.
      if (perspective) {
        u *= polygon.vertices[i]->w;
        v *= polygon.vertices[i]->w;
      }
      store.preparedTexCoords[i] = {u, v};
    }
  }
  return &out;
}

RasterPolygon* PrepareRasterPolygon(RasterState& s, RasterPolygonStore& store,
                                    const GFXPolygon& polygon, const GFXPalette* palette) {
  // Without a palette both shifts are 0, so intensities stay unshifted and haze moves right by 8.
  return PrepareRasterPolygon(s, store, polygon, palette ? palette->shadeShift : 0,
                              palette ? palette->hazeShift : 0);
}

RasterPolygon* ClipRasterPolygonX(RasterPolygonStore& store, const RasterPolygon& polygon,
                                  const RectI& bounds) {
  return ClipAxis(store.xClip, polygon, Axis::X, {bounds.Left(), bounds.Right()});
}

// Can take the result of the x clip directly, since it writes to a different stage. Its output may
// still point to vertices made there.
RasterPolygon* ClipRasterPolygonY(RasterPolygonStore& store, const RasterPolygon& polygon,
                                  const RectI& bounds) {
  return ClipAxis(store.yClip, polygon, Axis::Y, {bounds.Top(), bounds.Bottom()});
}

void RunRectRows(RasterState& s) {
  // destRow arrives as row 0 and is moved to the top row. It is left changed by the run, so it
  // must be set again for the next rectangle.
  s.destRow += static_cast<std::ptrdiff_t>(s.scanline) * s.destStride;
  s.stopWalk = &RectRowExit;
  // The first span goes in through the filler's entry routine.
  s.spanFiller = s.fillerEntry;
  s.walkEdges = &RectRowLoop;
  s.nextScanline = &RectRowStep;
  // With no continuation set, a finished span leads straight to the next row. Otherwise the
  // caller's continuation stays, and regionRow is lined up with the first scanline.
  if (!s.spanContinue) {
    s.spanContinue = &RectRowStep;
  } else {
    s.regionRow = s.spanRegion ? s.scanline - s.spanRegion->top : 0;
  }
  RunRasterChain(s, s.walkEdges);
}
