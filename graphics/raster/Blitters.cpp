/*
 * Copies, keys, blends and stretches 8-bit pixels from one memory block to another, and fills or
 * remaps bytes in place. Three walkers, for plain rectangles, stretched rectangles and linked span
 * lists, handle the stepping, while each public blit supplies a small per-pixel or per-span
 * operation. Clipping is the caller's work: pointers, skips and start offsets must already
 * describe the visible part. A stretch clipped on its left or top needs its source pointer
 * advanced as StretchStartOf computes, and a span list must be built before it is drawn.
 */
#include "graphics/raster/Blitters.h"

#include <cstring>

#include "graphics/raster/RasterState.h"
#include "graphics/raster/SpanList.h"

namespace {

// Both skips are added after a full row has been walked, so they count from where the row ended.
// With flag bit 0 set the source runs right to left: for width 4 and a source pitch of 10, src
// ends 4 bytes before its start, and reaching the next row takes a skip of 14 rather than 6.
template <class Pixel>
void Straight(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
              std::ptrdiff_t dstSkip, u32 flags, i32 dstBytes, Pixel&& pixel) {
  if (!dst || !src || width <= 0 || height <= 0) return;
  const std::ptrdiff_t srcStep = (flags & 1) ? -1 : 1;
  for (i32 y = 0; y < height; ++y) {
    for (i32 x = 0; x < width; ++x) {
      pixel(dst, *src);
      src += srcStep;
      dst += dstBytes;
    }
    src += srcSkip;
    dst += dstSkip;
  }
}

// The byte copy lets d sit at an odd address, where a direct 16-bit store could fault.
void Store16(u8* d, const u32* table, u8 s) {
  const u16 v = static_cast<u16>(table[s] & 0xFFFF);
  std::memcpy(d, &v, 2);
}

// Nearest-pixel scaling without a division per pixel: each step is a whole part plus a 32-bit
// fraction whose carry adds one more source pixel. Mirroring moves the destination pointer
// backwards, and dstSkip has to allow for that.
template <class Pixel>
void Stretch(const StretchBlit& b, Pixel&& pixel) {
  if (!b.src || !b.dst || b.dstW <= 0 || b.dstH <= 0 || b.srcW <= 0 || b.srcH <= 0 ||
      b.columns <= 0 || b.rows <= 0) {
    return;
  }
  const u32 q = static_cast<u32>(b.srcH / b.dstH);
  const u32 f =
      static_cast<u32>((static_cast<u64>(b.srcH % b.dstH) << 32) / static_cast<u64>(b.dstH));
  // For srcW 5 and dstW 2, qx is 2 and fx is 0x80000000, so the source advances by 2, then by 3
  // when the fraction wraps.
  const u32 qx = static_cast<u32>(b.srcW / b.dstW);
  const u32 fx =
      static_cast<u32>((static_cast<u64>(b.srcW % b.dstW) << 32) / static_cast<u64>(b.dstW));
  // Just the fraction of the skipped rows is restored here, the product wrapping at 32 bits; the
  // whole rows must already be included in b.src.
  u32 vertical = f * static_cast<u32>(b.skipY);
  const u32 horizontalStart = fx * static_cast<u32>(b.skipX);
  const std::ptrdiff_t dstStep = b.mirrorX ? -1 : 1;
  const u8* rowStart = b.src;
  u8* d = b.dst;
  for (i32 y = 0; y < b.rows; ++y) {
    u32 horizontal = horizontalStart;
    const u8* s = rowStart;
    for (i32 x = 0; x < b.columns; ++x) {
      pixel(d, *s);
      d += dstStep;
      const u32 before = horizontal;
      horizontal += fx;
      // An unsigned sum smaller than its old value means the fraction overflowed.
      s += qx + (horizontal < before ? 1u : 0u);
    }
    const u32 before = vertical;
    vertical += f;
    // Advancing from rowStart rather than s lets an enlarged picture read the same source row
    // again. The signed cast keeps a negative srcRowStep working.
    rowStart += static_cast<std::ptrdiff_t>(q + (vertical < before ? 1u : 0u)) * b.srcRowStep;
    d += b.dstSkip;
  }
}

// A record's length is one less than its pixel count, so 0 still draws one pixel.
template <class Pixel>
void SpanWalk(u8* pixels, i32 stride, const SpanList& list, Pixel&& pixel) {
  if (!pixels || !list.first) return;
  u8* row = pixels + static_cast<std::ptrdiff_t>(list.top) * stride;
  for (const SpanRecord* r = list.first; r; r = r->next) {
    // The row must move before the clipped test, or a clipped record that opens a row would shift
    // everything below it up.
    if (r->flags & SpanNewRow) row += stride;
    if (r->flags & SpanClippedAway) continue;
    pixel(row + r->x, r->length + 1, *r);
  }
}

}  // namespace

