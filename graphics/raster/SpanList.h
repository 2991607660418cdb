// Span lists: one record per horizontal pixel run, linked row by row. Lines and ellipses are
// turned into span lists and filled by the span walkers; the region clipper cuts a list
// against a span region's free runs.
#pragma once

#include <bit>

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"

struct SpanRegion;
struct SpanRun;

// Record flags.
enum : u32 {
  SpanClippedAway = 0x04,
  SpanLeftClipped = 0x08,
  SpanRightClipped = 0x10,
  SpanNewRow = 0x20,  // step to the next scanline before this span
  SpanRecordFree = 0x80000000u,
};

struct SpanRecord {
  u32 flags = SpanRecordFree;
  i32 x = 0;
  i32 length = 0;  // pixels - 1: the span covers x .. x + length
  SpanRecord* next = nullptr;
  i32 clipLeft = 0;
  i32 clipRight = 0;
  // Interpolants: integer words, or the bits of f32 values in the perspective forms.
  i32 a = 0, aStep = 0;
  i32 b = 0, bStep = 0;
  i32 c = 0, cStep = 0;
  i32 dStep = 0;
  i32 eStep = 0;
  i32 d = 0;
  i32 e = 0;
};

inline f32 SpanWordAsFloat(i32 word) { return std::bit_cast<f32>(word); }
inline i32 SpanFloatAsWord(f32 value) { return std::bit_cast<i32>(value); }

struct SpanList {
  i32 top = 0;       // scanline of the first span
  i32 rows = 0;      // scanlines covered
  i32 capacity = 0;  // records in the array
  i32 freeCount = 0;
  SpanRecord* freeRecord = nullptr;  // next record the region clipper may take
  SpanRecord* first = nullptr;
  SpanRecord* records = nullptr;
  i32 aStep = 0;  // shared steps (words; f32 bits where the form is a float)
  i32 bStep = 0;
  f32 cStep = 0;
  i32 eStep = 0;
  i32 dStep = 0;
  u32 colour = 0;
  const u8* shadeTable = nullptr;
  const u8* translucencyTable = nullptr;  // 256 x 256: row = fill colour, column = destination
  u32 shading = 0;                        // 0: the plain fill; else the shade-row size as a shift

  // Allocates count records, all free. False when they cannot be allocated.
  bool Init(i32 count);
  void Free();
  ~SpanList() { Free(); }
};

// The one list of the drawing entries.
SpanList* GetSpanList();

// ---- Builders ----
// Each returns the number of records written, or 0 (nothing written) when the records would
// not fit the capacity or the shape is empty.

// One span per scanline from the end with the smaller y; covers both end points exactly.
i32 BuildLineSpans(SpanRecord* records, i32 capacity, const Point2I& from, const Point2I& to);
// One span per scanline of the ellipse inscribed in the rectangle.
i32 BuildEllipseSpans(SpanRecord* records, i32 capacity, const RectI& rect);
// Two spans per scanline (left arc, right arc): 2 x rows records.
i32 BuildEllipseOutlineSpans(SpanRecord* records, i32 capacity, const RectI& rect);
// Cuts an existing one-span-per-row list to the ellipse inscribed in the rectangle.
void ClipSpansToEllipse(SpanRecord* records, i32 count, const RectI& rect);

// ---- Walkers ----
// Writes the list's colour into every span not clipped away. With a non-zero shading word the
// shaded form writes shadeTable[colour + ((d >> 16) << shading)], stepping d by dStep.
void FillSpansSolid(u8* pixels, i32 stride, const SpanList& list);
// Replaces each pixel d by translucencyTable[(colour << 8) | d].
void FillSpansTranslucent(u8* pixels, i32 stride, const SpanList& list);
// The shade-row forms: shadeTable[(((e >> 16) & 255) << 8) | colour], e stepped by the record's
// eStep, or by the list's.
void FillSpansShadeRows(u8* pixels, i32 stride, const SpanList& list);
void FillSpansShadeRowsListStep(u8* pixels, i32 stride, const SpanList& list);

// ---- Span regions ----
// Clips every span against the runs of the region's rows, splitting spans that cross a gap
// with records taken from the end of the array. False when the records ran out (the spans
// not yet clipped are then clipped away).
bool ClipSpansToRegion(SpanList& list, const SpanRegion& region);

// After ClipSpansToRegion: moves each clipped span's start, and the interpolants a member
// corrects, to the clipped position. Members 1 to 23.
void SpanClipFixup(i32 member, SpanList& list);

// Builds the row lists of a region from its packed runs. False (region emptied) when the
// packed source or the run storage does not hold what the rows claim.
bool BuildSpanRegion(SpanRegion& region);
// Intersects every row of a region with the columns left..right into new runs taken from
// freeRuns. Returns the number of rows written.
i32 ClipRegionRows(i32 left, i32 right, SpanRun* const* rows, SpanRun** outRows, i32 rowCount,
                   SpanRun** freeRuns);
