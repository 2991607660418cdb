// Polygon set-up: turns a prepared, clipped polygon into pairs of edges, works out where each
// edge starts on its first scanline and how far it moves per scanline, and hands every pair
// to an edge walker. Also the constant screen-space gradients of a triangle.
#pragma once

#include "foundation/Types.h"
#include "graphics/GFXPolygon.h"
#include "graphics/raster/RasterState.h"

// The rasteriser's working polygon: the same fields as the caller's record.
using RasterPolygon = GFXPolygon;

// The set-up's working copy of a vertex.
struct EdgeVertex {
  i32 x = 0;    // 16.16
  i32 y = 0;    // 16.16
  i32 row = 0;  // ceiling of y
  f32 u = 0, v = 0, w = 0;
  i32 haze = 0;
  i32 shade = 0;
  EdgeVertex* prev = nullptr;  // the left edge runs this way
  EdgeVertex* next = nullptr;  // the right edge runs this way
};

// The polygon ring holds every polygon that clipping a polygon of up to 12 vertices to a
// rectangle can give (12 + 4).
constexpr i32 kPolygonRingSlots = 16;

// Walker index of a flags word: (flags & 7) | ((flags & 0x300) >> 5).
inline i32 WalkerIndex(u32 flags) {
  return static_cast<i32>((flags & 7u) | ((flags & 0x300u) >> 5));
}

// Integer edge value (x, shade, haze) at the first row and its change per row.
void EdgeStepFixed(f32 inverseHeight, f32 prestep, i32 top, i32 bottom, i32* step, i32* start);
// Float edge value (u, v, w) at the first row and its change per row.
void EdgeStepFloat(f32 inverseHeight, f32 prestep, f32 top, f32 bottom, f32* step, f32* start);

// Each draws the polygon through the walkers; a polygon they cannot take (no walker for its
// flags, too many vertices, fewer than three) draws nothing.
void PolygonSetupTriangle(RasterState& s, const RasterPolygon& polygon);
void PolygonSetupConvex(RasterState& s, const RasterPolygon& polygon);
void PolygonSetupGeneral(RasterState& s, const RasterPolygon& polygon);

// The constant d/dx fields of a triangle, from vertices 0, 1 and 2 of the unclipped polygon.
void ComputePlaneGradients(RasterState& s, const RasterPolygon& polygon);

// The x of an edge from a to b at its first row and per row (both 0-height safe).
void SetupEdgeX(const EdgeVertex& a, const EdgeVertex& b, i32* x, i32* step);

// Converts the polygon's vertices into the ring (x, y and row only when full is false) and
// links it; count is clamped to the ring. Shared with the span-region pre-test.
i32 ConvertToRing(const RasterPolygon& polygon, EdgeVertex* ring, i32 capacity, bool full);
