/*
 * Writes the pixels of one horizontal piece of a scanline, in 8-bit colour or, for one solid
 * filler, in 16-bit. A set-up stores a span routine in fillerEntry and, where the routine needs
 * them, copies values into s.filler, so it has to run before the primitive's first span. The
 * routines take their pixel range from pieceStart and pieceEnd; the interpolating ones first carry
 * their values from edgeX to the first pixel. They end by returning spanContinue. The affine
 * textured routines are one template over TilePixels.
 */
#include "graphics/raster/SpanFillers.h"

#include <cstring>

#include "graphics/raster/SpanKernels.h"

namespace {

// Chosen when there is no 16-bit colour table: it writes nothing but still hands on, so the walk
// of the primitive goes on.
RasterNext SpanNothing(RasterState& s) { return {s.spanContinue}; }

// ---- Untextured fillers ----

RasterNext SpanSolid(RasterState& s) {
  const SpanPiece piece = PieceOf(s);
  // A negative count cast to size_t would become a huge length, so empty and reversed pieces stop
  // here.
  if (piece.n > 0)
    std::memset(piece.p, static_cast<int>(s.filler.pattern & 0xFF), static_cast<size_t>(piece.n));
  return {s.spanContinue};
}

// Works out its own address because PieceOf steps one byte per pixel and this filler needs two.
RasterNext SpanSolid16(RasterState& s) {
  const i32 x0 = s.pieceStart >> 16;
  const i32 n = (s.pieceEnd >> 16) - x0;
  u8* p = s.destRow + 2 * static_cast<std::ptrdiff_t>(x0);
  const u16 pixel = static_cast<u16>(s.filler.pattern & 0xFFFF);
  for (i32 i = 0; i < n; ++i) std::memcpy(p + 2 * i, &pixel, 2);
  return {s.spanContinue};
}

RasterNext SpanShade(RasterState& s) {
  const SpanPiece piece = PieceOf(s);
  const u32 c = s.fillColour & 0xFF;
  const i32 step = s.spanShadeStepX;
  // spanShade is the level at edgeX; dx is 16.16, so the product is shifted back by 16 to keep the
  // level's own scale.
  i32 level = WrapAdd(s.spanShade, MulShift16(piece.dx, step));
  const u8* table = s.shadeTable;
  if (LevelStaysInTable(level, step, piece.n, s.maxShade)) {
    const u8* column = table + c;
    for (i32 i = 0; i < piece.n; ++i) {
      // The shifts drop the fraction and then scale the row by 256: level 0x00028000 is row 2,
      // offset 0x200.
      piece.p[i] = column[static_cast<u32>(level) >> 16 << 8];
      level += step;
    }
    return {s.spanContinue};
  }
  for (i32 i = 0; i < piece.n; ++i) {
    piece.p[i] = table[(static_cast<u32>(ShadeRowOf(level, s.maxShade)) << 8) + c];
    level = WrapAdd(level, step);
  }
  return {s.spanContinue};
}

// Inside the aligned groups of four the ramp is sampled once per pair: the first two pixels of
// a group take the value of the group's first pixel, the last two the value two pixels on.
RasterNext SpanHazeRamp(RasterState& s) {
  const SpanPiece piece = PieceOf(s);
  const u32 c = s.fillColour & 0xFF;
  const i32 step = HazeRampStep(s.spanHazeStepX);
  const i32 ramp = WrapAdd(s.spanHaze, MulShift16(piece.dx, step));
  const u8* table = s.shadeTable;
  const u32 mask = s.hazeMask;
  const uintptr_t first = reinterpret_cast<uintptr_t>(piece.p);
  const uintptr_t last = first + static_cast<uintptr_t>(piece.n) - 1;
  // Example: 12 pixels from address 0x1001 end at 0x100C, giving groups 0x1004 to 0x100B; the
  // pixels on either side are sampled singly. A group whose last pixel is also the piece's last is
  // not paired.
  const bool grouped = piece.n >= 4 && last >= 4 && first <= ((last - 4) & ~uintptr_t{3});
  const uintptr_t groupsBegin = (first + 3) & ~uintptr_t{3};
  const uintptr_t groupsEnd = grouped ? ((last - 4) & ~uintptr_t{3}) + 4 : 0;  // exclusive
  for (i32 i = 0; i < piece.n; ++i) {
    const uintptr_t a = first + static_cast<uintptr_t>(i);
    // Inside a group the odd addresses step back one pixel, so offsets 0, 1, 2, 3 sample 0, 0, 2,
    // 2.
    const i32 k = (grouped && a >= groupsBegin && a < groupsEnd) ? i - static_cast<i32>(a & 1) : i;
    const u32 value = static_cast<u32>(WrapAdd(ramp, WrapMul(step, k)));
    // The value is not shifted: hazeMask has to keep the row bits where they already stand as a
    // table offset.
    piece.p[i] = table[(value & mask) + c];
  }
  return {s.spanContinue};
}

// The fill colour selects the table row and the pixel already on the surface the column, so the
// result depends on what was drawn before.
RasterNext SpanTranslucent(RasterState& s) {
  const SpanPiece piece = PieceOf(s);
  const u32 row = (s.fillColour & 0xFF) << 8;
  const u8* table = s.translucencyTable;
  for (i32 i = 0; i < piece.n; ++i) piece.p[i] = table[row | piece.p[i]];
  return {s.spanContinue};
}

// ---- Affine textured fillers ----

template <TexKind K, bool Transparent>
RasterNext SpanAffine(RasterState& s) {
  const SpanPiece piece = PieceOf(s);
  // Each piece starts afresh from the edge values, so stepping error does not build up across
  // pieces. Example: spanU 163840 (2.5 texels), step 65536 and dx of 3 pixels give 360448, which
  // is 5.5, column 5.
  u32 u = CoordAt(s.spanU, s.spanUStepX, piece.dx);
  u32 v = CoordAt(s.spanV, s.spanVStepX, piece.dx);
  // Unsigned steps let negative gradients wrap harmlessly, since TileOffset keeps just the
  // coordinate modulo 256.
  const u32 du = static_cast<u32>(s.spanUStepXInt);
  const u32 dv = static_cast<u32>(s.spanVStepXInt);
  i32 level = 0;
  i32 dl = 0;
  if constexpr (K == TexKind::Shade) {
    dl = s.filler.shadeStep;
    level = WrapAdd(s.spanShade, MulShift16(piece.dx, dl));
  }
  // Plain set-ups bind nothing, so that kind reads textureBits directly; the other kinds read the
  // copies made by BindTexture.
  const TileContext c{K == TexKind::Plain ? s.textureBits : s.filler.texture, s.spanHazeRow,
                      s.filler.table, s.maxShade};
  TilePixels<K, Transparent>(c, piece.p, piece.n, u, v, du, dv, level, dl);
  return {s.spanContinue};
}

// The shaded fillers of a primitive whose gradients change per scanline bind the shade step
// again at every span.
template <bool Transparent>
RasterNext SpanAffineShadeRebind(RasterState& s) {
  // Must come before the call, which reads shadeStep both for the first level and for the step per
  // pixel.
  s.filler.shadeStep = s.spanShadeStepX;
  return SpanAffine<TexKind::Shade, Transparent>(s);
}

void BindTexture(RasterState& s) {
  s.filler.texture = s.textureBits;
  s.filler.table = s.translucencyTable;
}

}  // namespace

