/*
 * Builds lists of horizontal spans for lines and ellipses, clips them and fills them into 8-bit
 * pixels. Records are linked through next, and SpanNewRow on a record moves the walk down one row;
 * length is the pixel count less one, so -1 is an empty span. Clipping against an ellipse or a
 * region's visible runs just sets flags and clipLeft and clipRight. The fillers read x and length,
 * so SpanClipFixup has to run between clipping and filling. Regions are unpacked from an integer
 * array into linked runs per row, with the spare runs kept on a free chain.
 */
#include "graphics/raster/SpanList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "graphics/raster/SpanStages.h"

namespace {

// The one list handed out by GetSpanList, so its users share its records and must finish with one
// shape before building the next.
SpanList gSpanList;

// Ellipses taller than this are not drawn: the stepping's products stay inside 64 bits.
constexpr i32 kMaxEllipseRows = 4096;

// The first record carries no SpanNewRow because WalkSpans already starts on the row list.top.
// Flags are assigned whole, which also clears clip marks left by an earlier shape.
void LinkRows(SpanRecord* records, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    records[i].flags = i == 0 ? 0u : SpanNewRow;
    records[i].next = i + 1 < count ? &records[i + 1] : nullptr;
  }
}

// The stepping shared by the ellipse builders: per written row pair, emit(top, bottom, c, len)
// with the span c .. c + len (top and bottom are row indexes, possibly equal).
struct EllipseSetup {
  // W and H count both edges of the rectangle, c is the column the spans grow out from, b is half
  // the height, odd its lowest bit, and b2 and a2 are the squared half-axes.
  i64 W, H, c, b, odd, b2, a2;
};

bool SetupEllipse(const RectI& rect, EllipseSetup* e) {
  const i64 W = static_cast<i64>(rect.Right()) - rect.Left() + 1;
  const i64 H = static_cast<i64>(rect.Bottom()) - rect.Top() + 1;
  if (W <= 0 || H <= 0 || H > kMaxEllipseRows) return false;
  e->W = W;
  e->H = H;
  e->c = rect.Left() + (W >> 1) + (W & 1);
  // Height over width in 16.16, squared below so that a2 is b2 divided by it. A 20 by 10 rectangle
  // gives ratio 0x8000, k 0x4000, b2 25 and a2 100, the square of 10.
  const u64 ratio = (static_cast<u64>(H) << 16) / static_cast<u64>(W);
  u64 k = (ratio * ratio) >> 16;
  if (k == 0) k = 1;  // wider than 256 times its height: as flat as the stepping can make it
  e->b = H >> 1;
  e->odd = H & 1;
  e->b2 = e->b * e->b;
  e->a2 = static_cast<i64>((static_cast<u64>(e->b2) << 16) / k);
  return true;
}

// Midpoint stepping from the top and bottom rows toward the middle. A 4 by 4 rectangle gives
// offsets 1 to 2 on the outer rows and 0 to 3 on the inner ones. With an even height the last pair
// crosses over and names the two middle rows again, so emit must accept a repeated row.
template <class Emit>
void StepEllipseFilled(const EllipseSetup& e, Emit&& emit) {
  const i64 a2 = e.a2, b2 = e.b2;
  // About twice b2·x² + a2·y² − a2·b2 at the midpoint between the two candidate pixels; its sign
  // tells whether the row is finished. tx is y times a2 and ty is x times b2.
  i64 d = (1 - a2) * 2 * b2 + a2 + (e.b - 1) * e.b * 2 * a2;
  i64 tx = e.b * a2, ty = 0, x = 0, len = e.odd - 1, y = e.b, c = e.c;
  i64 top = 0, bottom = e.H - 1;
  while (tx > ty) {
    if (d >= 0) {
      emit(top, bottom, c, len);
      ++top;
      --bottom;
      y -= 1;
      tx -= a2;
      // Uses tx after it has been lowered, while the column step below uses ty before it is
      // raised. Both orders are part of the difference formulas.
      d -= 4 * tx;
    }
    c -= 1;
    len += 2;
    x += 1;
    d += 6 * b2 + 4 * ty;
    ty += b2;
  }
  // Past the point where the slope reaches one, each step moves a row and d decides whether the
  // span widens. It is worked out again because the midpoint now lies between columns.
  d = (x + 1) * x * 2 * b2 + ((y - 2) * y + 1) * 2 * a2 + (1 - 2 * a2) * b2;
  i64 ee = y * 4 * a2, t = x * 4 * b2;
  for (;;) {
    emit(top, bottom, c, len);
    ++top;
    --bottom;
    if (d <= 0) {
      x += 1;
      len += 2;
      c -= 1;
      t += 4 * b2;
      d += t;
    }
    d += 6 * a2 - ee;
    ee -= 4 * a2;
    y -= 1;
    if (y < 0) break;
  }
}

