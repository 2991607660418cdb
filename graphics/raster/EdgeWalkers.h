// Edge walkers: step one pair of polygon edges down the screen and publish one span per
// scanline for the span stage and filler. The constant-gradient family (table A) publishes
// only each span's starting values; the per-span family (table B) also works out each span's
// d/dx steps from the values on its two edges.
#pragma once

#include "graphics/raster/RasterState.h"

// A walker's Begin: binds the walker's Walk, Step, Stop (and Gradient) stages into the state
// once per polygon, after the set-up stored the first row in scanline.
using WalkerBegin = void (*)(RasterState& s);

// 32 slots each, indexed by WalkerIndex; empty slots are null.
extern const WalkerBegin WalkerTableA[32];
extern const WalkerBegin WalkerTableB[32];

// The members, for tests that drive one directly.
void WalkFlat(RasterState& s);
void WalkShade(RasterState& s);
void WalkHazePixel(RasterState& s);
void WalkAffine(RasterState& s);
void WalkAffineShade(RasterState& s);
void WalkPerspective(RasterState& s);
void WalkPerspectiveShade(RasterState& s);
void WalkPerspectiveHazePixel(RasterState& s);
void WalkShadeSpan(RasterState& s);
void WalkHazePixelSpan(RasterState& s);
void WalkAffineSpan(RasterState& s);
void WalkAffineShadeSpan(RasterState& s);
void WalkPerspectiveSpan(RasterState& s);
void WalkPerspectiveShadeSpan(RasterState& s);
void WalkPerspectiveHazePixelSpan(RasterState& s);