void BlitCopy8(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
               std::ptrdiff_t dstSkip, u32 flags) {
  // memmove keeps a row correct when source and destination overlap within it, though rows are
  // still copied first to last.
  if (!(flags & 1) && width > 0 && height > 0 && dst && src) {
    for (i32 y = 0; y < height; ++y) {
      std::memmove(dst, src, static_cast<size_t>(width));
      src += width + srcSkip;
      dst += width + dstSkip;
    }
    return;
  }
  Straight(dst, src, width, height, srcSkip, dstSkip, flags, 1, [](u8* d, u8 s) { *d = s; });
}

void BlitCopy8To16(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                   std::ptrdiff_t dstSkip, u32 flags, const u32* table) {
  if (!table) return;
  Straight(dst, src, width, height, srcSkip, dstSkip, flags, 2,
           [&](u8* d, u8 s) { Store16(d, table, s); });
}

void BlitTransparent8(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                      std::ptrdiff_t dstSkip, u32 flags) {
  Straight(dst, src, width, height, srcSkip, dstSkip, flags, 1, [](u8* d, u8 s) {
    if (s) *d = s;
  });
}

void BlitTransparent8To16(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                          std::ptrdiff_t dstSkip, u32 flags, const u32* table) {
  if (!table) return;
  Straight(dst, src, width, height, srcSkip, dstSkip, flags, 2, [&](u8* d, u8 s) {
    if (s) Store16(d, table, s);
  });
}

// The table holds 65536 bytes, with the source pixel as the high index byte: source 3 over
// destination 0x10 reads entry 0x310.
void BlitTranslucent8(u8* dst, const u8* src, i32 width, i32 height, std::ptrdiff_t srcSkip,
                      std::ptrdiff_t dstSkip, u32 flags, const u8* table) {
  if (!table) return;
  Straight(dst, src, width, height, srcSkip, dstSkip, flags, 1,
           [&](u8* d, u8 s) { *d = table[(static_cast<u32>(s) << 8) | *d]; });
}

void BlitStretch8(const StretchBlit& b) {
  Stretch(b, [](u8* d, u8 s) { *d = s; });
}

void BlitStretchTransparent8(const StretchBlit& b) {
  Stretch(b, [](u8* d, u8 s) {
    if (s) *d = s;
  });
}

void BlitStretchTranslucent8(const StretchBlit& b, const u8* table) {
  if (!table) return;
  Stretch(b, [&](u8* d, u8 s) { *d = table[(static_cast<u32>(s) << 8) | *d]; });
}

// Gives the whole source pixels and leftover fraction after skip destination pixels, matching the
// stepping in Stretch. For extents 5 and 2 and a skip of 3, the position is 7.5: offset 7,
// fraction 0x80000000.
StretchStart StretchStartOf(i32 srcExtent, i32 dstExtent, i32 skip) {
  if (dstExtent <= 0 || skip <= 0) return {0, 0};
  const u64 q = static_cast<u64>(srcExtent) / static_cast<u64>(dstExtent);
  const u64 f =
      (static_cast<u64>(static_cast<u64>(srcExtent) % static_cast<u64>(dstExtent)) << 32) /
      static_cast<u64>(dstExtent);
  const u64 total = f * static_cast<u64>(skip);
  return {static_cast<i64>(q * static_cast<u64>(skip) + (total >> 32)), static_cast<u32>(total)};
}