// Clamps before narrowing so that large coordinates cannot wrap round; anything shorter than -1
// becomes the empty span.
void WriteSpan(SpanRecord& r, i64 x, i64 length) {
  r.x = static_cast<i32>(std::clamp<i64>(x, INT32_MIN, INT32_MAX));
  r.length = static_cast<i32>(std::clamp<i64>(length, -1, INT32_MAX));
}

// Writes one span of a walker row. Groups of four on aligned addresses take the value of
// each pair's first pixel (value(k) gives the byte of pixel k).
template <class Value>
void WriteGrouped(u8* p, i32 n, Value&& value) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(p);
  i32 i = 0;
  if (n >= 4) {
    // Single pixels up to the first aligned address. With an address ending in 3 and 10 pixels,
    // pixel 0 stands alone, 1 to 4 and 5 to 8 form groups, and 9 is left to the last loop.
    for (; i < n && ((first + static_cast<uintptr_t>(i)) & 3) != 0; ++i) p[i] = value(i);
    for (; i + 4 <= n; i += 4) {
      const u8 v0 = value(i);
      const u8 v2 = value(i + 2);
      p[i] = v0;
      p[i + 1] = v0;
      p[i + 2] = v2;
      p[i + 3] = v2;
    }
  }
  for (; i < n; ++i) p[i] = value(i);
}

template <class Fill>
void WalkSpans(u8* pixels, i32 stride, const SpanList& list, Fill&& fill) {
  if (!pixels || !list.first) return;
  u8* row = pixels + static_cast<std::ptrdiff_t>(list.top) * stride;
  for (const SpanRecord* r = list.first; r; r = r->next) {
    // Tested before the clip flag, because a span that was clipped away must still move the walk
    // to its row.
    if (r->flags & SpanNewRow) row += stride;
    if (r->flags & SpanClippedAway) continue;
    if (r->length < 0) continue;
    fill(row + r->x, r->length + 1, *r);
  }
}

// ---- Fix-up members ----

enum : u32 {
  kFixA = 1,
  kFixB = 2,
  kFixD = 4,
  kFixE = 8,
  kFixFloatABC = 16,  // a, b and c are f32
  // The step comes from the list, one for every span, instead of from the record.
  kFixListSteps = 32,
  // The walk starts at the first record of the array rather than at list.first, which region
  // clipping may have moved on.
  kFixFromArray = 64,
};

