// Span lists: the line and ellipse builders, the walkers, clipping a list to a rectangle and
// to a span region, and the start fix-ups.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/raster/RectClip.h"
#include "graphics/raster/SpanList.h"
#include "graphics/raster/SpanStages.h"

namespace {

// "x..x+length" per record, rows separated by '|'.
std::string Spans(const SpanRecord* first) {
  std::string s;
  for (const SpanRecord* r = first; r; r = r->next) {
    // The separator comes from the record's own flag, so a wrongly flagged record changes the
    // text. The first record gets none, whatever its flags say.
    if (r != first) s += (r->flags & SpanNewRow) ? "|" : " ";
    // The separator is already written, so a clipped-away record still shows as its own "-" entry
    // and keeps its place in the row order.
    if (r->flags & SpanClippedAway) {
      s += "-";
      continue;
    }
    // Length is the pixel count minus one, so the printed end is the last pixel covered: x 4 with
    // length 0 gives "4..4", one pixel.
    s += std::to_string(r->x) + ".." + std::to_string(r->x + r->length);
  }
  return s;
}

// Builds the line into 64 records, which caps it at 64 rows, and returns it in the text form of
// Spans, or "none" when the builder reports 0 rows.
std::string Line(i32 x0, i32 y0, i32 x1, i32 y1) {
  std::vector<SpanRecord> records(64);
  const i32 n = BuildLineSpans(records.data(), 64, Point2I(x0, y0), Point2I(x1, y1));
  if (n == 0) return "none";
  return Spans(records.data());
}

TEST(BuildLineSpans, CoversBothEndPointsRowByRow) {
  // Eleven columns shared among four rows as 3, 3, 2 and 3 pixels. Each row starts one column
  // after the previous row's end, so no column is drawn twice.
  EXPECT_EQ(Line(0, 0, 10, 3), "0..2|3..5|6..7|8..10");
  // A steep line gives one pixel per row: 11 rows for y 0 to 10, with x moving 0 to 3.
  EXPECT_EQ(Line(0, 0, 3, 10), "0..0|0..0|0..0|1..1|1..1|2..2|2..2|2..2|3..3|3..3|3..3");
  // The mirror image of the first case under x -> 10 - x, so the rounding must not depend on
  // whether x rises or falls.
  EXPECT_EQ(Line(10, 0, 0, 3), "8..10|5..7|3..4|0..2");
  EXPECT_EQ(Line(0, 3, 10, 0), "8..10|5..7|3..4|0..2");  // from the end with the smaller y
  EXPECT_EQ(Line(7, 0, 0, 0), "0..7");
  EXPECT_EQ(Line(2, 5, 6, 5), "2..6");
  EXPECT_EQ(Line(4, 1, 4, 4), "4..4|4..4|4..4|4..4");
  EXPECT_EQ(Line(3, 3, 3, 3), "3..3");
}

TEST(BuildLineSpans, EveryLineIsContiguousAndEndsOnItsPoints) {
  // The fixed seed makes the 2000 lines the same on each run, so a failure can be reproduced.
  std::mt19937 random(5);
  std::uniform_int_distribution<i32> coord(-50, 50);
  // Coordinates from -50 to 50 span at most 101 rows, so 128 records always suffice and the
  // builder has no reason to refuse.
  std::vector<SpanRecord> records(128);
  for (int n = 0; n < 2000; ++n) {
    Point2I a(coord(random), coord(random)), b(coord(random), coord(random));
    const i32 rows = BuildLineSpans(records.data(), 128, a, b);
    ASSERT_EQ(rows, std::abs(b.y - a.y) + 1);
    // On equal y the first point counts as the top. Both points then lie in the single row, and
    // the range checks below hold whichever end comes first.
    const Point2I& top = a.y <= b.y ? a : b;
    const Point2I& bottom = a.y <= b.y ? b : a;
    const SpanRecord& first = records[0];
    const SpanRecord& last = records[rows - 1];
    EXPECT_EQ(first.flags, 0u);
    EXPECT_EQ(last.next, nullptr);
    ASSERT_TRUE(top.x >= first.x && top.x <= first.x + first.length)
        << a.x << "," << a.y << " " << b.x << "," << b.y;
    ASSERT_TRUE(bottom.x >= last.x && bottom.x <= last.x + last.length)
        << a.x << "," << a.y << " " << b.x << "," << b.y;
    // Neighbouring rows touch or overlap by their ends, without a gap.
    i32 total = 0;
    for (i32 i = 0; i < rows; ++i) {
      total += records[i].length + 1;
      if (i == 0) continue;
      const SpanRecord& p = records[i - 1];
      const SpanRecord& q = records[i];
      // Later start minus earlier end: 0..2 beside 3..5 gives 3 - 2 = 1, an overlap gives 0 or
      // less, and one missing column would give 2. The formula works for lines going left as well
      // as right.
      ASSERT_LE(std::max(p.x, q.x) - std::min(p.x + p.length, q.x + q.length), 1);
    }
    // The pixel total is the longer axis distance plus one, for example max(10, 3) + 1 = 11.
    // Together with the gap check this rules out columns drawn twice on flat lines.
    EXPECT_EQ(total, std::max(std::abs(b.x - a.x), rows - 1) + 1);
  }
}

TEST(BuildLineSpans, RefusesALineTheRecordsCannotHold) {
  std::vector<SpanRecord> records(10);
  // Rows 0 to 10 need 11 records, so a capacity of 10 yields 0 rather than a shortened line. The
  // next case needs exactly 10 and fits.
  EXPECT_EQ(BuildLineSpans(records.data(), 10, Point2I(0, 0), Point2I(3, 10)), 0);
  EXPECT_EQ(BuildLineSpans(records.data(), 10, Point2I(0, 0), Point2I(3, 9)), 10);
}

// Returns the pixel count of each ellipse row, taken as length + 1, and on request appends each
// row's first column to starts. A result of 0 rows gives an empty vector.
std::vector<i32> Widths(const RectI& rect, std::vector<i32>* starts = nullptr) {
  std::vector<SpanRecord> records(4096);
  const i32 n = BuildEllipseSpans(records.data(), 4096, rect);
  std::vector<i32> w;
  for (i32 i = 0; i < n; ++i) {
    w.push_back(records[i].length + 1);
    if (starts) starts->push_back(records[i].x);
  }
  return w;
}

TEST(BuildEllipseSpans, FillsTheInscribedEllipseRowByRow) {
  // The rectangle's corners are inclusive, so 0 to 9 means ten rows and a widest row of ten
  // pixels.
  EXPECT_EQ(Widths(RectI(0, 0, 9, 9)), (std::vector<i32>{4, 6, 8, 10, 10, 10, 10, 8, 6, 4}));
  std::vector<i32> starts;
  // An odd width rounds the centre to the right: one column past the rectangle.
  EXPECT_EQ(Widths(RectI(0, 0, 4, 4), &starts), (std::vector<i32>{3, 5, 5, 5, 3}));
  // The middle rows start at 1 and are 5 wide, so they cover columns 1 to 5 while the rectangle
  // ends at 4.
  EXPECT_EQ(starts, (std::vector<i32>{2, 1, 1, 1, 2}));
}

TEST(BuildEllipseSpans, EmptyInvertedAndExtremeRectanglesAreSafe) {
  // The right edge lies left of the left edge here, and in the next case the bottom lies above the
  // top. Both must produce no rows.
  EXPECT_TRUE(Widths(RectI(5, 5, 4, 9)).empty());
  EXPECT_TRUE(Widths(RectI(5, 5, 9, 4)).empty());
  // Wider than 256 times its height: no division by zero, one row per scanline.
  EXPECT_EQ(Widths(RectI(0, 0, 2999, 1)).size(), 2u);
  // Taller than 511 rows: the stepping stays exact in 64 bits and the ellipse is symmetric.
  const std::vector<i32> tall = Widths(RectI(0, 0, 799, 999));
  ASSERT_EQ(tall.size(), 1000u);
  // Row i is compared with its mirror row, 0 with 999 and 499 with 500. A rounding error that
  // builds up while stepping down would break the match.
  for (size_t i = 0; i < 500; ++i) ASSERT_EQ(tall[i], tall[999 - i]) << i;
  // From the top to the middle the widths may never shrink; a step that overflowed would show up
  // as a sudden narrower row.
  for (size_t i = 1; i < 500; ++i) ASSERT_GE(tall[i], tall[i - 1]) << i;
  EXPECT_EQ(tall[499], 800);
  std::vector<SpanRecord> few(4);
  // Ten rows do not fit four records, so the result is 0, not the first four rows.
  EXPECT_EQ(BuildEllipseSpans(few.data(), 4, RectI(0, 0, 9, 9)), 0);
}

TEST(BuildEllipseOutlineSpans, GivesTheLeftAndRightArcOfEachRow) {
  std::vector<SpanRecord> records(20);
  // Two records per row, so five rows need ten; with nine, the last check expects 0.
  ASSERT_EQ(BuildEllipseOutlineSpans(records.data(), 20, RectI(0, 0, 4, 4)), 10);
  // The arcs carry the columns between one row's edge and the next. The top row, 2 to 4, splits
  // into 2..3 and 3..4, which share column 3, while the middle rows need one pixel at each side.
  EXPECT_EQ(Spans(records.data()), "2..3 3..4|1..1 5..5|1..1 5..5|1..1 5..5|2..3 3..4");
  EXPECT_EQ(BuildEllipseOutlineSpans(records.data(), 9, RectI(0, 0, 4, 4)), 0);
}

// A span list over 64 records held in a vector. The list points into this object's storage, so a
// copied bench would still refer to the records of the first.
struct ListBench {
  std::vector<SpanRecord> storage = std::vector<SpanRecord>(64);
  SpanList list;
  ListBench() {
    list.records = storage.data();
    list.capacity = 64;
  }
  // The records belong to the vector, so the list drops its pointer before the members are
  // destroyed.
  ~ListBench() { list.records = nullptr; }
  // One span per row from `top`.
  void Rows(i32 top, const std::vector<std::pair<i32, i32>>& spans) {
    for (size_t i = 0; i < spans.size(); ++i) {
      // The first record carries no new-row flag, and the clipping tests rely on that same rule
      // for a list whose top rows were cut off.
      storage[i].flags = i ? u32{SpanNewRow} : 0u;
      storage[i].x = spans[i].first;
      // The pairs name first and last pixel, both inclusive, so {0, 9} becomes length 9 for ten
      // pixels.
      storage[i].length = spans[i].second - spans[i].first;
      storage[i].next = i + 1 < spans.size() ? &storage[i + 1] : nullptr;
    }
    list.top = top;
    list.rows = static_cast<i32>(spans.size());
    list.first = storage.data();
    // One record more than the rows is held back from the free count: three rows leave 64 - 4 = 60
    // for splits.
    list.freeCount = list.capacity - (list.rows + 1);
  }
};

TEST(ClipSpanListToRect, CutsRowsAndSpansToTheRectangle) {
  ListBench b;
  b.Rows(2, {{0, 9}, {-5, 3}, {4, 20}, {12, 14}, {1, 2}});
  RectI bounds(0, 0, 0, 0);
  // The rows are 2 to 6 and the rectangle keeps 3 to 5. False means something is left to draw; the
  // two lists further down, wholly outside, return true.
  EXPECT_FALSE(ClipSpanListToRect(b.list, RectI(2, 3, 10, 5), &bounds));
  EXPECT_EQ(b.list.top, 3);
  EXPECT_EQ(b.list.rows, 3);
  EXPECT_EQ(bounds.Top(), 3);
  // Row 5 has no visible span left, yet it still counts in the row total and in the bounds.
  EXPECT_EQ(bounds.Bottom(), 5);
  // -5..3 is cut to 2..3 and 4..20 to 4..10. 12..14 lies right of column 10 and stays in the list
  // as a clipped-away record.
  EXPECT_EQ(Spans(b.list.first), "2..3|4..10|-");
  // This record was the second row and had the flag. As the new head it must lose it, or a walker
  // would step down a row before drawing.
  EXPECT_EQ(b.list.first->flags & SpanNewRow, 0u);

  ListBench above;
  above.Rows(0, {{0, 9}, {0, 9}});
  EXPECT_TRUE(ClipSpanListToRect(above.list, RectI(0, 2, 10, 5), &bounds));
  ListBench below;
  below.Rows(6, {{0, 9}});
  EXPECT_TRUE(ClipSpanListToRect(below.list, RectI(0, 2, 10, 5), &bounds));
}

// Builds a region from rows of inclusive runs. The region holds raw pointers into this object's
// vectors, so it must not outlive or be copied away from them.
struct RegionOf {
  std::vector<i32> packed;
  std::vector<SpanRun> storage;
  std::vector<SpanRun*> rows;
  SpanRegion region;
  RegionOf(i32 top, const std::vector<std::vector<std::pair<i32, i32>>>& runs) {
    for (const auto& row : runs) {
      // Each row is packed as its run count followed by left and right pairs: {0,4} {8,20} becomes
      // 2, 0, 4, 8, 20, and an empty row is a single 0.
      packed.push_back(static_cast<i32>(row.size()));
      for (auto [l, r] : row) {
        packed.push_back(l);
        packed.push_back(r);
      }
    }
    storage.resize(32);
    rows.resize(runs.size());
    region.top = top;
    region.rows = static_cast<i32>(runs.size());
    region.runCapacity = 32;
    region.rowRuns = rows.data();
    region.runStorage = storage.data();
    // Taken after the last push_back, since growing the vector could move its data and leave the
    // region with a dangling pointer.
    region.packedRuns = packed.data();
    region.packedCount = static_cast<i32>(packed.size());
    // A fatal ASSERT returns from the function and cannot be used in a constructor, hence EXPECT.
    EXPECT_TRUE(BuildSpanRegion(region));
  }
};

TEST(ClipSpansToRegion, SplitsSpansAcrossGapsAndFixesTheirStarts) {
  RegionOf r(0, {{{0, 4}, {8, 20}}, {{2, 30}}, {}});
  ListBench b;
  b.Rows(0, {{1, 12}, {0, 5}, {3, 6}});
  // Spare records get the same start values too, so the expected numbers do not depend on which
  // record a split takes.
  for (auto& rec : b.storage) {
    rec.a = 100;  // a by 2, b by 3 per pixel
    rec.b = 1000;
  }
  b.list.aStep = 2;
  b.list.bStep = 3;
  ASSERT_TRUE(ClipSpansToRegion(b.list, r.region));
  // Member 8 moves a and b by the list's own steps, so aStep and bStep must be set before this
  // call.
  SpanClipFixup(8, b.list);
  EXPECT_EQ(Spans(b.list.first), "1..4 8..12|2..5|-");
  const SpanRecord* split = b.list.first->next;
  // The second piece starts 7 pixels into the span that began at 1: a is 100 + 14 = 114 and b is
  // 1000 + 21 = 1021.
  EXPECT_EQ(split->a, 100 + 2 * (8 - 1));
  EXPECT_EQ(split->b, 1000 + 3 * (8 - 1));
  EXPECT_EQ(b.list.first->a, 100);  // its start did not move
  // The second row began at 0 and now begins at 2, which gives 104.
  EXPECT_EQ(b.list.first->next->next->a, 100 + 2 * 2);
  // Three rows left 60 free records, and the one split used one more: 59.
  EXPECT_EQ(b.list.freeCount, 64 - 4 - 1);
}

TEST(ClipSpansToRegion, AListOutsideTheRegionIsClippedAwayAndRecordsRunningOutStopTheClip) {
  RegionOf r(10, {{{0, 100}}});
  ListBench b;
  b.Rows(0, {{0, 5}, {0, 5}});
  // A list that misses the region is not a failure: the call returns true and leaves one
  // clipped-away record in place of the two rows.
  EXPECT_TRUE(ClipSpansToRegion(b.list, r.region));
  EXPECT_EQ(Spans(b.list.first), "-");

  RegionOf gaps(0, {{{0, 1}, {3, 4}, {6, 7}, {9, 10}}});
  ListBench c;
  c.Rows(0, {{0, 10}});
  c.list.freeCount = 1;  // room for one split only
  // Four runs cut 0..10 into four pieces, which takes three extra records. With one free the clip
  // gives up and returns false.
  EXPECT_FALSE(ClipSpansToRegion(c.list, gaps.region));
}

TEST(SpanClipFixup, MembersMoveTheirInterpolantsByTheirSteps) {
  ListBench b;
  b.Rows(0, {{0, 9}});
  SpanRecord& r = b.storage[0];
  r.flags |= SpanLeftClipped;
  r.clipLeft = 4;
  r.clipRight = 8;
  r.d = 10;
  r.dStep = 5;
  r.e = 20;
  r.eStep = -1;
  // Member 14 uses the steps stored in the record. The start moves 4 pixels, so d is 10 + 4 * 5 =
  // 30 and e is 20 - 4 = 16, and the length becomes 8 - 4 = 4.
  SpanClipFixup(14, b.list);
  EXPECT_EQ(r.x, 4);
  EXPECT_EQ(r.length, 4);
  EXPECT_EQ(r.d, 30);
  EXPECT_EQ(r.e, 16);

  ListBench f;
  f.Rows(0, {{0, 9}});
  SpanRecord& q = f.storage[0];
  q.flags |= SpanLeftClipped;
  q.clipLeft = 2;
  q.clipRight = 9;
  // The same fields hold float bits for member 16, so they must be added as floats. Two pixels
  // give 1 + 2 * 0.5 = 2, 0 - 2 = -2 and 3 + 2 * 0.25 = 3.5.
  q.a = SpanFloatAsWord(1.0f);
  q.aStep = SpanFloatAsWord(0.5f);
  q.b = SpanFloatAsWord(0.0f);
  q.bStep = SpanFloatAsWord(-1.0f);
  q.c = SpanFloatAsWord(3.0f);
  q.cStep = SpanFloatAsWord(0.25f);
  SpanClipFixup(16, f.list);
  EXPECT_EQ(SpanWordAsFloat(q.a), 2.0f);
  EXPECT_EQ(SpanWordAsFloat(q.b), -2.0f);
  EXPECT_EQ(SpanWordAsFloat(q.c), 3.5f);
  EXPECT_EQ(q.length, 7);

  // A right clip only shortens; clipped-away spans and unknown members are left alone.
  ListBench g;
  g.Rows(0, {{0, 9}, {3, 3}});
  g.storage[0].flags |= SpanRightClipped;
  g.storage[0].clipLeft = 0;
  g.storage[0].clipRight = 5;
  // Both flags are set on purpose: clipped away wins, so x stays 3 although clipLeft says 9.
  g.storage[1].flags |= SpanClippedAway | SpanLeftClipped;
  g.storage[1].clipLeft = 9;
  SpanClipFixup(1, g.list);
  SpanClipFixup(99, g.list);
  EXPECT_EQ(g.storage[0].length, 5);
  EXPECT_EQ(g.storage[1].x, 3);
}

TEST(BuildSpanRegion, RefusesPackedRunsThatDoNotFit) {
  std::vector<i32> packed = {2, 0, 5, 9, 12, 7, 1};  // the second row claims 7 runs
  std::vector<SpanRun> storage(8);
  std::vector<SpanRun*> rows(2);
  SpanRegion region;
  region.rows = 2;
  region.runCapacity = 8;
  region.rowRuns = rows.data();
  region.runStorage = storage.data();
  region.packedRuns = packed.data();
  region.packedCount = static_cast<i32>(packed.size());
  EXPECT_FALSE(BuildSpanRegion(region));
  // The first row is well formed, but a refused region must not expose it: the row stays null and
  // no free run is published.
  EXPECT_EQ(rows[0], nullptr);
  EXPECT_EQ(region.freeRun, nullptr);
}

TEST(ClipRegionRows, IntersectsEveryRowWithTheColumns) {
  RegionOf r(0, {{{0, 4}, {8, 20}}, {{2, 30}}});
  std::vector<SpanRun> spare(4);
  // Chains the four spare runs into a free list; the last keeps its default next.
  for (size_t i = 0; i + 1 < spare.size(); ++i) spare[i].next = &spare[i + 1];
  SpanRun* freeRuns = &spare[0];
  SpanRun* out[2] = {};
  EXPECT_EQ(ClipRegionRows(3, 10, r.rows.data(), out, 2, &freeRuns), 2);
  ASSERT_NE(out[0], nullptr);
  EXPECT_EQ(out[0]->left, 3);
  EXPECT_EQ(out[0]->right, 4);
  EXPECT_EQ(out[0]->next->left, 8);
  EXPECT_EQ(out[0]->next->right, 10);
  EXPECT_EQ(out[1]->left, 3);
  EXPECT_EQ(out[1]->right, 10);
  // Two runs went to the first row and one to the second, so the free list now starts at the
  // fourth.
  EXPECT_EQ(freeRuns, &spare[3]);
}

TEST(FillSpans, WalkersWriteEveryVisibleSpanOfTheList) {
  alignas(16) u8 pixels[4 * 16] = {};
  ListBench b;
  b.Rows(1, {{2, 5}, {0, 15}});
  b.storage[1].flags |= SpanClippedAway;
  b.list.colour = 7;
  FillSpansSolid(pixels, 16, b.list);
  // The list starts at row 1 with a pitch of 16, so columns 2 to 5 are bytes 18 to 21. The
  // clipped-away row below must stay 0.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(pixels[i], (i >= 18 && i <= 21) ? 7 : 0) << i;

  // The shaded form: row (d >> 16) of the table, pairs in aligned groups sharing a value.
  std::vector<u8> table(16 * 256);
  // Each 256-byte row holds its own row number, so a written pixel tells which shade row it was
  // read from.
  for (int i = 0; i < 16 * 256; ++i) table[i] = static_cast<u8>(i >> 8);
  ListBench s;
  s.Rows(0, {{0, 7}});
  s.storage[0].d = 0;
  // One table row per pixel in 16.16 steps. Pixel 3 alone would read row 3, but it shares the
  // value of pixel 2 and gets 2.
  s.storage[0].dStep = 0x10000;
  s.list.colour = 0;
  s.list.shading = 8;
  s.list.shadeTable = table.data();
  alignas(16) u8 row[16] = {};
  FillSpansSolid(row, 16, s.list);
  EXPECT_EQ(std::vector<int>(row, row + 8), (std::vector<int>{0, 0, 2, 2, 4, 4, 6, 6}));
}

}  // namespace
