// Span stages sit between the edge walker and the span filler: they round each scanline's
// edges to whole pixels and hand every visible pixel range on. The plain stage passes the
// whole span; the clip stage only the parts inside a span region's free runs; the cover stage
// the same, taking every part it draws out of the region (a coverage buffer for front-to-back
// drawing). Also the pre-test of whether a polygon can touch a region at all.
#pragma once

#include "foundation/Types.h"
#include "graphics/raster/PolygonSetup.h"
#include "graphics/raster/RasterState.h"

// One free run of a region row: pixels left..right (inclusive).
struct SpanRun {
  i32 left = 0;
  i32 right = 0;
  SpanRun* next = nullptr;
};

// The per-scanline free runs a surface may clip against.
struct SpanRegion {
  i32 top = 0;   // first scanline
  i32 rows = 0;  // scanlines top .. top + rows - 1
  i32 runCapacity = 0;
  SpanRun* freeRun = nullptr;   // runs available for splitting
  SpanRun** rowRuns = nullptr;  // rows heads; scanline y at index y - top
  SpanRun* runStorage = nullptr;
  i32 rowsFilled = 0;
  // Packed source: per row a count n and n (left, right) pairs.
  const i32* packedRuns = nullptr;
  i32 packedCount = 0;  // words of packedRuns, for reading it safely
};

// Stage set-ups.
void SpanStagePlainSetup(RasterState& s);
void SpanStageClipSetup(RasterState& s);  // spanRegion set by the caller
void SpanStageCoverSetup(RasterState& s);

// The stages themselves, for tests.
RasterNext SpanStagePlain(RasterState& s);

// Walks the current edge segment (scanline .. segmentEnd, the edge x fields) over the region
// rows starting at row index `row` without drawing: 1 as soon as a scanline meets a free run
// (the state is then as on entry), else 0 with the edges advanced to the segment's end.
i32 SpanRegionHitTest(RasterState& s, const SpanRegion& region, i32 row);

// True when a scanline span of the (clipped) polygon meets a free run of the region.
bool PolygonTouchesRegion(RasterState& s, const RasterPolygon& polygon, const SpanRegion& region);

// Whole-pixel rounding of a 16.16 edge: ceil(x) with the fraction cleared.
inline i32 CeilPixel16(i32 x) {
  return static_cast<i32>((static_cast<u32>(x) + 0xFFFFu) & 0xFFFF0000u);
}