// Indexed by the member number given to SpanClipFixup. Member 1 has no bits: it still corrects x
// and length but no interpolated value.
constexpr u32 kFixupMembers[24] = {
    0,
    /* 1 */ 0,
    /* 2 */ kFixE,
    /* 3 */ kFixA | kFixB,
    /* 4 */ kFixA | kFixB | kFixD,
    /* 5 */ kFixA | kFixB | kFixE | kFixFromArray,
    /* 6 */ kFixA | kFixB | kFixE | kFixD | kFixFromArray,
    /* 7 */ kFixE | kFixListSteps,
    /* 8 */ kFixA | kFixB | kFixListSteps,
    /* 9 */ kFixA | kFixB | kFixD | kFixListSteps,
    /* 10 */ kFixA | kFixB | kFixD | kFixE | kFixListSteps,
    /* 11 */ kFixA | kFixB | kFixE | kFixListSteps,
    /* 12 */ kFixD,
    /* 13 */ kFixD | kFixListSteps,
    /* 14 */ kFixD | kFixE,
    /* 15 */ kFixD | kFixE | kFixListSteps,
    /* 16 */ kFixFloatABC,
    /* 17 */ kFixFloatABC | kFixD,
    /* 18 */ kFixFloatABC | kFixE,
    /* 19 */ kFixFloatABC | kFixD | kFixE,
    /* 20 */ kFixFloatABC | kFixListSteps,
    /* 21 */ kFixFloatABC | kFixListSteps,
    /* 22 */ kFixFloatABC | kFixE | kFixListSteps,
    /* 23 */ kFixFloatABC | kFixE | kFixListSteps,
};

// The word holds the bits of an f32; the sum is made in double and rounded to f32 once.
i32 AddFloatWord(i32 word, f64 delta) {
  return SpanFloatAsWord(static_cast<f32>(SpanWordAsFloat(word) + delta));
}

}  // namespace

SpanList* GetSpanList() { return &gSpanList; }

// Any earlier array is released first, so a failed call leaves an empty list and not the old one.
bool SpanList::Init(i32 count) {
  Free();
  if (count <= 0) return false;
  records = new (std::nothrow) SpanRecord[static_cast<size_t>(count)];
  if (!records) return false;
  top = rows = 0;
  first = nullptr;
  freeRecord = records;
  capacity = freeCount = count;
  for (i32 i = 0; i < count; ++i) records[i].flags = SpanRecordFree;
  return true;
}

void SpanList::Free() {
  delete[] records;
  records = nullptr;
  first = freeRecord = nullptr;
  capacity = freeCount = 0;
}

