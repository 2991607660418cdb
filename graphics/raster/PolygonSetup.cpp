/*
 * Turns a polygon into a ring of 16.16 vertices and walks it from the top row down, one segment at
 * a time. The left edge follows prev and the right edge follows next, so vertices must run
 * clockwise as seen on screen. Each segment ends at the nearer edge end; only an edge that ended
 * is set up again, while the other resumes from the values the walker stored back in RasterState.
 * The triangle and convex set-ups use constant d/dx steps, which ComputePlaneGradients provides
 * and which they do not call for themselves; the general one has them worked out per span.
 */
#include "graphics/raster/PolygonSetup.h"

#include <algorithm>
#include <cmath>

#include "graphics/raster/EdgeWalkers.h"

namespace {

// What an edge set-up loads.
enum : u32 {
  kEdgeShade = 1,
  kEdgeUV = 2,
  kEdgeW = 4,
  kEdgeHaze = 8,
};

struct EdgeFactors {
  f32 inverseHeight;
  f32 prestep;
};

// inverse height = 65536 / (B.y - A.y); prestep = the distance from A down to its row.
EdgeFactors FactorsOf(const EdgeVertex& a, const EdgeVertex& b) {
  // Widened to 64 bits so that far-apart vertices cannot overflow the difference. An edge of no
  // height gets a factor of 0, hence zero steps.
  const i64 dy = static_cast<i64>(b.y) - a.y;
  EdgeFactors f;
  f.inverseHeight = dy != 0 ? static_cast<f32>(65536.0 / static_cast<f64>(dy)) : 0.0f;
  // The low 16 bits of -y are the distance down to the next whole row: y = 2.25 is 0x24000, which
  // gives 0xC000, or 0.75, down to row 3. A vertex exactly on a row gives 0.
  f.prestep =
      static_cast<f32>(static_cast<f64>((0u - static_cast<u32>(a.y)) & 0xFFFFu) * (1.0 / 65536.0));
  return f;
}

// The loads an edge takes from the polygon flags (haze decided by each set-up).
u32 EdgeLoads(u32 flags) {
  // w is loaded only along with u and v; the perspective flag alone adds nothing.
  u32 loads = 0;
  if (flags & PolyGouraud) loads |= kEdgeShade;
  if (flags & PolyTextured) {
    loads |= kEdgeUV;
    if (flags & PolyPerspective) loads |= kEdgeW;
  }
  return loads;
}

// a is the upper end and b the lower. Starts are moved down to a's row and overwrite the running
// values, so call this only when a new edge begins. Fields whose load bit is clear keep their
// contents.
void SetupLeftEdge(RasterState& s, const EdgeVertex& a, const EdgeVertex& b, u32 loads) {
  const EdgeFactors f = FactorsOf(a, b);
  EdgeStepFixed(f.inverseHeight, f.prestep, a.x, b.x, &s.leftXStep, &s.leftX);
  if (loads & kEdgeShade)
    EdgeStepFixed(f.inverseHeight, f.prestep, a.shade, b.shade, &s.leftShadeStep, &s.leftShade);
  if (loads & kEdgeUV) {
    EdgeStepFloat(f.inverseHeight, f.prestep, a.u, b.u, &s.leftUStep, &s.leftU);
    EdgeStepFloat(f.inverseHeight, f.prestep, a.v, b.v, &s.leftVStep, &s.leftV);
  }
  if (loads & kEdgeW) EdgeStepFloat(f.inverseHeight, f.prestep, a.w, b.w, &s.leftWStep, &s.leftW);
  if (loads & kEdgeHaze)
    EdgeStepFixed(f.inverseHeight, f.prestep, a.haze, b.haze, &s.leftHazeStep, &s.leftHaze);
}

void SetupRightEdge(RasterState& s, const EdgeVertex& a, const EdgeVertex& b, u32 loads) {
  const EdgeFactors f = FactorsOf(a, b);
  EdgeStepFixed(f.inverseHeight, f.prestep, a.x, b.x, &s.rightXStep, &s.rightX);
  if (loads & kEdgeShade) {
    EdgeStepFixed(f.inverseHeight, f.prestep, a.shade, b.shade, &s.rightShadeStep, &s.rightShade);
  }
  if (loads & kEdgeUV) {
    EdgeStepFloat(f.inverseHeight, f.prestep, a.u, b.u, &s.rightUStep, &s.rightU);
    EdgeStepFloat(f.inverseHeight, f.prestep, a.v, b.v, &s.rightVStep, &s.rightV);
  }
  if (loads & kEdgeW) EdgeStepFloat(f.inverseHeight, f.prestep, a.w, b.w, &s.rightWStep, &s.rightW);
  if (loads & kEdgeHaze) {
    EdgeStepFixed(f.inverseHeight, f.prestep, a.haze, b.haze, &s.rightHazeStep, &s.rightHaze);
  }
}

// The textured walkers that average haze read both edges even when the polygon has none, so stale
// values from an earlier polygon must not remain.
void ZeroHaze(RasterState& s) {
  s.leftHaze = s.leftHazeStep = 0;
  s.rightHaze = s.rightHazeStep = 0;
}

bool HasHaze(u32 flags) { return (flags & (PolyHaze | PolyHazePixel)) != 0; }

// The right edge of the constant-gradient set-ups carries haze only for the averaged haze row.
bool RightEdgeHaze(u32 flags) { return (flags & PolyHaze) && !(flags & PolyHazePixel); }

void Walk(RasterState& s) { RunRasterChain(s, s.walkEdges); }

// The convex and general set-ups: one polygon ring walked segment by segment.
void SetupRing(RasterState& s, const RasterPolygon& polygon, bool perSpan) {
  // The mask keeps the index within the 32 slots. An empty slot returns before the state is
  // touched.
  const WalkerBegin begin =
      (perSpan ? WalkerTableB : WalkerTableA)[WalkerIndex(polygon.flags) & 31];
  if (!begin) return;
  EdgeVertex ring[kPolygonRingSlots];
  const i32 n = ConvertToRing(polygon, ring, kPolygonRingSlots, true);
  // ConvertToRing cuts the vertex count to the capacity, so an oversized polygon is dropped here
  // instead of being drawn with vertices missing.
  if (n < 3 || polygon.vertexCount > kPolygonRingSlots) return;
  const u32 flags = polygon.flags;
  EdgeVertex* top = &ring[0];
  i32 bottom = ring[0].row;
  for (i32 i = 1; i < n; ++i) {
    if (ring[i].row < top->row) top = &ring[i];
    bottom = std::max(bottom, ring[i].row);
  }
  EdgeVertex* left = top;
  // Several vertices can share the top row. left goes to the far end along prev and right to the
  // far end along next, which leaves the flat top between them.
  for (i32 guard = 0; left->prev->row == left->row; ++guard) {
    left = left->prev;
    if (left == top || guard >= n) return;  // every vertex on one row
  }
  EdgeVertex* right = top;
  for (i32 guard = 0; guard < n && right->next->row == right->row; ++guard) right = right->next;
  EdgeVertex* leftEnd = left->prev;
  EdgeVertex* rightEnd = right->next;
  // The first row must be stored before begin, which offsets destRow by it. begin runs once only,
  // since destRow then advances through all the segments.
  s.scanline = left->row;
  begin(s);

  // The constant-gradient walkers read only the left edge's values (and the right edge's haze
  // for the averaged haze row); the per-span walkers read both edges.
  const u32 loads = EdgeLoads(flags);
  const bool haze = HasHaze(flags);
  const u32 hazeLoad = haze ? kEdgeHaze : 0u;
  const u32 leftLoads = loads | hazeLoad;
  // The first right edge takes haze whenever the polygon has any; later ones take it only for the
  // averaged haze row.
  const u32 firstRightLoads = perSpan ? leftLoads : hazeLoad;
  const u32 rightLoads = perSpan ? leftLoads : (RightEdgeHaze(flags) ? kEdgeHaze : 0u);
  if (!haze) ZeroHaze(s);
  SetupLeftEdge(s, *left, *leftEnd, leftLoads);
  SetupRightEdge(s, *right, *rightEnd, firstRightLoads);

  // Every segment ends on a new row, so a convex polygon needs at most n of them.
  for (i32 guard = 0; guard <= 2 * n; ++guard) {
    // When both edges end on the same row both flags are true, and both edges are replaced below.
    const bool leftEnds = leftEnd->row <= rightEnd->row;
    const bool rightEnds = rightEnd->row <= leftEnd->row;
    s.segmentEnd = std::min(leftEnd->row, rightEnd->row);
    Walk(s);
    if (s.scanline >= bottom) return;
    if (leftEnds) {
      left = leftEnd;
      // Skips vertices that do not go below the current row, such as a horizontal edge. If the
      // edge ended on row 10 and the vertices after it lie on rows 10 and 14, the new edge starts
      // at the second row-10 vertex and ends at 14.
      for (i32 g = 0; g < n && left->prev->row <= s.scanline; ++g) left = left->prev;
      leftEnd = left->prev;
      if (leftEnd->row <= s.scanline) return;  // not convex: nothing further to walk
      SetupLeftEdge(s, *left, *leftEnd, leftLoads);
    }
    if (rightEnds) {
      right = rightEnd;
      for (i32 g = 0; g < n && right->next->row <= s.scanline; ++g) right = right->next;
      rightEnd = right->next;
      if (rightEnd->row <= s.scanline) return;
      SetupRightEdge(s, *right, *rightEnd, rightLoads);
    }
  }
}

}  // namespace