// Repeats the colour in all four bytes: 0x2A becomes 0x2A2A2A2A. The low byte stays the colour, so
// running it twice gives the same pattern.
void SpanSolidSetup(RasterState& s, i32) {
  s.filler.pattern = (s.fillColour & 0xFF) * 0x01010101u;
  s.fillColour = s.filler.pattern;
  s.fillerEntry = &SpanSolid;
}

// fillColour goes in as a table index and comes out as the doubled pixel, so the caller has to set
// the index again before another run.
void SpanSolid16Setup(RasterState& s, i32) {
  u32 entry = 0;
  if (s.shadeTable) std::memcpy(&entry, s.shadeTable + 4 * (s.fillColour & 0xFF), 4);
  s.filler.pattern = (entry & 0xFFFF) * 0x00010001u;
  s.fillColour = s.filler.pattern;
  s.fillerEntry = s.shadeTable ? &SpanSolid16 : &SpanNothing;
}

void SpanShadeSetup(RasterState& s, i32) { s.fillerEntry = &SpanShade; }
void SpanHazeRampSetup(RasterState& s, i32) { s.fillerEntry = &SpanHazeRamp; }
void SpanTranslucentSetup(RasterState& s, i32) { s.fillerEntry = &SpanTranslucent; }
void SpanTexSetup(RasterState& s, i32) { s.fillerEntry = &SpanAffine<TexKind::Plain, false>; }
void SpanTexTransparentSetup(RasterState& s, i32) {
  s.fillerEntry = &SpanAffine<TexKind::Plain, true>;
}

