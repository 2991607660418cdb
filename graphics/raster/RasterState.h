// The software rasteriser's shared record: the polygon set-up, the edge walkers, the span
// stages and the span fillers all talk through one RasterState. The drawing entries use the
// single global gRasterState; tests may make their own.
//
// The stages hand control on through the routine fields (walkEdges, spanStage, spanFiller,
// fillerEntry, spanContinue, nextScanline, stopWalk): each routine does its work and names
// the next one, and RunRasterChain follows the names until a walker leaves its segment. So
// the order of the work and every value in the record are those of a chain of jumps, with
// no code that patches itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/Types.h"

struct RasterState;
struct SpanRegion;
struct SpanRun;

struct RasterNext;
using RasterRoutine = RasterNext (*)(RasterState& s);
// What a routine hands on to: the next routine, or none to end the chain.
struct RasterNext {
  RasterRoutine fn;
};

inline void RunRasterChain(RasterState& s, RasterRoutine routine) {
  while (routine) routine = routine(s).fn;
}

// ---- Arithmetic with the rasteriser's rules ----

// Float to integer, truncating toward zero. Values beyond the i32 range saturate and NaN
// gives 0, so enormous coordinates and degenerate edges have a defined result.
inline i32 FloatToIntTrunc(f64 value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<i32>::max();
  if (value <= -2147483648.0) return std::numeric_limits<i32>::min();
  return static_cast<i32>(value);
}

// 32-bit wrapping arithmetic on signed 16.16 and integer values.
inline i32 WrapAdd(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b));
}
inline i32 WrapSub(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b));
}
inline i32 WrapMul(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b));
}
inline i32 ShiftLeft(i32 a, i32 n) { return static_cast<i32>(static_cast<u32>(a) << n); }
// (a x b) >> 16 with the product formed in 64 bits, arithmetic shift, low 32 bits kept.
inline i32 MulShift16(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(static_cast<u64>((static_cast<i64>(a) * b) >> 16)));
}

// ---- Filler parameters ----
// Values a span filler's set-up binds once per primitive, read by its span routine.
struct SpanFillerParams {
  u32 pattern = 0;              // solid fills: the colour repeated in every byte (or 16-bit half)
  const u8* texture = nullptr;  // textured fills
  const u8* table = nullptr;    // translucent fills: the translucency table
  i32 shadeStep = 0;            // shaded fills with constant gradients
  i32 hazeStep = 0;             // ramp fills: spanHazeStepX moved one unit toward zero
  i32 hazeStep2 = 0;            // twice that
  u32 hazeMask = 0;
  i32 subSpanLength = 24;  // perspective fills
};

// Stage state of the span-region stages.
enum class RegionStageState : u8 { FirstScanline, Above, Inside, Below };

// The rasteriser's record. Fields in the order of the system's record first; the private
// work values of the stages and fillers follow.
struct RasterState {
  i32 scanline = 0;
  i32 segmentEnd = 0;
  i32 rightX = 0, rightXStep = 0;  // 16.16
  i32 leftX = 0, leftXStep = 0;    // 16.16
  i32 leftShade = 0, leftShadeStep = 0;
  i32 rightShade = 0, rightShadeStep = 0;
  f32 leftV = 0, leftVStep = 0;
  f32 rightV = 0, rightVStep = 0;
  f32 leftU = 0, leftUStep = 0;
  f32 rightU = 0, rightUStep = 0;
  f32 leftW = 0, leftWStep = 0;
  f32 rightW = 0, rightWStep = 0;
  i32 leftHaze = 0, leftHazeStep = 0;
  i32 rightHaze = 0, rightHazeStep = 0;
  u8* destRow = nullptr;
  i32 destStride = 0;
  const u8* textureBits = nullptr;
  i32 textureStride = 0;
  const u8* shadeTable = nullptr;
  const u8* translucencyTable = nullptr;  // 256 x 256, indexed (source << 8) | destination
  SpanRegion* spanRegion = nullptr;
  // The span region's row entry of `scanline`, as an index into its row table: it may lie
  // outside the table while the walk is above or below the region.
  i32 regionRow = 0;
  SpanRun* regionFreeNodes = nullptr;
  u32 fillColour = 0;
  i32 hazeShift = 0;
  u32 hazeMask = 0;
  RasterRoutine walkEdges = nullptr;
  RasterRoutine spanStage = nullptr;
  RasterRoutine nextScanline = nullptr;
  RasterRoutine spanFiller = nullptr;
  RasterRoutine fillerEntry = nullptr;
  RasterRoutine spanContinue = nullptr;
  RasterRoutine stopWalk = nullptr;
  i32 edgeX = 0;  // 16.16
  i32 spanY = 0;
  i32 spanWidth = 0;  // 16.16
  f32 spanU = 0, spanUStepX = 0;
  f32 spanV = 0, spanVStepX = 0;
  i32 spanUStepXInt = 0, spanVStepXInt = 0;
  f32 spanW = 0, spanWStepX = 0;
  i32 spanShade = 0, spanShadeStepX = 0;
  // spanHaze is the haze value at edgeX in the per-pixel haze modes; spanHazeRow is the
  // shade row of the scanline's haze in the other textured modes. One word held both.
  i32 spanHaze = 0;
  const u8* spanHazeRow = nullptr;
  i32 spanHazeStepX = 0;

  // ---- Private work values ----
  // The pixel range a stage hands to the filler: whole pixels in 16.16, start < end.
  i32 pieceStart = 0;
  i32 pieceEnd = 0;
  // The window no span may leave (inclusive pixels): the clip rectangle met with the
  // surface. Empty until the caller sets it, so that nothing is drawn by accident.
  i32 clipLeft = 0, clipTop = 0, clipRight = -1, clipBottom = -1;
  // Table bounds the front end checked: the highest shade row a level may select, and the
  // largest offset from shadeTable at which a haze row may start inside the shade table.
  i32 maxShade = 0;
  u32 hazeRowMaxOffset = 0;
  // The texture of the unwrapped perspective filler, for keeping its reads inside.
  i32 textureWidth = 0, textureHeight = 0;
  // Running values of the walkers between Walk entry and Leave.
  f32 runU = 0, runV = 0, runW = 0;
  f32 runRightU = 0, runRightV = 0;
  SpanFillerParams filler;
  // Span-region stages.
  RegionStageState regionState = RegionStageState::FirstScanline;
  i32 regionTop = 0, regionBelow = 0;
  i32 resumeEnd = 0, resumeStart = 0;
  SpanRun* resumeRun = nullptr;
  SpanRun** resumeLink = nullptr;
};

extern RasterState gRasterState;

// Sets the window no span may leave.
inline void SetRasterClipWindow(RasterState& s, i32 left, i32 top, i32 right, i32 bottom) {
  s.clipLeft = left;
  s.clipTop = top;
  s.clipRight = right;
  s.clipBottom = bottom;
}

// The haze row of a scanline: shadeTable plus the average of the two edges' haze, kept
// inside the checked part of the shade table.
inline const u8* HazeRowOf(const RasterState& s, i32 leftHaze, i32 rightHaze) {
  if (!s.shadeTable) return nullptr;
  u32 offset = ((static_cast<u32>(leftHaze) + static_cast<u32>(rightHaze)) >> 1) & s.hazeMask;
  if (offset > s.hazeRowMaxOffset) offset = s.hazeRowMaxOffset;
  return s.shadeTable + offset;
}