void EdgeStepFixed(f32 inverseHeight, f32 prestep, i32 top, i32 bottom, i32* step, i32* start) {
  // The start uses the untruncated slope, so the step's rounding does not leak into it. From 1.0
  // to 5.0 over 4 rows (inverseHeight 0.25) with prestep 0.75, the step is 65536 and the start
  // 65536 + 49152 = 114688, which is 1.75.
  const f64 exact = static_cast<f64>(inverseHeight) * static_cast<f64>(WrapSub(bottom, top));
  *step = FloatToIntTrunc(exact);
  *start = WrapAdd(top, FloatToIntTrunc(exact * static_cast<f64>(prestep)));
}

// Works in double and narrows only the two results, so the start does not inherit the step's
// rounding.
void EdgeStepFloat(f32 inverseHeight, f32 prestep, f32 top, f32 bottom, f32* step, f32* start) {
  const f64 exact =
      (static_cast<f64>(bottom) - static_cast<f64>(top)) * static_cast<f64>(inverseHeight);
  *step = static_cast<f32>(exact);
  *start = static_cast<f32>(static_cast<f64>(top) + exact * static_cast<f64>(prestep));
}

// For callers that keep x and its step outside RasterState; it needs only x and y, which
// ConvertToRing fills even when full is false.
void SetupEdgeX(const EdgeVertex& a, const EdgeVertex& b, i32* x, i32* step) {
  const EdgeFactors f = FactorsOf(a, b);
  EdgeStepFixed(f.inverseHeight, f.prestep, a.x, b.x, step, x);
}