// With constant gradients the step bound here serves the whole primitive; otherwise the rebinding
// routine refreshes it at each span.
void SpanTexShadeSetup(RasterState& s, i32 constantGradients) {
  BindTexture(s);
  s.filler.shadeStep = s.spanShadeStepX;
  s.fillerEntry =
      constantGradients ? &SpanAffine<TexKind::Shade, false> : &SpanAffineShadeRebind<false>;
}

void SpanTexTransparentShadeSetup(RasterState& s, i32 constantGradients) {
  BindTexture(s);
  s.filler.shadeStep = s.spanShadeStepX;
  s.fillerEntry =
      constantGradients ? &SpanAffine<TexKind::Shade, true> : &SpanAffineShadeRebind<true>;
}

// The haze row is not bound here: SpanAffine reads spanHazeRow at each span, so it may change from
// scanline to scanline.
void SpanTexRowSetup(RasterState& s, i32) {
  BindTexture(s);
  s.fillerEntry = &SpanAffine<TexKind::Row, false>;
}

void SpanTexTransparentRowSetup(RasterState& s, i32) {
  BindTexture(s);
  s.fillerEntry = &SpanAffine<TexKind::Row, true>;
}

// The one translucent variant skips texel 0, so modes 34 and 42 behave alike.
void SpanTexTranslucentSetup(RasterState& s, i32) {
  BindTexture(s);
  s.fillerEntry = &SpanAffine<TexKind::Translucent, true>;
}

// The index is the sum of the mode bits: 11 is 8 + 2 + 1, transparent, textured and shaded.
// Callers must test for null before calling an entry.
const SpanFillerSetup SpanFillerTable[64] = {
    /* 0 */ &SpanSolidSetup,
    /* 1 */ &SpanShadeSetup,
    /* 2 */ &SpanTexSetup,
    /* 3 */ &SpanTexShadeSetup,
    /* 4 */ nullptr,
    /* 5 */ nullptr,
    /* 6 */ &SpanPerspSetup,
    /* 7 */ &SpanPerspShadeSetup,
    /* 8 */ nullptr,
    /* 9 */ nullptr,
    /* 10 */ &SpanTexTransparentSetup,
    /* 11 */ &SpanTexTransparentShadeSetup,
    /* 12 */ nullptr,
    /* 13 */ nullptr,
    /* 14 */ &SpanPerspTransparentSetup,
    /* 15 */ &SpanPerspTransparentShadeSetup,
    /* 16 */ &SpanSolidSetup,
    /* 17 */ &SpanHazeRampSetup,
    /* 18 */ &SpanTexRowSetup,
    /* 19 */ nullptr,
    /* 20 */ nullptr,
    /* 21 */ nullptr,
    /* 22 */ &SpanPerspRowSetup,
    /* 23 */ &SpanPerspHazeRampSetup,
    /* 24 */ nullptr,
    /* 25 */ nullptr,
    /* 26 */ &SpanTexTransparentRowSetup,
    /* 27 */ nullptr,
    /* 28 */ nullptr,
    /* 29 */ nullptr,
    /* 30 */ &SpanPerspTransparentRowSetup,
    /* 31 */ nullptr,
    /* 32 */ &SpanTranslucentSetup,
    /* 33 */ nullptr,
    /* 34 */ &SpanTexTranslucentSetup,
    /* 35 */ nullptr,
    /* 36 */ nullptr,
    /* 37 */ nullptr,
    /* 38 */ &SpanPerspTranslucentSetup,
    /* 39 */ nullptr,
    /* 40 */ nullptr,
    /* 41 */ nullptr,
    /* 42 */ &SpanTexTranslucentSetup,
    /* 43 */ nullptr,
    /* 44 */ nullptr,
    /* 45 */ nullptr,
    /* 46 */ &SpanPerspTranslucentSetup,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
