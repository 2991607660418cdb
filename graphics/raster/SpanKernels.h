// Pixel loops shared by the affine and the perspective span fillers.
#pragma once

#include <cstdint>

#include "graphics/raster/RasterState.h"

enum class TexKind {
  Plain,        // the texel
  Row,          // the texel looked up in the scanline's haze row
  Shade,        // the texel looked up in the shade row of the level, within the haze row
  Translucent,  // the texel laid over the destination through the translucency table
};

// Offset of texel (u, v) of 8.16 coordinates in a 256 x 256 tile: row v mod 256, column u mod 256.
inline u32 TileOffset(u32 u, u32 v) { return ((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu); }

// The shade row an 8.16 level selects, held inside the rows the table has.
inline i32 ShadeRowOf(i32 level, i32 maxShade) {
  const i32 row = level >> 16;
  return row < 0 ? 0 : (row > maxShade ? maxShade : row);
}

// Whether a level stepping n - 1 times by step stays inside the table's rows from the first
// pixel to the last. Then it needs no holding per pixel (the level is linear along the span, so
// it also never wraps), and the row is the level's upper half as it stands.
inline bool LevelStaysInTable(i32 level, i32 step, i32 n, i32 maxShade) {
  const i64 first = level;
  const i64 last = first + static_cast<i64>(step) * (n > 0 ? n - 1 : 0);
  const i64 top = (static_cast<i64>(maxShade) + 1) << 16;
  return n > 0 && first >= 0 && last >= 0 && first < top && last < top;
}

// The first pixel of the piece, its pixel count and its distance from edgeX (16.16).
struct SpanPiece {
  u8* p;
  i32 n;
  i32 dx;
};

inline SpanPiece PieceOf(const RasterState& s) {
  const i32 x0 = s.pieceStart >> 16;
  return {s.destRow + x0, (s.pieceEnd >> 16) - x0, WrapSub(s.pieceStart, s.edgeX)};
}

// trunc(value + step x dx / 65536) as an 8.16 coordinate.
inline u32 CoordAt(f32 value, f32 step, i32 dx) {
  return static_cast<u32>(
      FloatToIntTrunc(static_cast<f64>(value) + static_cast<f64>(step) * dx / 65536.0));
}

struct TileContext {
  const u8* texture;
  const u8* row;    // haze row (Row, Shade)
  const u8* table;  // translucency table
  i32 maxShade;
};

// n pixels of a wrapped tile from p on; u, v and the level advance past them. Skipped
// (transparent) pixels advance like written ones.
template <TexKind K, bool Transparent>
inline void TilePixels(const TileContext& c, u8* p, i32 n, u32& u, u32& v, u32 du, u32 dv,
                       i32& level, i32 dl) {
  if constexpr (K == TexKind::Shade) {
    if (LevelStaysInTable(level, dl, n, c.maxShade)) {
      for (i32 i = 0; i < n; ++i) {
        const u8 t = c.texture[TileOffset(u, v)];
        if (!Transparent || t != 0) p[i] = c.row[(static_cast<u32>(level) >> 16 << 8) + t];
        u += du;
        v += dv;
        level += dl;
      }
      return;
    }
  }
  for (i32 i = 0; i < n; ++i) {
    const u8 t = c.texture[TileOffset(u, v)];
    if (!Transparent || t != 0) {
      if constexpr (K == TexKind::Plain) {
        p[i] = t;
      } else if constexpr (K == TexKind::Row) {
        p[i] = c.row[t];
      } else if constexpr (K == TexKind::Shade) {
        p[i] = c.row[(static_cast<u32>(ShadeRowOf(level, c.maxShade)) << 8) + t];
      } else {
        p[i] = c.table[(static_cast<u32>(t) << 8) | p[i]];
      }
    }
    u += du;
    v += dv;
    if constexpr (K == TexKind::Shade) level = WrapAdd(level, dl);
  }
}