// Returns the number of ring entries filled, 0 without vertices. An attribute is written only when
// full is set, its flag is on and its array is present; otherwise the field is left as it was.
i32 ConvertToRing(const RasterPolygon& polygon, EdgeVertex* ring, i32 capacity, bool full) {
  if (!polygon.vertices) return 0;
  const i32 n = std::clamp(polygon.vertexCount, 0, capacity);
  const u32 flags = polygon.flags;
  i32 shift = 16;
  // Brings the input to 16.16: with 4 subpixel bits the shift is 12, so 40 (2.5 pixels) becomes
  // 163840. Without the flag, coordinates are whole pixels.
  if (flags & PolySubpixel) shift = 16 - std::clamp(polygon.subpixelBits, 0, 16);
  const bool haze = full && HasHaze(flags) && polygon.shades;
  const bool uv = full && (flags & PolyTextured) && polygon.texCoords;
  const bool w = uv && (flags & PolyPerspective);
  const bool shade = full && (flags & PolyGouraud) && polygon.shades;
  for (i32 i = 0; i < n; ++i) {
    const GFXPolyVertex* v = polygon.vertices[i];
    EdgeVertex& e = ring[i];
    e.x = ShiftLeft(v->x, shift);
    e.y = ShiftLeft(v->y, shift);
    // Rounds y up to the first row at or below the vertex: 2.25 gives 3 and 3.0 gives 3. As
    // segment ends are exclusive, polygons that meet on a row do not both draw it.
    e.row = WrapAdd(e.y, 0xFFFF) >> 16;
    if (haze) e.haze = polygon.shades[i]->haze;
    // Nothing here multiplies by w, but the perspective fillers divide by it, so for perspective
    // polygons u and v must arrive already multiplied by w.
    if (uv) {
      e.u = polygon.texCoords[i]->u;
      e.v = polygon.texCoords[i]->v;
    }
    if (w) e.w = v->w;
    if (shade) e.shade = polygon.shades[i]->shade;
  }
  for (i32 i = 0; i < n; ++i) {
    ring[i].next = &ring[(i + 1) % n];
    ring[i].prev = &ring[(i + n - 1) % n];
  }
  return n;
}