// Gives each row one span, top to bottom, sharing |dx| + 1 pixels among the rows. From (0,0) to
// (9,3) there are 10 pixels on 4 rows: q is 2 with 2 left over, and the rows cover 0 to 2, 3 to 4,
// 5 to 7 and 8 to 9. Returns 0 when the rows exceed the capacity or dx is too wide.
i32 BuildLineSpans(SpanRecord* records, i32 capacity, const Point2I& from, const Point2I& to) {
  Point2I p0 = from, p1 = to;
  if (p0.y > p1.y) std::swap(p0, p1);
  const i64 rows = static_cast<i64>(p1.y) - p0.y + 1;
  if (!records || rows > capacity) return 0;
  const i32 n = static_cast<i32>(rows);
  const i64 dx = static_cast<i64>(p1.x) - p0.x;
  if (dx > INT32_MAX / 2 || dx < INT32_MIN / 2) return 0;
  const i32 s = dx < 0 ? -1 : 1;
  // Adding s counts both end pixels. Division truncates toward zero, so q and r carry the sign of
  // dx.
  const i64 q = (dx + s) / n;
  const i64 r = (dx + s) % n;
  const i64 absQ = q < 0 ? -q : q;
  const u64 absR = static_cast<u64>(r < 0 ? -r : r);
  // The two alternatives: plain and carry.
  i64 step[2], length[2];
  if (q != 0) {
    step[0] = q;
    step[1] = r != 0 ? q + s : q;
    length[0] = absQ - 1;
    length[1] = r != 0 ? absQ : absQ - 1;
  } else {
    step[0] = 0;
    step[1] = s;
    length[0] = length[1] = 0;
  }
  const u32 f = static_cast<u32>((absR << 32) / static_cast<u64>(n));
  // f is the leftover per row as a 32-bit fraction, rounded down; the extra one keeps the sum from
  // falling just short of a carry. For one third, three times 0x55555555 is 0xFFFFFFFF, but three
  // times 0x55555556 wraps.
  const u32 increment = f + 1;
  u32 a;
  int alt;
  if (q != 0) {
    // The accumulator starts at one half with the first increment already added, so the first
    // row's carry is worked out here and not by advance.
    alt = f >= 0x80000000u ? 1 : 0;
    a = static_cast<u32>(((static_cast<u64>(n >> 1)) << 32) / static_cast<u64>(n)) + increment;
  } else {
    const i64 m = (dx < 0 ? -dx : dx) + 1;
    // Steep lines have one pixel per row and move sideways on a carry. From (0,0) to (1,4), m is 2
    // and n is 5, so there is no first carry and the columns are 0, 0, 1, 1, 1.
    alt = n > m + (m >> 1) ? 0 : 1;
    a = static_cast<u32>((static_cast<u64>(m >> 1) << 32) / static_cast<u64>(n)) + increment;
  }
  auto advance = [&]() {
    const u32 before = a;
    a += increment;
    alt = a < before ? 1 : 0;
  };
  i64 x = p0.x;
  if (dx >= 0) {
    for (i32 i = 0; i < n; ++i) {
      WriteSpan(records[i], x, length[alt]);
      x += step[alt];
      advance();
    }
  } else {
    if (q == 0) {
      // The leftward loop advances before it steps, so the increment added above is taken back and
      // the first advance yields it again.
      a -= increment;
    } else {
      // x is the left end of a span, and a leftward line starts at its right end. From (9,0) to
      // (0,3) the first step is -3, so x is 7 and the row covers 7 to 9. Each later step has to be
      // the length of the row about to be written, hence advance before the step.
      x = p0.x + step[alt] + 1;
    }
    for (i32 i = 0; i < n; ++i) {
      WriteSpan(records[i], x, length[alt]);
      advance();
      x += step[alt];
    }
  }
  LinkRows(records, n);
  return n;
}

i32 BuildEllipseSpans(SpanRecord* records, i32 capacity, const RectI& rect) {
  EllipseSetup e;
  if (!records || !SetupEllipse(rect, &e) || e.H > capacity) return 0;
  const i32 n = static_cast<i32>(e.H);
  // Rows the stepping does not reach stay empty instead of keeping old contents.
  for (i32 i = 0; i < n; ++i) WriteSpan(records[i], e.c, -1);
  StepEllipseFilled(e, [&](i64 top, i64 bottom, i64 c, i64 len) {
    if (top >= 0 && top < n) WriteSpan(records[top], c, len);
    if (bottom >= 0 && bottom < n) WriteSpan(records[bottom], c, len);
  });
  LinkRows(records, n);
  return n;
}

