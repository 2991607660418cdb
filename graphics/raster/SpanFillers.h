// Span fillers: the innermost stage of the software rasteriser. Each filler is a set-up, run
// once per primitive, that binds the primitive's values into the filler's parameter block and
// names the filler's span routine in fillerEntry; the span routine writes one pixel range of
// the current scanline and hands on to spanContinue.
//
// Fill modes are six bits: 1 shade level per pixel (a haze ramp with 16), 2 textured,
// 4 perspective-correct, 8 texel 0 transparent, 16 the scanline's haze row, 32 translucent.
//
// Contracts the callers keep: translucencyTable is a whole 256 x 256 table; a wrapped
// textured mode reads a 256 x 256 tile of 256-byte rows; shade rows selected by a level stay
// within maxShade rows of shadeTable (the fillers clamp the level to it).
#pragma once

#include "foundation/Types.h"
#include "graphics/raster/RasterState.h"

using SpanFillerSetup = void (*)(RasterState& s, i32 constantGradients);

// 64 entries by fill mode; empty modes are null.
extern const SpanFillerSetup SpanFillerTable[64];

// The 16-bit solid filler is not in the table: shadeTable points at a 16-bit colour table
// (256 entries of 32 bits, the pixel in the low half) and fillColour is the index.
void SpanSolid16Setup(RasterState& s, i32 constantGradients);

// The fillers by name.
void SpanSolidSetup(RasterState& s, i32 constantGradients);
void SpanShadeSetup(RasterState& s, i32 constantGradients);
void SpanHazeRampSetup(RasterState& s, i32 constantGradients);
void SpanTranslucentSetup(RasterState& s, i32 constantGradients);
void SpanTexSetup(RasterState& s, i32 constantGradients);
void SpanTexShadeSetup(RasterState& s, i32 constantGradients);
void SpanTexTransparentSetup(RasterState& s, i32 constantGradients);
void SpanTexTransparentShadeSetup(RasterState& s, i32 constantGradients);
void SpanTexRowSetup(RasterState& s, i32 constantGradients);
void SpanTexTransparentRowSetup(RasterState& s, i32 constantGradients);
void SpanTexTranslucentSetup(RasterState& s, i32 constantGradients);
void SpanPerspSetup(RasterState& s, i32 constantGradients);
void SpanPerspShadeSetup(RasterState& s, i32 constantGradients);
void SpanPerspTransparentSetup(RasterState& s, i32 constantGradients);
void SpanPerspTransparentShadeSetup(RasterState& s, i32 constantGradients);
void SpanPerspRowSetup(RasterState& s, i32 constantGradients);
void SpanPerspHazeRampSetup(RasterState& s, i32 constantGradients);
void SpanPerspTransparentRowSetup(RasterState& s, i32 constantGradients);
void SpanPerspTranslucentSetup(RasterState& s, i32 constantGradients);

// Sub-span lengths and their reciprocals, n = 1 to 512: entry n holds n and 1/n.
struct ReciprocalEntry {
  f32 n;
  f32 inverse;
};
const ReciprocalEntry* ReciprocalTable();  // indexed 0 to 512; entry 0 is unused

constexpr i32 kSubSpanLength = 24;

// The haze-ramp step: spanHazeStepX moved one unit toward zero.
inline i32 HazeRampStep(i32 step) { return step > 0 ? step - 1 : (step < 0 ? step + 1 : 0); }