void PolygonSetupTriangle(RasterState& s, const RasterPolygon& polygon) {
  if (polygon.vertexCount != 3) return;
  const WalkerBegin begin = WalkerTableA[WalkerIndex(polygon.flags) & 31];
  if (!begin) return;
  EdgeVertex ring[3];
  ConvertToRing(polygon, ring, 3, true);
  const u32 flags = polygon.flags;

  // Compares y, not row, and strictly, so on a tie the vertex tested first stays. The neighbours
  // that share its row are picked up next.
  EdgeVertex* top = &ring[2];
  if (ring[0].y < top->y) top = &ring[0];
  if (ring[1].y < top->y) top = &ring[1];
  EdgeVertex* left = top;
  EdgeVertex* right = top;
  if (top->prev->row == top->row) left = top->prev;
  if (top->next->row == top->row) right = top->next;
  // With three vertices, left->prev equals right only when both neighbours of top were on its row.
  if (right == left->prev) return;  // all three on one row
  EdgeVertex* leftEnd = left->prev;
  EdgeVertex* rightEnd = right->next;
  s.scanline = left->row;
  begin(s);

  const u32 loads = EdgeLoads(flags);
  const bool haze = HasHaze(flags);
  if (!haze) ZeroHaze(s);
  SetupLeftEdge(s, *left, *leftEnd, loads | (haze ? kEdgeHaze : 0u));
  SetupRightEdge(s, *right, *rightEnd, haze ? kEdgeHaze : 0u);

  // The two edges end on different rows only when the top is a single vertex. third is then the
  // vertex where the longer edge already ends, so that edge simply runs on through the second
  // segment.
  if (leftEnd->row < rightEnd->row) {
    s.segmentEnd = leftEnd->row;
    Walk(s);
    EdgeVertex* third = leftEnd->prev;
    if (third->row <= leftEnd->row) return;
    SetupLeftEdge(s, *leftEnd, *third, loads | (haze ? kEdgeHaze : 0u));
    s.segmentEnd = third->row;
    Walk(s);
  } else if (rightEnd->row < leftEnd->row) {
    s.segmentEnd = rightEnd->row;
    Walk(s);
    EdgeVertex* third = rightEnd->next;
    if (third->row <= rightEnd->row) return;
    SetupRightEdge(s, *rightEnd, *third, RightEdgeHaze(flags) ? kEdgeHaze : 0u);
    s.segmentEnd = leftEnd->row;
    Walk(s);
  } else {
    s.segmentEnd = leftEnd->row;
    Walk(s);
  }
}