// Writes two arcs per row: the left ones in the first n records and the right ones in the next n,
// linked alternately at the end. The capacity must therefore be twice the height.
i32 BuildEllipseOutlineSpans(SpanRecord* records, i32 capacity, const RectI& rect) {
  EllipseSetup e;
  if (!records || !SetupEllipse(rect, &e) || 2 * e.H > capacity) return 0;
  const i32 n = static_cast<i32>(e.H);
  SpanRecord* left = records;
  SpanRecord* right = records + n;
  for (i32 i = 0; i < n; ++i) {
    WriteSpan(left[i], e.c, -1);
    // The first row's right arc keeps this x, because setRightX runs only after a row has been
    // finished.
    WriteSpan(right[i], e.c, -1);
  }
  const i64 a2 = e.a2, b2 = e.b2, c = e.c;
  i64 d = (1 - a2) * 2 * b2 + a2 + (e.b - 1) * e.b * 2 * a2;
  i64 tx = e.b * a2, ty = 0, x = 0, len = e.odd - 1, y = e.b;
  i64 top = 0, bottom = n - 1;
  auto inRange = [&](i64 i) { return i >= 0 && i < n; };
  auto writeRows = [&](i64 l) {
    for (i64 row : {top, bottom}) {
      if (!inRange(row)) continue;
      left[row].x = static_cast<i32>(c - x);
      left[row].length = static_cast<i32>(l);
      right[row].length = static_cast<i32>(l);
    }
  };
  // The right arc's x is fixed when its row opens, since that arc grows rightward; the left arc's
  // x is known only when the row closes, in writeRows.
  auto setRightX = [&](i64 value) {
    for (i64 row : {top, bottom}) {
      if (inRange(row)) right[row].x = static_cast<i32>(value);
    }
  };
  while (tx > ty) {
    if (d >= 0) {
      writeRows(len);
      ++top;
      --bottom;
      setRightX(c + x + e.odd);
      y -= 1;
      tx -= a2;
      d -= 4 * tx;
      len = -1;
    }
    len += 1;
    x += 1;
    d += 6 * b2 + 4 * ty;
    ty += b2;
  }
  d = (x + 1) * x * 2 * b2 + ((y - 2) * y + 1) * 2 * a2 + (1 - 2 * a2) * b2;
  i64 ee = y * 4 * a2, t = x * 4 * b2;
  // Raised only after d and ee have used the true y; from here y just counts the rows left,
  // including the middle row of an odd height.
  y += e.odd;
  for (;;) {
    writeRows(len);
    len = 0;
    ++top;
    --bottom;
    y -= 1;
    if (y <= 0) break;
    if (d <= 0) {
      x += 1;
      t += 4 * b2;
      d += t;
    }
    setRightX(c + x - 1 + e.odd);
    d += 6 * a2 - ee;
    ee -= 4 * a2;
  }
  for (i32 i = 0; i < n; ++i) {
    left[i].flags = i == 0 ? 0u : SpanNewRow;
    left[i].next = &right[i];
    right[i].flags = 0;
    right[i].next = i + 1 < n ? &left[i + 1] : nullptr;
  }
  return 2 * n;
}

// Takes records[i] as row i below the rectangle's top, so the array needs one record per row in
// order. Records past the ellipse's height, or given with an empty or too tall rectangle, are left
// as they are.
void ClipSpansToEllipse(SpanRecord* records, i32 count, const RectI& rect) {
  EllipseSetup e;
  if (!records || !SetupEllipse(rect, &e)) return;
  const i64 n = std::min<i64>(e.H, count);
  StepEllipseFilled(e, [&](i64 top, i64 bottom, i64 c, i64 len) {
    for (i64 row : {top, bottom}) {
      if (row < 0 || row >= n) continue;
      SpanRecord& r = records[row];
      if (r.flags & SpanClippedAway) continue;
      // A span clipped earlier starts from its clipped ends, so successive clips narrow it
      // further.
      const i64 start = (r.flags & (SpanLeftClipped | SpanRightClipped)) ? r.clipLeft : r.x;
      const i64 end = (r.flags & (SpanLeftClipped | SpanRightClipped))
                          ? r.clipRight
                          : static_cast<i64>(r.x) + r.length;
      const i64 newStart = std::max(start, c);
      const i64 newEnd = std::min(end, c + len);
      if (newStart > newEnd) {
        r.flags |= SpanClippedAway;
        continue;
      }
      if (newStart != start) r.flags |= SpanLeftClipped;
      if (newEnd != end) r.flags |= SpanRightClipped;
      // Both ends are stored even if one side was cut, because SpanClipFixup takes the length from
      // the two together.
      r.clipLeft = static_cast<i32>(newStart);
      r.clipRight = static_cast<i32>(newEnd);
    }
  });
}

