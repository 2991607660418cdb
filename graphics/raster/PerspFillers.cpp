// Perspective-correct span fillers: the span is cut into sub-spans of at most 24 pixels; at
// each sub-span boundary u and v are the exact quotients (u·w)/w and (v·w)/w, and inside a
// sub-span they step linearly between those values.
#include <algorithm>
#include <cmath>

#include "graphics/raster/SpanFillers.h"
#include "graphics/raster/SpanKernels.h"

namespace {

// W never reaches zero inside a primitive the front end hands over; should it all the same,
// its reciprocal stays finite and of the same sign.
constexpr f64 kMinW = 1e-12;

f64 Reciprocal(f64 w) {
  if (std::fabs(w) < kMinW) w = std::signbit(w) ? -kMinW : kMinW;
  return 1.0 / w;
}

enum class PerspKind { Tile, HazeRamp, Bitmap };

// The common span routine. Kind Tile covers the wrapped fillers (texel kind K); HazeRamp the
// haze-ramp filler, whose pairs share a ramp sample; Bitmap the unwrapped filler, whose reads
// are held inside the texture.
template <PerspKind P, TexKind K, bool Transparent>
RasterNext SpanPerspective(RasterState& s) {
  const ReciprocalEntry* recip = ReciprocalTable();
  const SpanPiece piece = PieceOf(s);
  u8* p = piece.p;
  const i32 n = piece.n;
  const f64 dx = static_cast<f64>(piece.dx) / 65536.0;
  const f64 dU = s.spanUStepX;
  const f64 dV = s.spanVStepX;
  const f64 dW = s.spanWStepX;
  f64 U = s.spanU + dx * dU;
  f64 V = s.spanV + dx * dV;
  const f64 W = s.spanW + dx * dW;

  i32 length = n <= kSubSpanLength
                   ? n
                   : kSubSpanLength - static_cast<i32>(reinterpret_cast<uintptr_t>(p) & 3);
  i32 remaining = n - length;
  const f64 q = Reciprocal(W);
  f64 uStart = U * q;
  f64 vStart = V * q;
  f64 wEnd = W + length * dW;
  f64 qEnd = Reciprocal(wEnd);

  // The linear parts run from the span start, across the sub-span cuts.
  i32 level = 0;
  i32 dl = 0;
  if constexpr (K == TexKind::Shade) {
    dl = s.filler.shadeStep;
    level = WrapAdd(s.spanShade, FloatToIntTrunc(dx * dl));
  }
  i32 rampStep = 0;
  i32 ramp = 0;
  if constexpr (P == PerspKind::HazeRamp) {
    rampStep = s.filler.hazeStep;
    ramp = WrapAdd(s.spanHaze, FloatToIntTrunc(dx * rampStep));
  }
  const uintptr_t first = reinterpret_cast<uintptr_t>(p);
  i32 done = 0;

  const TileContext c{s.filler.texture ? s.filler.texture : s.textureBits, s.spanHazeRow,
                      s.filler.table, s.maxShade};
  while (length > 0) {
    const i32 next = remaining > 0 ? std::min(remaining, kSubSpanLength) : 0;
    remaining -= next;
    const f64 wNext = wEnd + next * dW;
    u32 u = static_cast<u32>(FloatToIntTrunc(uStart));
    u32 v = static_cast<u32>(FloatToIntTrunc(vStart));
    U += length * dU;
    V += length * dV;
    const f64 uEnd = U * qEnd;
    const f64 vEnd = V * qEnd;
    const f64 inverse = recip[length].inverse;
    const i32 du = FloatToIntTrunc((uEnd - uStart) * inverse);
    const i32 dv = FloatToIntTrunc((vEnd - vStart) * inverse);
    s.spanUStepXInt = du;
    s.spanVStepXInt = dv;

    u8* q0 = p + done;
    if constexpr (P == PerspKind::Tile) {
      TilePixels<K, Transparent>(c, q0, length, u, v, static_cast<u32>(du), static_cast<u32>(dv),
                                 level, dl);
    } else if constexpr (P == PerspKind::HazeRamp) {
      // Pixels go in pairs on even addresses; a single pixel at an odd start and at an odd end.
      for (i32 i = 0; i < length; ++i) {
        const i32 k = done + i;
        const uintptr_t a = first + static_cast<uintptr_t>(k);
        const i32 sample = ((a & 1) && k > 0) ? k - 1 : k;
        const u32 value = static_cast<u32>(WrapAdd(ramp, WrapMul(rampStep, sample)));
        const u8 t = c.texture[TileOffset(u, v)];
        q0[i] = s.shadeTable[(value & s.filler.hazeMask) + t];
        u += static_cast<u32>(du);
        v += static_cast<u32>(dv);
      }
    } else {
      // The unwrapped bitmap: coordinates are whole 32-bit 16.16 values, held inside the bitmap.
      const i32 maxColumn = std::max(s.textureWidth - 1, 0);
      const i32 maxRow = std::max(s.textureHeight - 1, 0);
      const u8* bits = s.textureBits;
      const std::ptrdiff_t stride = s.textureStride;
      for (i32 i = 0; i < length; ++i) {
        const i32 column = std::clamp(static_cast<i32>(u) >> 16, 0, maxColumn);
        const i32 row = std::clamp(static_cast<i32>(v) >> 16, 0, maxRow);
        q0[i] = bits[row * stride + column];
        u += static_cast<u32>(du);
        v += static_cast<u32>(dv);
      }
    }
    done += length;
    uStart = uEnd;
    vStart = vEnd;
    qEnd = Reciprocal(wNext);
    wEnd = wNext;
    length = next;
  }
  return {s.spanContinue};
}

template <PerspKind P, TexKind K, bool Transparent>
RasterNext SpanPerspectiveRebind(RasterState& s) {
  s.filler.shadeStep = s.spanShadeStepX;
  s.filler.hazeStep = HazeRampStep(s.spanHazeStepX);
  s.filler.hazeStep2 = WrapAdd(s.filler.hazeStep, s.filler.hazeStep);
  return SpanPerspective<P, K, Transparent>(s);
}

void PerspCommon(RasterState& s) {
  s.filler.subSpanLength = kSubSpanLength;
  s.filler.texture = s.textureBits;
  s.filler.table = s.translucencyTable;
  s.filler.hazeMask = s.hazeMask;
  s.filler.shadeStep = s.spanShadeStepX;
  s.filler.hazeStep = HazeRampStep(s.spanHazeStepX);
  s.filler.hazeStep2 = WrapAdd(s.filler.hazeStep, s.filler.hazeStep);
}

template <PerspKind P, TexKind K, bool Transparent>
void SetupPersp(RasterState& s, i32 constantGradients, bool rebinds) {
  PerspCommon(s);
  s.fillerEntry = (rebinds && !constantGradients) ? &SpanPerspectiveRebind<P, K, Transparent>
                                                  : &SpanPerspective<P, K, Transparent>;
}

}  // namespace

