// Span fillers driven directly through a rasteriser state of the test's own: one pixel range
// at a time, at chosen byte alignments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "graphics/raster/SpanFillers.h"
#include "graphics/raster/tests/RasterTestUtil.h"

namespace {

using rastertest::MakeTile;

// Plays the part of the span walker for one filler. `row` is aligned to 16 bytes, so for 8-bit
// pixels the start column alone sets the byte alignment a filler meets. The state points into the
// bench's own row, so a copied bench would still draw into the original.
struct FillerBench {
  alignas(16) u8 row[128] = {};
  RasterState s;

  FillerBench() {
    s.destRow = row;
    s.shadeTable = nullptr;
  }
  // Runs the filler set up by `setup` over pixels start .. end - 1.
  void Span(SpanFillerSetup setup, i32 start, i32 end, i32 constantGradients = 1) {
    // The setup comes first because it fills in `fillerEntry`, where the chain starts. With no
    // `spanContinue` to go on to, the run covers this one piece. Its bounds are 16.16 columns, the
    // end exclusive.
    setup(s, constantGradients);
    s.spanContinue = nullptr;
    s.pieceStart = start << 16;
    s.pieceEnd = end << 16;
    RunRasterChain(s, s.fillerEntry);
  }
  std::vector<int> Values(i32 from, i32 count) const {
    std::vector<int> v;
    for (i32 i = 0; i < count; ++i) v.push_back(row[from + i]);
    return v;
  }
};

TEST(SpanSolid, FillsExactlyTheRangeAtEveryAlignment) {
  // Short and long ranges from four alignments cover the single bytes before a 4-byte boundary,
  // whole groups of four and the bytes left over, in different mixtures.
  for (i32 length : {1, 3, 4, 7, 13}) {
    for (i32 align = 0; align < 4; ++align) {
      FillerBench b;
      b.s.fillColour = 0x1234;  // only the low byte is the colour
      const i32 start = 8 + align;
      b.Span(&SpanSolidSetup, start, start + length);
      for (i32 x = 0; x < 64; ++x) {
        EXPECT_EQ(b.row[x], (x >= start && x < start + length) ? 0x34 : 0)
            << "length " << length << " x " << x;
      }
      // The colour byte is left repeated through all four bytes of the state's colour, so the
      // original 0x1234 is gone after a span.
      EXPECT_EQ(b.s.fillColour, 0x34343434u);
    }
  }
}

TEST(SpanSolid16, WritesTheTablePixelToExactlyThosePixels) {
  u32 table[256] = {};
  table[9] = 0xABCD1234u;  // the pixel is the low half
  for (i32 length : {1, 2, 3}) {
    // Pixels are two bytes, so column 4 starts at byte 8, on a 4-byte boundary, and column 5 at
    // byte 10, halfway between two.
    for (i32 start : {4, 5}) {
      FillerBench b;
      // For 16-bit output the shade table pointer carries a table of 32-bit entries indexed by
      // colour, hence the cast.
      b.s.shadeTable = reinterpret_cast<const u8*>(table);
      b.s.fillColour = 9;
      b.Span(&SpanSolid16Setup, start, start + length);
      for (i32 x = 0; x < 16; ++x) {
        const u16 v = static_cast<u16>(b.row[2 * x] | (b.row[2 * x + 1] << 8));
        EXPECT_EQ(v, (x >= start && x < start + length) ? 0x1234 : 0)
            << length << " " << start << " " << x;
      }
      // The state's colour ends as the table pixel doubled, no longer the index 9, so a state used
      // again needs its index set again.
      EXPECT_EQ(b.s.fillColour, 0x12341234u);
    }
  }
}

// Four shade rows mapping colour c to c + 10 x row.
struct ShadeRows {
  u8 table[4 * 256];
  ShadeRows() {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 256; ++c) table[r * 256 + c] = static_cast<u8>(c + 10 * r);
    }
  }
};