void FillSpansSolid(u8* pixels, i32 stride, const SpanList& list) {
  const u8 colour = static_cast<u8>(list.colour);
  if (list.shading == 0 || !list.shadeTable) {
    WalkSpans(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord&) {
      std::memset(p, colour, static_cast<size_t>(n));
    });
    return;
  }
  const u32 shift = std::min<u32>(list.shading, 16);
  const u8* table = list.shadeTable;
  WalkSpans(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    WriteGrouped(p, n, [&](i32 k) {
      // Computed from k and not accumulated, as WriteGrouped skips pixels. With shading 8, d
      // 0x00030000 selects row 3, offset 0x300 plus the colour.
      const i32 d = WrapAdd(r.d, WrapMul(k, r.dStep));
      const u32 row = static_cast<u32>(d >> 16) & 0xFF;
      return table[colour + (row << shift)];
    });
  });
}

void FillSpansTranslucent(u8* pixels, i32 stride, const SpanList& list) {
  const u8* table = list.translucencyTable;
  if (!table) return;
  const u32 row = (list.colour & 0xFF) << 8;
  WalkSpans(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord&) {
    for (i32 i = 0; i < n; ++i) p[i] = table[row | p[i]];
  });
}

void FillSpansShadeRows(u8* pixels, i32 stride, const SpanList& list) {
  const u8* table = list.shadeTable;
  if (!table) return;
  const u32 colour = list.colour & 0xFF;
  WalkSpans(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    i32 e = r.e;
    for (i32 i = 0; i < n; ++i, e = WrapAdd(e, r.eStep))
      p[i] = table[((static_cast<u32>(e >> 16) & 0xFF) << 8) | colour];
  });
}

// Uses one step for the whole list. After clipping, fix-up member 7 moves e by this same step,
// while member 2 matches the per-record filler above.
void FillSpansShadeRowsListStep(u8* pixels, i32 stride, const SpanList& list) {
  const u8* table = list.shadeTable;
  if (!table) return;
  const u32 colour = list.colour & 0xFF;
  WalkSpans(pixels, stride, list, [&](u8* p, i32 n, const SpanRecord& r) {
    i32 e = r.e;
    for (i32 i = 0; i < n; ++i, e = WrapAdd(e, list.eStep)) {
      p[i] = table[((static_cast<u32>(e >> 16) & 0xFF) << 8) | colour];
    }
  });
}