// Needs the d/dx steps in the state beforehand, because the constant-gradient walkers publish only
// starting values.
void PolygonSetupConvex(RasterState& s, const RasterPolygon& polygon) {
  SetupRing(s, polygon, false);
}

// Each span gets its steps from its own two ends, so the vertex values need not lie on one plane.
void PolygonSetupGeneral(RasterState& s, const RasterPolygon& polygon) {
  SetupRing(s, polygon, true);
}

// Solves the plane through the first three vertices for its change per pixel in x; further
// vertices are taken to lie on the same plane. Steps whose flags are off are not written, except
// in the degenerate case, which clears them all.
void ComputePlaneGradients(RasterState& s, const RasterPolygon& polygon) {
  if (polygon.vertexCount < 3 || !polygon.vertices) return;
  const u32 flags = polygon.flags;
  const i32 bits = (flags & PolySubpixel) ? std::clamp(polygon.subpixelBits, 0, 16) : 0;
  const f64 scale = static_cast<f64>(static_cast<f32>(std::ldexp(1.0, -bits)));
  const GFXPolyVertex& p0 = *polygon.vertices[0];
  const GFXPolyVertex& p1 = *polygon.vertices[1];
  const GFXPolyVertex& p2 = *polygon.vertices[2];
  const f64 dy1 = static_cast<f64>(static_cast<i64>(p1.y) - p0.y) * scale;
  const f64 dy2 = static_cast<f64>(static_cast<i64>(p2.y) - p0.y) * scale;
  const f64 d = static_cast<f64>(static_cast<i64>(p2.x) - p0.x) * scale * dy1 -
                static_cast<f64>(static_cast<i64>(p1.x) - p0.x) * scale * dy2;
  // d is zero when the three points lie on one line. Testing it as f32 also catches values too
  // small for that type, before anything is divided by d.
  if (static_cast<f32>(std::fabs(d)) == 0.0f) {
    s.spanUStepX = s.spanVStepX = s.spanWStepX = 0.0f;
    s.spanUStepXInt = s.spanVStepXInt = s.spanShadeStepX = s.spanHazeStepX = 0;
    return;
  }
  // With points (0,0), (0,4) and (8,0) and values 0, 0 and 80, dy1 is 4, dy2 is 0 and d is 32, so
  // the step is 80 * 4 / 32 = 10 per pixel.
  auto gradient = [&](f64 a0, f64 a1, f64 a2) { return ((a2 - a0) * dy1 - (a1 - a0) * dy2) / d; };
  if ((flags & PolyTextured) && polygon.texCoords) {
    const GFXPolyTexCoord& t0 = *polygon.texCoords[0];
    const GFXPolyTexCoord& t1 = *polygon.texCoords[1];
    const GFXPolyTexCoord& t2 = *polygon.texCoords[2];
    const f64 du = gradient(t0.u, t1.u, t2.u);
    const f64 dv = gradient(t0.v, t1.v, t2.v);
    s.spanUStepX = static_cast<f32>(du);
    s.spanUStepXInt = FloatToIntTrunc(du);
    s.spanVStepX = static_cast<f32>(dv);
    s.spanVStepXInt = FloatToIntTrunc(dv);
    if (flags & PolyPerspective) s.spanWStepX = static_cast<f32>(gradient(p0.w, p1.w, p2.w));
  }
  if (polygon.shades) {
    const GFXPolyShade& h0 = *polygon.shades[0];
    const GFXPolyShade& h1 = *polygon.shades[1];
    const GFXPolyShade& h2 = *polygon.shades[2];
    if (flags & PolyGouraud) {
      // With the colour channels interpolated instead, there is no shade to step.
      s.spanShadeStepX =
          (flags & PolyRGB) ? 0 : FloatToIntTrunc(gradient(h0.shade, h1.shade, h2.shade));
    }
    // Only per-pixel haze needs a step in x; the averaged kind uses one haze row for the whole
    // scanline.
    if (flags & PolyHazePixel)
      s.spanHazeStepX = FloatToIntTrunc(gradient(h0.haze, h1.haze, h2.haze));
  }
}