TEST(SpanShade, LevelStepsFromTheSpanStartAndStaysInsideTheTable) {
  ShadeRows rows;
  FillerBench b;
  b.s.shadeTable = rows.table;
  b.s.maxShade = 3;
  b.s.fillColour = 2;
  b.s.edgeX = 3 << 16;
  b.s.spanShade = 0x8000;          // level 0.5 at edgeX
  b.s.spanShadeStepX = 0x8000;     // +0.5 per pixel
  b.Span(&SpanShadeSetup, 4, 14);  // starts one pixel right of edgeX: level 1.0
  // Levels 1, 1.5, 2, ... 5.5: the rows above 3 are held at the last row of the table.
  EXPECT_EQ(b.Values(4, 10), (std::vector<int>{12, 12, 22, 22, 32, 32, 32, 32, 32, 32}));

  FillerBench n;
  n.s.shadeTable = rows.table;
  n.s.maxShade = 3;
  n.s.fillColour = 2;
  // The levels run -3, -2, -1, 0, 1, 2. Without the hold at row 0 the first three would read in
  // front of the table.
  n.s.spanShade = -0x30000;  // a level below 0 selects row 0
  n.s.spanShadeStepX = 0x10000;
  n.Span(&SpanShadeSetup, 0, 6);
  EXPECT_EQ(n.Values(0, 6), (std::vector<int>{2, 2, 2, 2, 12, 22}));
}

// A haze table whose row r (256 bytes, hazeMask 0xFF00) holds r everywhere.
struct RampRows {
  std::vector<u8> table = std::vector<u8>(65536);
  RampRows() {
    for (int i = 0; i < 65536; ++i) table[i] = static_cast<u8>(i >> 8);
  }
};

TEST(SpanHazeRamp, PairsShareARampSampleInsideAlignedGroups) {
  RampRows rows;
  FillerBench b;
  b.s.shadeTable = rows.table.data();
  b.s.hazeMask = 0xFF00;
  b.s.fillColour = 0;
  b.s.spanHaze = 0x1000;      // row 16
  b.s.spanHazeStepX = 0x101;  // moved toward zero: 0x100, one row per pixel
  b.Span(&SpanHazeRampSetup, 0, 12);
  // The first eight pixels take one sample per pair, so pixel 1 repeats row 16 and pixel 2 already
  // shows row 18. The last four are sampled singly, and the ramp itself never loses count: pixel 8
  // is row 16 + 8 = 24.
  EXPECT_EQ(b.Values(0, 12), (std::vector<int>{16, 16, 18, 18, 20, 20, 22, 22, 24, 25, 26, 27}));

  // A span that starts off a boundary is written singly up to it.
  FillerBench c;
  c.s.shadeTable = rows.table.data();
  c.s.hazeMask = 0xFF00;
  c.s.spanHaze = 0x1000;
  c.s.spanHazeStepX = 0x101;
  c.s.edgeX = 1 << 16;
  c.Span(&SpanHazeRampSetup, 1, 11);
  // Columns 1 to 3 are single up to the boundary at 4, columns 4 to 7 form two pairs, 19 and 21,
  // and the remaining three are single again. Pairs follow the column and not the distance from
  // the start of the span.
  EXPECT_EQ(c.Values(1, 10), (std::vector<int>{16, 17, 18, 19, 19, 21, 21, 23, 24, 25}));
}

TEST(SpanHazeRamp, TheStepIsMovedOneUnitTowardZero) {
  // A smaller step makes the running level fall short of its end value rather than pass it. Steps
  // of 1 and -1 become 0, and 0 has no direction to move in and stays.
  EXPECT_EQ(HazeRampStep(5), 4);
  EXPECT_EQ(HazeRampStep(1), 0);
  EXPECT_EQ(HazeRampStep(-1), 0);
  EXPECT_EQ(HazeRampStep(-7), -6);
  EXPECT_EQ(HazeRampStep(0), 0);
}

TEST(SpanTranslucent, BlendsTheFillColourOverEveryPixel) {
  std::vector<u8> table(65536);
  // A table entry is the sum of the two bytes of its index, so colour 100 over the values 2 to 5
  // gives 102 to 105. Destination pixels start as their own column number, which shows both edges
  // of the range.
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<u8>((i >> 8) + (i & 255));
  FillerBench b;
  for (int x = 0; x < 8; ++x) b.row[x] = static_cast<u8>(x);
  b.s.translucencyTable = table.data();
  b.s.fillColour = 100;
  b.Span(&SpanTranslucentSetup, 2, 6);
  EXPECT_EQ(b.Values(0, 8), (std::vector<int>{0, 1, 102, 103, 104, 105, 6, 7}));
}