// Cuts the spans to the runs of each region row; run ends are inclusive. Runs and spans of a row
// must both go from left to right, because the search for a run does not go back between spans. A
// list wholly outside the region is ended at its first record and still returns true.
bool ClipSpansToRegion(SpanList& list, const SpanRegion& region) {
  if (!list.first || !list.records || list.capacity <= 0) return true;
  auto endHere = [](SpanRecord* r) {
    r->flags |= SpanClippedAway;
    r->next = nullptr;
  };
  if (list.top + list.rows <= region.top || list.top >= region.top + region.rows ||
      !region.rowRuns) {
    endHere(list.first);
    return true;
  }
  i32 rowIndex = 0;
  if (list.top >= region.top) {
    rowIndex = list.top - region.top;
  } else {
    const i32 skip = region.top - list.top;
    const std::ptrdiff_t firstIndex = list.first - list.records;
    if (firstIndex + skip >= list.capacity) {
      endHere(list.first);
      return true;
    }
    list.top = region.top;
    // Skips one record per row, so the first record of each row must stand in the array in row
    // order, as the builders leave them.
    list.first += skip;
    // This record is now on the list's top row, and a new-row flag would push everything down by
    // one.
    list.first->flags &= ~SpanNewRow;
  }
  // Builders fill the array from the front, so records for split spans are taken from the back.
  list.freeRecord = list.records + (list.capacity - 1);

  SpanRecord* r = list.first;
  while (r) {
    if (rowIndex >= region.rows) {
      endHere(r);
      return true;
    }
    const SpanRun* run = region.rowRuns[rowIndex];
    // The spans of this scanline: r and the following records up to the next new row.
    bool firstOfRow = true;
    // The first record of a scanline usually carries SpanNewRow itself, so it is let through
    // before the flag is tested.
    while (r && (firstOfRow || !(r->flags & SpanNewRow))) {
      firstOfRow = false;
      if (r->flags & SpanClippedAway) {
        r = r->next;
        continue;
      }
      const bool clipped = (r->flags & (SpanLeftClipped | SpanRightClipped)) != 0;
      i32 start = clipped ? r->clipLeft : r->x;
      i32 end = clipped ? r->clipRight : r->x + r->length;
      while (run && run->right < start) run = run->next;
      if (!run) {
        // No free run is left on this row: this and the remaining spans of the scanline go.
        r->flags |= SpanClippedAway;
        for (r = r->next; r && !(r->flags & SpanNewRow); r = r->next) r->flags |= SpanClippedAway;
        break;
      }
      if (start < run->left) {
        start = run->left;
        r->flags |= SpanLeftClipped;
      }
      while (end > run->right) {
        // The span ends in the gap before the next run, so cutting it is enough. With runs 0 to 20
        // and 30 to 60, span 10 to 25 becomes 10 to 20, while 10 to 50 is split into 10 to 20 and
        // 30 to 50.
        if (!run->next || end < run->next->left) {
          end = run->right;
          r->flags |= SpanRightClipped;
          break;
        }
        // Split: this record ends at the run's right, a new one takes up at the next run.
        if (--list.freeCount < 0 || list.freeRecord <= r) {
          r->flags |= SpanClippedAway;
          // Drops the rest of the list too, so nothing that has not been clipped can be drawn
          // after a false return.
          for (SpanRecord* rest = r->next; rest; rest = rest->next) rest->flags |= SpanClippedAway;
          return false;
        }
        SpanRecord* piece = list.freeRecord--;
        *piece = *r;
        // Assigned whole to shed a copied SpanNewRow, which would put the piece one row too low. x
        // stays the original start, so the fix-up measures its values from the right place.
        piece->flags = SpanLeftClipped;
        piece->next = r->next;
        r->next = piece;
        r->flags |= SpanRightClipped;
        r->clipLeft = start;
        r->clipRight = run->right;
        run = run->next;
        r = piece;
        start = run->left;
      }
      // Happens when the span lies in a gap: 22 to 25 before a run starting at 30 gets start 30,
      // past its end.
      if (start > end) {
        r->flags |= SpanClippedAway;
      } else if (r->flags & (SpanLeftClipped | SpanRightClipped)) {
        r->clipLeft = start;
        r->clipRight = end;
      }
      r = r->next;
    }
    ++rowIndex;
  }
  return true;
}

// Moves x and the chosen values to the clipped start. With x 10, clipLeft 14, e 0x20000 and eStep
// 0x8000, e becomes 0x40000. A repeated call changes nothing, because x then equals clipLeft.
// Numbers outside 1 to 23 are ignored.
void SpanClipFixup(i32 member, SpanList& list) {
  if (member < 1 || member > 23) return;
  const u32 m = kFixupMembers[member];
  const bool listSteps = (m & kFixListSteps) != 0;
  SpanRecord* r = (m & kFixFromArray) ? list.records : list.first;
  for (; r; r = r->next) {
    const u32 clip = r->flags & (SpanClippedAway | SpanLeftClipped | SpanRightClipped);
    if (clip == 0 || (clip & SpanClippedAway)) continue;
    if (clip & SpanLeftClipped) {
      const i32 dx = r->clipLeft - r->x;
      r->x = r->clipLeft;
      if (m & kFixFloatABC) {
        const f64 aStep = SpanWordAsFloat(listSteps ? list.aStep : r->aStep);
        const f64 bStep = SpanWordAsFloat(listSteps ? list.bStep : r->bStep);
        // The list's c step is used as a number, unlike its a and b steps, which are float bits
        // held in words.
        const f64 cStep = listSteps ? list.cStep : SpanWordAsFloat(r->cStep);
        r->a = AddFloatWord(r->a, dx * aStep);
        r->b = AddFloatWord(r->b, dx * bStep);
        r->c = AddFloatWord(r->c, dx * cStep);
      } else {
        if (m & kFixA) r->a = WrapAdd(r->a, WrapMul(dx, listSteps ? list.aStep : r->aStep));
        if (m & kFixB) r->b = WrapAdd(r->b, WrapMul(dx, listSteps ? list.bStep : r->bStep));
      }
      if (m & kFixD) r->d = WrapAdd(r->d, WrapMul(dx, listSteps ? list.dStep : r->dStep));
      if (m & kFixE) r->e = WrapAdd(r->e, WrapMul(dx, listSteps ? list.eStep : r->eStep));
    }
    r->length = r->clipRight - r->clipLeft;
  }
}