// Makes one record per row; length is the width minus one. One record must stay spare, so a
// capacity of 10 takes at most 9 rows; otherwise it returns 0 and leaves the list untouched. The
// caller still sets top and aStep.
i32 BuildRectSpans(SpanList& list, i32 rows, i32 x, i32 length, i32 sourceOffset,
                   i32 firstSourceRow, i32 rowStep) {
  if (!list.records || rows <= 0 || rows >= list.capacity) return 0;
  i32 b = firstSourceRow;
  for (i32 i = 0; i < rows; ++i) {
    SpanRecord& r = list.records[i];
    r.flags = i == 0 ? 0u : SpanNewRow;
    r.x = x;
    r.length = length;
    r.a = sourceOffset;
    r.b = b;
    b = WrapAdd(b, rowStep);
    r.next = i + 1 < rows ? &list.records[i + 1] : nullptr;
  }
  list.first = list.records;
  list.rows = rows;
  list.freeCount = list.capacity - (rows + 1);
  return rows;
}

void SpanBlitCopy8(u8* pixels, i32 stride, const SpanList& list, const u8* source) {
  if (!source) return;
  SpanWalk(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    // Here r.b is the source row's byte offset and r.a a whole-pixel column; a negative aStep
    // reads the row mirrored.
    const u8* s = source + r.b + r.a;
    for (i32 i = 0; i < n; ++i, s += list.aStep) p[i] = *s;
  });
}

void SpanBlitTransparent8(u8* pixels, i32 stride, const SpanList& list, const u8* source) {
  if (!source) return;
  SpanWalk(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    const u8* s = source + r.b + r.a;
    for (i32 i = 0; i < n; ++i, s += list.aStep) {
      if (*s) p[i] = *s;
    }
  });
}

void SpanBlitTranslucent8(u8* pixels, i32 stride, const SpanList& list, const u8* source,
                          const u8* table) {
  if (!source || !table) return;
  SpanWalk(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    const u8* s = source + r.b + r.a;
    for (i32 i = 0; i < n; ++i, s += list.aStep) p[i] = table[(static_cast<u32>(*s) << 8) | p[i]];
  });
}

void SpanStretchCopy8(u8* pixels, i32 stride, const SpanList& list, const u8* source) {
  if (!source) return;
  SpanWalk(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    i32 a = r.a;
    for (i32 i = 0; i < n; ++i, a = WrapAdd(a, list.aStep)) p[i] = source[r.b + (a >> 16)];
  });
}

void SpanStretchTransparent8(u8* pixels, i32 stride, const SpanList& list, const u8* source) {
  if (!source) return;
  SpanWalk(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    i32 a = r.a;
    for (i32 i = 0; i < n; ++i, a = WrapAdd(a, list.aStep)) {
      const u8 s = source[r.b + (a >> 16)];
      if (s) p[i] = s;
    }
  });
}

void SpanStretchTranslucent8(u8* pixels, i32 stride, const SpanList& list, const u8* source,
                             const u8* table) {
  if (!source || !table) return;
  SpanWalk(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    i32 a = r.a;
    for (i32 i = 0; i < n; ++i, a = WrapAdd(a, list.aStep)) {
      p[i] = table[(static_cast<u32>(source[r.b + (a >> 16)]) << 8) | p[i]];
    }
  });
}

// Works in place, so the table needs an entry for every byte value present.
void RemapBytes(u8* address, i32 count, const u8* table) {
  if (!address || !table) return;
  for (i32 i = 0; i < count; ++i) address[i] = table[address[i]];
}

// The gap runs from the end of one filled row to the start of the next; a width of zero or less
// writes nothing and advances by the gap alone.
void FillBytes(u8* destination, i32 rows, i32 width, i32 gap, u32 colour) {
  if (!destination) return;
  const int c = static_cast<int>(colour & 0xFF);
  for (i32 y = 0; y < rows; ++y) {
    if (width > 0) std::memset(destination, c, static_cast<size_t>(width));
    destination += static_cast<std::ptrdiff_t>(width > 0 ? width : 0) + gap;
  }
}