struct TileBench : FillerBench {
  GFXBitmap* tile;
  // The bench takes over the tile and deletes it when it is destroyed, so a tile belongs to one
  // bench only.
  explicit TileBench(GFXBitmap* t) : tile(t) { s.textureBits = t->bits; }
  ~TileBench() { GFXBitmap::Delete(tile, true); }
  // Takes texel units and stores them as 16.16 values at `edgeX`. The steps are given both as
  // floats and as integers, and the two must describe the same step.
  void Coords(f32 u, f32 du, f32 v, f32 dv) {
    s.spanU = u * 65536.0f;
    s.spanUStepX = du * 65536.0f;
    s.spanUStepXInt = static_cast<i32>(du * 65536.0f);
    s.spanV = v * 65536.0f;
    s.spanVStepX = dv * 65536.0f;
    s.spanVStepXInt = static_cast<i32>(dv * 65536.0f);
  }
};

TEST(SpanTex, CoordinatesWrapAroundTheTileInBothDirections) {
  TileBench b(MakeTile([](int u, int v) { return (u + 3 * v) & 255; }));
  // The columns are 255.9, 256.15, 256.4 and 256.65; past 255 they start again at column 0.
  b.Coords(255.9f, 0.25f, 0.0f, 0.0f);
  b.Span(&SpanTexSetup, 0, 4);
  EXPECT_EQ(b.Values(0, 4), (std::vector<int>{255, 0, 0, 0}));

  TileBench n(MakeTile([](int u, int v) { return (u + 3 * v) & 255; }));
  // The third column is -0.5, which must round down to -1 and wrap to 255. Rounding toward zero
  // would show column 0 twice.
  n.Coords(1.5f, -1.0f, 0.5f, -1.0f);  // column 1, 0, 255, ...; row 0, 255, 254, ...
  n.Span(&SpanTexSetup, 0, 4);
  EXPECT_EQ(n.Values(0, 4), (std::vector<int>{1, (0 + 3 * 255) & 255, (255 + 3 * 254) & 255,
                                              (254 + 3 * 253) & 255}));
}

TEST(SpanTex, APieceRightOfTheEdgeStartsAtItsOwnCoordinates) {
  TileBench b(MakeTile([](int u, int) { return u; }));
  b.s.edgeX = 2 << 16;
  b.Coords(10.0f, 2.0f, 0.0f, 0.0f);  // column 10 at edgeX
  b.Span(&SpanTexSetup, 7, 9);        // five pixels on: column 20
  EXPECT_EQ(b.Values(7, 2), (std::vector<int>{20, 22}));
}

TEST(SpanTexTransparent, TexelZeroLeavesTheDestinationAndStepsOn) {
  // A texel is 0 where the column divides by three and otherwise names its column. A filler that
  // failed to step over a transparent texel would show the wrong number after it.
  TileBench b(MakeTile([](int u, int) { return u % 3 == 0 ? 0 : u; }));
  for (int x = 0; x < 8; ++x) b.row[x] = 200;
  b.Coords(2.0f, 1.0f, 0.0f, 0.0f);
  b.Span(&SpanTexTransparentSetup, 0, 6);
  EXPECT_EQ(b.Values(0, 6), (std::vector<int>{2, 200, 4, 5, 200, 7}));
}