const ReciprocalEntry* ReciprocalTable() {
  static const struct Table {
    ReciprocalEntry entries[513];
    Table() {
      entries[0] = {0.0f, 0.0f};
      for (i32 n = 512; n >= 1; --n) entries[n] = {static_cast<f32>(n), 1.0f / static_cast<f32>(n)};
    }
  } table;
  return table.entries;
}

void SpanPerspSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::Bitmap, TexKind::Plain, false>(s, g, false);
  s.filler.texture = nullptr;  // reads textureBits with its stride at every span
}
void SpanPerspRowSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::Tile, TexKind::Row, false>(s, g, false);
}
void SpanPerspShadeSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::Tile, TexKind::Shade, false>(s, g, true);
}
void SpanPerspTransparentSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::Tile, TexKind::Plain, true>(s, g, false);
  s.filler.texture = nullptr;
}
void SpanPerspTransparentRowSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::Tile, TexKind::Row, true>(s, g, false);
}
void SpanPerspTransparentShadeSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::Tile, TexKind::Shade, true>(s, g, true);
}
void SpanPerspTranslucentSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::Tile, TexKind::Translucent, true>(s, g, false);
}
void SpanPerspHazeRampSetup(RasterState& s, i32 g) {
  SetupPersp<PerspKind::HazeRamp, TexKind::Plain, false>(s, g, true);
}
