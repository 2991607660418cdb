// The inner loops that copy 8-bit palettised pixels onto a surface: straight copies (opaque,
// transparent, translucent, and 8-bit onto 16-bit through a colour table), scaled copies, the
// span-list forms, and the byte fill. They know nothing of surfaces or bitmaps: raw addresses,
// extents and row skips (the value added to a pointer after a row was walked); the callers
// clip.
#pragma once

#include <cstddef>

#include "foundation/Types.h"

struct SpanList;

// Straight copies: (destination, source, width, height, source skip, destination skip, flags);
// flags bit 0 walks the source backwards along each row (source = the row's last pixel).
void BlitCopy8(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
               std::ptrdiff_t dstSkip, u32 flags);
void BlitCopy8To16(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                   std::ptrdiff_t dstSkip, u32 flags, const u32* colorTable16);
void BlitTransparent8(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                      std::ptrdiff_t dstSkip, u32 flags);
void BlitTransparent8To16(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                          std::ptrdiff_t dstSkip, u32 flags, const u32* colorTable16);
// table: 256 x 256, indexed (source << 8) | destination.
void BlitTranslucent8(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                      std::ptrdiff_t dstSkip, u32 flags, const u8* table);

// Scaled copies in 32.32 fixed point. srcW, srcH: the whole source image; dstW, dstH: the whole
// requested size; columns, rows: the pixels written; skipX, skipY: destination pixels clipped
// away before the first written one on the side where the walk starts. With mirrorX, dst is the
// rightmost written pixel of the first row and rows are written right to left.
struct StretchBlit {
  const u8* src;
  std::ptrdiff_t srcRowStep;  // negative to walk the source upwards
  i32 srcW, srcH;
  u8* dst;
  std::ptrdiff_t dstSkip;
  i32 columns, rows;
  i32 dstW, dstH;
  i32 skipX, skipY;
  bool mirrorX;
};
void BlitStretch8(const StretchBlit& b);
void BlitStretchTransparent8(const StretchBlit& b);
void BlitStretchTranslucent8(const StretchBlit& b, const u8* table);

// The source position of a scaled axis after `skip` destination pixels: the whole source
// pixels passed and the fraction the stepping carries on with.
struct StretchStart {
  i64 whole;
  u32 fraction;
};
StretchStart StretchStartOf(i32 srcExtent, i32 dstExtent, i32 skip);

// ---- Span-list forms ----
// One record per destination row: (x, length, a = source offset, b = source row offset);
// b grows by rowStep from record to record. Returns the records written (0 when they do not
// fit the list).
i32 BuildRectSpans(SpanList& list, i32 rows, i32 x, i32 length, i32 sourceOffset,
                   i32 firstSourceRow, i32 rowStep);
// Walk the list like the span walkers; each span reads source + b + a onward, stepping the
// source by the list's aStep (+1 or -1); the stretch forms step a 16.16 offset by aStep.
void SpanBlitCopy8(u8* pixels, i32 stride, const SpanList& list, const u8* source);
void SpanBlitTransparent8(u8* pixels, i32 stride, const SpanList& list, const u8* source);
void SpanBlitTranslucent8(u8* pixels, i32 stride, const SpanList& list, const u8* source,
                          const u8* table);
void SpanStretchCopy8(u8* pixels, i32 stride, const SpanList& list, const u8* source);
void SpanStretchTransparent8(u8* pixels, i32 stride, const SpanList& list, const u8* source);
void SpanStretchTranslucent8(u8* pixels, i32 stride, const SpanList& list, const u8* source,
                             const u8* table);

// Replaces each of count bytes b by table[b].
void RemapBytes(u8* address, i32 count, const u8* table);

// Fills rows x width bytes with the low byte of colour; each row starts width + gap bytes
// after the previous one.
void FillBytes(u8* destination, i32 rows, i32 width, i32 gap, u32 colour);