TEST(SpanTexRowAndShade, LookUpTheTexelInTheHazeRowAndTheShadeRowOfTheLevel) {
  ShadeRows rows;
  TileBench r(MakeTile([](int u, int) { return u; }));
  // The haze row is a ready pointer into the table, so row 2 turns texels 1, 2, 3 into 21, 22, 23.
  r.s.spanHazeRow = rows.table + 2 * 256;
  r.Coords(1.0f, 1.0f, 0.0f, 0.0f);
  r.Span(&SpanTexRowSetup, 0, 3);
  EXPECT_EQ(r.Values(0, 3), (std::vector<int>{21, 22, 23}));

  TileBench s(MakeTile([](int u, int) { return u; }));
  s.s.spanHazeRow = rows.table + 256;  // haze row 1; levels add rows on top
  // The levels count from the haze row, so the highest one is 2: row 1 + 2 is row 3, the last in
  // the table. The fourth pixel has level 3, is held at 2 and gives 4 + 30 = 34.
  s.s.maxShade = 2;
  s.s.spanShade = 0;
  s.s.spanShadeStepX = 0x10000;
  s.Coords(1.0f, 1.0f, 0.0f, 0.0f);
  s.Span(&SpanTexShadeSetup, 0, 4, 0);  // gradients bound again at this span
  EXPECT_EQ(s.Values(0, 4), (std::vector<int>{11, 22, 33, 34}));
}

TEST(SpanTexTranslucent, ModesThirtyFourAndFortyTwoAgreeAndSkipTexelZero) {
  std::vector<u8> table(65536);
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<u8>((i >> 8) ^ (i & 255));
  std::vector<int> results[2];
  for (int k = 0; k < 2; ++k) {
    TileBench b(MakeTile([](int u, int) { return u & 3; }));
    for (int x = 0; x < 8; ++x) b.row[x] = static_cast<u8>(0x50 + x);
    b.s.translucencyTable = table.data();
    b.Coords(0.0f, 1.0f, 0.0f, 0.0f);
    // The fillers are taken from the table by mode number, so this checks the two entries as well
    // as the code behind them.
    b.Span(SpanFillerTable[k == 0 ? 34 : 42], 0, 8);
    results[k] = b.Values(0, 8);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], (std::vector<int>{0x50, 0x51 ^ 1, 0x52 ^ 2, 0x53 ^ 3, 0x54, 0x55 ^ 1,
                                          0x56 ^ 2, 0x57 ^ 3}));
}

TEST(SpanFillerTable, PopulatedModesAreExactlyTheDocumentedOnes) {
  // A mode outside this list is a null entry, and code that picks a filler by mode has to stay
  // within it. Adding or removing a filler means changing this list too.
  const std::vector<int> populated = {0,  1,  2,  3,  6,  7,  10, 11, 14, 15, 16,
                                      17, 18, 22, 23, 26, 30, 32, 34, 38, 42, 46};
  for (int mode = 0; mode < 64; ++mode) {
    const bool expected = std::find(populated.begin(), populated.end(), mode) != populated.end();
    EXPECT_EQ(SpanFillerTable[mode] != nullptr, expected) << mode;
  }
}

// ---- Perspective ----

// u·w = 256 x 65536 x x / 64 ... along the span with w growing: u = U / W is not linear.
struct PerspBench : TileBench {
  f64 U0 = 0, dU = 0, W0 = 1, dW = 0;
  u8 identity[256];
  explicit PerspBench(GFXBitmap* t) : TileBench(t) {
    // With a haze row that maps each value to itself, the row filler writes the plain texel, and a
    // pixel can be read back as a column number.
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<u8>(i);
    s.spanHazeRow = identity;
  }
  // U is given already multiplied by W, in 16.16, and both run linearly along the span. The
  // doubles are kept for Exact, while the state holds floats.
  void Set(f64 u0, f64 du, f64 w0, f64 dw) {
    U0 = u0;
    dU = du;
    W0 = w0;
    dW = dw;
    s.spanU = static_cast<f32>(u0);
    s.spanUStepX = static_cast<f32>(du);
    s.spanV = 0;
    s.spanVStepX = 0;
    s.spanW = static_cast<f32>(w0);
    s.spanWStepX = static_cast<f32>(dw);
  }
  // The exact coordinate (16.16) at pixel k of a span starting at edgeX.
  f64 Exact(i32 k) const {
    // The values go through float first, as in Set, so the quotient starts from the same rounded
    // numbers that the filler was given.
    const f64 u = static_cast<f32>(U0) + k * static_cast<f64>(static_cast<f32>(dU));
    const f64 w = static_cast<f32>(W0) + k * static_cast<f64>(static_cast<f32>(dW));
    return u / w;
  }
};