// Unpacks, for each row, a count followed by that many left and right pairs: 2, 0, 20, 30, 60 is a
// row with runs 0 to 20 and 30 to 60. Any inconsistency clears every row and returns false, so no
// half-built region remains.
bool BuildSpanRegion(SpanRegion& region) {
  auto fail = [&] {
    for (i32 i = 0; i < region.rows && region.rowRuns; ++i) region.rowRuns[i] = nullptr;
    region.freeRun = nullptr;
    region.rowsFilled = 0;
    return false;
  };
  if (region.rows < 0 || (region.rows > 0 && (!region.rowRuns || !region.packedRuns)))
    return fail();
  i32 word = 0;
  i32 used = 0;
  for (i32 row = 0; row < region.rows; ++row) {
    if (word >= region.packedCount) return fail();
    const i32 n = region.packedRuns[word++];
    // Checked before any pair is read; halving the words left, rather than doubling n, cannot
    // overflow.
    if (n < 0 || n > (region.packedCount - word) / 2 || n > region.runCapacity - used)
      return fail();
    SpanRun** link = &region.rowRuns[row];
    for (i32 k = 0; k < n; ++k) {
      SpanRun& run = region.runStorage[used++];
      run.left = region.packedRuns[word++];
      run.right = region.packedRuns[word++];
      *link = &run;
      link = &run.next;
    }
    *link = nullptr;
  }
  region.freeRun = nullptr;
  SpanRun** link = &region.freeRun;
  // Storage the rows did not use is chained up as spare runs.
  for (i32 i = used; i < region.runCapacity; ++i) {
    *link = &region.runStorage[i];
    link = &region.runStorage[i].next;
  }
  *link = nullptr;
  region.rowsFilled = region.rows;
  return true;
}

// Copies each row's runs cut to left..right, leaving the source runs unchanged: limits 15 and 40
// turn 0 to 20 and 30 to 60 into 15 to 20 and 30 to 40. Returns the number of complete rows; when
// the free runs give out, that is the index of the row left short, and later rows are not written.
i32 ClipRegionRows(i32 left, i32 right, SpanRun* const* rows, SpanRun** outRows, i32 rowCount,
                   SpanRun** freeRuns) {
  if (!rows || !outRows || !freeRuns) return 0;
  for (i32 i = 0; i < rowCount; ++i) {
    SpanRun** link = &outRows[i];
    for (const SpanRun* run = rows[i]; run; run = run->next) {
      const i32 l = std::max(run->left, left);
      const i32 r = std::min(run->right, right);
      if (l > r) continue;
      // The head of the free chain is taken off before its next pointer is reused to link the
      // output row.
      SpanRun* piece = *freeRuns;
      if (!piece) {
        *link = nullptr;
        return i;
      }
      *freeRuns = piece->next;
      piece->left = l;
      piece->right = r;
      *link = piece;
      link = &piece->next;
    }
    *link = nullptr;
  }
  return rowCount;
}