TEST(SpanPersp, SubSpanStartsAreExactQuotientsAndTheLastStepIsLeftInTheState) {
  struct Case {
    i32 start, n;
    std::vector<i32> lengths;
  };
  // Sub-span lengths by alignment of the first pixel.
  const Case cases[] = {{8, 24, {24}},         {8, 25, {24, 1}}, {11, 25, {21, 4}},
                        {9, 60, {23, 24, 13}}, {5, 1, {1}},      {6, 1, {1}}};
  for (const Case& c : cases) {
    PerspBench b(MakeTile([](int u, int) { return u; }));
    b.s.edgeX = c.start << 16;
    // The column at pixel k is (40 + 3k) / (1 + 0.05k). At k = 24 that is 112 / 2.2 = 50.9, so the
    // second sub-span of the 25-pixel case starts on column 50.
    b.Set(40.0 * 65536.0, 3.0 * 65536.0, 1.0, 0.05);
    b.Span(&SpanPerspRowSetup, c.start, c.start + c.n);  // row 0 of an identity row: the texel
    i32 k = 0;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      // Only the first pixel of a sub-span is compared. Those after it are stepped linearly and
      // may differ from the true quotient.
      const i32 expectedColumn = (static_cast<i32>(b.Exact(k)) >> 16) & 255;
      EXPECT_EQ(b.row[c.start + k], expectedColumn) << c.start << "/" << c.n << " sub-span " << i;
      k += c.lengths[i];
    }
    const i32 last = c.lengths.back();
    const i32 lastStart = c.n - last;
    // The step of the last sub-span is the change of the exact coordinate over it, divided by its
    // length; its end is the pixel just past the span. The tolerance is 2 units of 16.16, far less
    // than a texel.
    const f64 step =
        (b.Exact(c.n) - b.Exact(lastStart)) * static_cast<f64>(1.0f / static_cast<f32>(last));
    EXPECT_NEAR(b.s.spanUStepXInt, step, 2.0) << c.start << "/" << c.n;
  }
}

TEST(SpanPersp, ConstantWMatchesTheAffineFiller) {
  for (i32 start : {3, 4}) {
    PerspBench p(MakeTile([](int u, int v) { return (u * 7 + v) & 255; }));
    TileBench a(MakeTile([](int u, int v) { return (u * 7 + v) & 255; }));
    // Everything is scaled by a constant w of 2, which division takes out again without rounding.
    // The 40 pixels need more than one sub-span, so a jump at a cut would show as a difference
    // from the affine row.
    p.Set(5.25 * 65536.0 * 2.0, 1.5 * 65536.0 * 2.0, 2.0, 0.0);
    p.s.spanV = 3.0f * 65536.0f * 2.0f;
    p.s.spanVStepX = 0.75f * 65536.0f * 2.0f;
    a.Coords(5.25f, 1.5f, 3.0f, 0.75f);
    p.s.edgeX = a.s.edgeX = start << 16;
    p.Span(&SpanPerspTransparentSetup, start, start + 40);
    a.Span(&SpanTexTransparentSetup, start, start + 40);
    EXPECT_EQ(p.Values(start, 40), a.Values(start, 40)) << start;
  }
}

TEST(SpanPerspShade, TheLevelRunsLinearlyAcrossSubSpanCuts) {
  ShadeRows rows;
  PerspBench b(MakeTile([](int, int) { return 1; }));
  b.s.spanHazeRow = rows.table;
  b.s.maxShade = 3;
  b.s.edgeX = 1 << 16;
  b.s.spanShade = 0;
  // The level is linear on the screen and is not divided by w. It must carry on over the cuts: 23
  // pixels in, the level is 1.4375 and the pixel is still 1 + 10 = 11.
  b.s.spanShadeStepX = 0x10000 / 16;  // one row every 16 pixels
  b.Set(0, 65536.0, 1.0, 0.01);
  b.Span(&SpanPerspShadeSetup, 1, 61);
  for (i32 k = 0; k < 60; ++k) EXPECT_EQ(b.row[1 + k], 1 + 10 * std::min(k / 16, 3)) << k;
}

TEST(SpanPersp, TheUnwrappedFillerReadsOnlyInsideItsBitmap) {
  GFXBitmap* small = rastertest::MakeBitmap({"123", "456"});
  FillerBench b;
  // This bitmap is not a 256 by 256 tile, so its stride and size are passed as well. The plain
  // bench does not own it, and the test deletes it at the end.
  b.s.textureBits = small->bits;
  b.s.textureStride = small->stride;
  b.s.textureWidth = 3;
  b.s.textureHeight = 2;
  // From one texel left of the bitmap to well past its right edge, and below it.
  b.s.spanU = -1.0f * 65536.0f;
  b.s.spanUStepX = 1.0f * 65536.0f;
  b.s.spanV = 5.0f * 65536.0f;
  b.s.spanVStepX = 0;
  b.s.spanW = 1.0f;
  b.s.spanWStepX = 0;
  b.Span(&SpanPerspSetup, 0, 6);
  // Coordinates are held at the nearest edge instead of wrapping. Row 5 becomes row 1, and columns
  // -1, 0, 1, 2, 3, 4 become 0, 0, 1, 2, 2, 2.
  EXPECT_EQ(b.Values(0, 6), (std::vector<int>{4, 4, 5, 6, 6, 6}));
  GFXBitmap::Delete(small, true);
}

TEST(SpanPersp, ZeroOrNonFiniteWWritesOnlyItsSpan) {
  constexpr u8 kGuard = 0xA5;
  // Thirty pixels are more than one sub-span of 24, so the bad quotients also pass through a cut.
  constexpr i32 kBefore = 16, kLength = 30;
  struct Case {
    const char* name;
    f64 u0, du, w0;
    SpanFillerSetup setup;
    bool hazed;
  };
  const Case cases[] = {
      {"w zero", 1000.0, 10.0, 0.0, &SpanPerspRowSetup, false},
      {"w not a number", 1000.0, 10.0, std::nan(""), &SpanPerspTransparentSetup, false},
      {"quotients past every range", 1e30, 1e30, 1e-30, &SpanPerspHazeRampSetup, true},
  };
  RampRows rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PerspBench b(MakeTile([](int u, int) { return u; }));
    std::fill(std::begin(b.row), std::end(b.row), kGuard);
    // Pixel 0 of the span lies 16 bytes into the row, which leaves guard bytes on both sides to
    // catch a write before or after it.
    b.s.destRow = b.row + kBefore;
    // Only the haze ramp filler looks up rows by a running haze level and needs this table; the
    // other two cases do without it.
    if (c.hazed) {
      b.s.shadeTable = rows.table.data();
      b.s.hazeMask = 0xFF00;
    }
    b.Set(c.u0, c.du, c.w0, 0.0);
    b.Span(c.setup, 0, kLength);
    for (i32 x = 0; x < static_cast<i32>(sizeof b.row); ++x) {
      const bool inSpan = x >= kBefore && x < kBefore + kLength;
      // The pixels inside the span have no meaningful value when the quotient is not finite, so
      // only the bytes around them are checked.
      EXPECT_TRUE(inSpan || b.row[x] == kGuard) << "byte " << x;
    }
  }
}

TEST(ReciprocalTable, HoldsEachLengthAndItsReciprocal) {
  // The reciprocals as single-precision literals: the float nearest each 1/n.
  struct Entry {
    int n;
    f32 length, inverse;
  };
  const Entry entries[] = {{1, 1.0f, 1.0f},
                           {2, 2.0f, 0.5f},
                           {3, 3.0f, 0.333333343f},
                           {24, 24.0f, 0.0416666679f},
                           {23, 23.0f, 0.0434782617f},
                           {512, 512.0f, 0.001953125f}};
  const ReciprocalEntry* t = ReciprocalTable();
  for (const Entry& e : entries) {
    // Entry n belongs to length n, with no offset. Equality is exact: sub-span steps are
    // multiplied by these reciprocals, so even a difference in the last bit would change their
    // input.
    EXPECT_EQ(t[e.n].n, e.length) << e.n;
    EXPECT_EQ(t[e.n].inverse, e.inverse) << e.n;
  }
}

}  // namespace
