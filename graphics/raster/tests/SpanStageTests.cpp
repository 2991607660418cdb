// Span stages, span regions and the edge walkers' stage pipeline, driven through a state of
// the test's own with recording routines in place of the filler and the scanline step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/raster/EdgeWalkers.h"
#include "graphics/raster/SpanList.h"
#include "graphics/raster/SpanStages.h"
#include "graphics/raster/tests/RasterTestUtil.h"

namespace {

// The log of the running test. The recording routines are plain functions that receive just the
// raster state, so they reach the log through this pointer. It must be set before a chain runs and
// is cleared afterwards, because the log it points to is local to the test.
std::vector<std::string>* gLog = nullptr;

RasterNext RecordFill(RasterState& s) {
  // The piece is half open in 16.16, so the log prints its last pixel as end - 1: 10 << 16 to 15
  // << 16 reads "10-14". An empty piece shows an end below its start.
  gLog->push_back("fill " + std::to_string(s.spanY) + " " + std::to_string(s.pieceStart >> 16) +
                  "-" + std::to_string((s.pieceEnd >> 16) - 1));
  // Goes back to the stage's continuation, which lets a region stage hand out the next piece of
  // the same scanline. A null continuation ends the chain.
  return {s.spanContinue};
}
RasterNext RecordNext(RasterState&) {
  gLog->push_back("next");
  // Null ends the chain, so each Scanline call handles a single scanline instead of walking on.
  return {nullptr};
}
RasterNext RecordStop(RasterState&) {
  gLog->push_back("stop");
  return {nullptr};
}

// A region built from rows of runs, with spare runs for splits.
struct Region {
  std::vector<i32> packed;
  std::vector<SpanRun> storage;
  std::vector<SpanRun*> rows;
  SpanRegion region;

  Region(i32 top, const std::vector<std::vector<std::pair<i32, i32>>>& runs, i32 spare) {
    // Storage is sized to the runs plus the requested spares, so a test decides exactly how many
    // splits the region can take.
    i32 total = spare;
    for (const auto& row : runs) {
      packed.push_back(static_cast<i32>(row.size()));
      for (auto [l, r] : row) {
        packed.push_back(l);
        packed.push_back(r);
      }
      total += static_cast<i32>(row.size());
    }
    storage.resize(static_cast<size_t>(total));
    rows.resize(runs.size());
    region.top = top;
    region.rows = static_cast<i32>(runs.size());
    region.runCapacity = total;
    region.rowRuns = rows.data();
    region.runStorage = storage.data();
    // The packed vector is complete by now; taking its address earlier would risk a dangling
    // pointer when it grows.
    region.packedRuns = packed.data();
    region.packedCount = static_cast<i32>(packed.size());
    EXPECT_TRUE(BuildSpanRegion(region));
  }
  // Prints a row's runs as "[left,right]" with both ends inclusive. A row with nothing left gives
  // an empty string.
  std::string Row(i32 index) const {
    std::string s;
    for (const SpanRun* r = rows[index]; r; r = r->next) {
      s += '[';
      s += std::to_string(r->left);
      s += ',';
      s += std::to_string(r->right);
      s += ']';
    }
    return s;
  }
  i32 FreeRuns() const {
    i32 n = 0;
    for (const SpanRun* r = region.freeRun; r; r = r->next) ++n;
    return n;
  }
};

// A raster state whose filler, next-scanline and stop routines write to the log, so a test sees in
// which order a stage leaves through them. One bench at a time: the constructor and destructor set
// and clear the shared log pointer.
struct StageBench {
  std::vector<std::string> log;
  RasterState s;
  StageBench() {
    gLog = &log;
    // Wide enough that the window cuts none of the spans used here; tests of the window set a
    // narrower one.
    SetRasterClipWindow(s, 0, 0, 1000, 1000);
    s.spanFiller = &RecordFill;
    s.nextScanline = &RecordNext;
    s.stopWalk = &RecordStop;
  }
  ~StageBench() { gLog = nullptr; }
  // One scanline of the span [edge, edge + width) through the current stage.
  void Scanline(i32 y, i32 edge16, i32 width16) {
    // What the walker's step does: the region row follows the scanline.
    if (s.spanRegion && s.regionState != RegionStageState::FirstScanline)
      s.regionRow = y - s.spanRegion->top;
    s.spanY = y;
    s.edgeX = edge16;
    s.spanWidth = width16;
    // Expects a stage setup to have run before, since that is what selects spanStage.
    RunRasterChain(s, s.spanStage);
  }
};

TEST(SpanStagePlain, RoundsBothEdgesUpToWholePixels) {
  StageBench b;
  SpanStagePlainSetup(b.s);
  // With no continuation the recording filler ends the chain, which is why the first scanline logs
  // a fill but no "next".
  EXPECT_EQ(b.s.spanContinue, nullptr);
  b.Scanline(1, 10 << 16, 5 << 16);
  // 10.5 rounds up to 11 and the right edge at about 10.9 rounds up to 11 as well, so no pixel is
  // left.
  b.Scanline(2, (10 << 16) + 0x8000, 0x6666);  // 10.5 + 0.4: nothing
  b.Scanline(3, 10 << 16, 0);
  // Crossed edges give a negative width, which must be treated like an empty span rather than
  // filled.
  b.Scanline(4, 10 << 16, -(3 << 16));
  EXPECT_EQ(b.log, (std::vector<std::string>{"fill 1 10-14", "next", "next", "next"}));
}

TEST(SpanStagePlain, KeepsSpansInsideTheClipWindow) {
  StageBench b;
  // The window's edges are inclusive: 0 to 19 is cut to 4 to 12, and scanline 6 lies below its
  // last row, 5.
  SetRasterClipWindow(b.s, 4, 0, 12, 5);
  SpanStagePlainSetup(b.s);
  b.Scanline(1, 0, 20 << 16);
  b.Scanline(6, 0, 20 << 16);
  EXPECT_EQ(b.log, (std::vector<std::string>{"fill 1 4-12", "next"}));
}

TEST(SpanStageClip, HandsOnTheIntersectionsWithTheRowsRunsLeftToRight) {
  // Two identical rows, for scanlines 10 and 11, with a gap from 10 to 19 between the runs.
  Region r(10, {{{0, 9}, {20, 29}}, {{0, 9}, {20, 29}}}, 0);
  StageBench b;
  b.s.spanRegion = &r.region;
  SpanStageClipSetup(b.s);
  b.Scanline(8, 0, 5 << 16);  // above the region
  // Pixels 5 to 24 meet both runs, so the stage fills twice and goes to the next scanline after
  // the last piece.
  b.Scanline(10, 5 << 16, 20 << 16);
  b.Scanline(11, 10 << 16, 10 << 16);  // between the runs
  b.Scanline(12, 0, 5 << 16);          // below: the walk stops
  b.Scanline(13, 0, 5 << 16);
  // Above the region the walk goes on, since later scanlines may still reach it. Below it nothing
  // more can be drawn, so the stage leaves through the stop routine, and does so again if called
  // once more.
  EXPECT_EQ(b.log, (std::vector<std::string>{"next", "fill 10 5-9", "fill 10 20-24", "next", "next",
                                             "stop", "stop"}));
}

TEST(SpanStageCover, TakesWhatItDrawsOutOfTheRegion) {
  {
    Region r(0, {{{0, 9}}}, 1);
    StageBench b;
    b.s.spanRegion = &r.region;
    // The stage takes spare runs from the state, not from the region, so the list head has to be
    // handed over first.
    b.s.regionFreeNodes = r.region.freeRun;
    SpanStageCoverSetup(b.s);
    b.Scanline(0, 3 << 16, 4 << 16);
    EXPECT_EQ(b.log, (std::vector<std::string>{"fill 0 3-6", "next"}));
    // Drawing 3 to 6 out of 0 to 9 leaves two parts. One reuses the old run and the other takes
    // the single spare, which empties the free list.
    EXPECT_EQ(r.Row(0), "[0,2][7,9]");
    EXPECT_EQ(b.s.regionFreeNodes, nullptr);
  }
  {
    Region r(0, {{{0, 9}}}, 0);  // no run to split with: the row stays, the pixels are drawn
    StageBench b;
    b.s.spanRegion = &r.region;
    SpanStageCoverSetup(b.s);
    b.Scanline(0, 3 << 16, 4 << 16);
    EXPECT_EQ(b.log, (std::vector<std::string>{"fill 0 3-6", "next"}));
    // The row still claims pixels 3 to 6, so a later span could draw them again; the drawing
    // itself does not depend on a spare run.
    EXPECT_EQ(r.Row(0), "[0,9]");
  }
  {
    Region r(0, {{{0, 9}}}, 0);
    StageBench b;
    b.s.spanRegion = &r.region;
    SpanStageCoverSetup(b.s);
    b.Scanline(0, 0, 10 << 16);
    EXPECT_EQ(r.Row(0), "");
    ASSERT_NE(b.s.regionFreeNodes, nullptr);
    // A run that is covered completely leaves the row and becomes the head of the free list, ready
    // for a later split.
    EXPECT_EQ(b.s.regionFreeNodes, &r.storage[0]);
  }
  {
    Region r(0, {{{0, 9}, {20, 29}}}, 0);
    StageBench b;
    b.s.spanRegion = &r.region;
    SpanStageCoverSetup(b.s);
    b.Scanline(0, 5 << 16, 20 << 16);
    EXPECT_EQ(b.log, (std::vector<std::string>{"fill 0 5-9", "fill 0 20-24", "next"}));
    // Each run loses one end, 5 to 9 and 20 to 24. Trimming changes a run in place and needs no
    // spare.
    EXPECT_EQ(r.Row(0), "[0,4][25,29]");
  }
}

TEST(SpanRegionHitTest, ReportsAMeetingWithoutMovingTheWalker) {
  Region r(0, {{{0, 3}, {20, 29}}, {{0, 3}, {20, 29}}, {{0, 3}, {20, 29}}}, 0);
  RasterState s;
  s.scanline = 0;
  s.segmentEnd = 3;
  s.leftX = 6 << 16;
  s.rightX = 16 << 16;
  s.leftXStep = 1 << 16;
  s.rightXStep = 1 << 16;
  EXPECT_EQ(SpanRegionHitTest(s, r.region, 0), 0);  // 6..15, 7..16, 8..17: all between the runs
  // Without a meeting the test steps the edges to the end of the segment: three scanlines at one
  // pixel each take 6 to 9 and 16 to 19.
  EXPECT_EQ(s.scanline, 3);
  EXPECT_EQ(s.leftX, 9 << 16);
  EXPECT_EQ(s.rightX, 19 << 16);

  s.scanline = 0;
  s.leftX = 6 << 16;
  s.rightX = 20 << 16;  // ends just where the run starts: counted as meeting it
  EXPECT_EQ(SpanRegionHitTest(s, r.region, 0), 1);
  // On a meeting the scanline and edges are as they were before the call, so the caller can still
  // walk the segment from its start.
  EXPECT_EQ(s.scanline, 0);
  EXPECT_EQ(s.leftX, 6 << 16);
}

// Owns the vertices of a polygon and the pointer array it needs. The polygon points into both
// vectors, so it is valid just as long as this object.
struct PolygonOf {
  std::vector<GFXPolyVertex> v;
  std::vector<GFXPolyVertex*> p;
  GFXPolygon polygon;
  explicit PolygonOf(std::initializer_list<std::pair<i32, i32>> points) {
    for (auto [x, y] : points) v.push_back({x, y, 0, 1.0f});
    // A separate loop, because pointers taken while v was still growing could be left dangling.
    for (auto& x : v) p.push_back(&x);
    polygon.vertices = p.data();
    polygon.vertexCount = static_cast<i32>(v.size());
  }
};

TEST(PolygonTouchesRegion, AnswersFromTheRowsThePolygonCovers) {
  Region r(
      10,
      {{{0, 3}}, {{0, 3}}, {{0, 3}}, {{0, 3}}, {{0, 3}}, {{0, 3}}, {{0, 3}}, {{0, 3}}, {{30, 40}}},
      0);
  // The same state serves all four queries, so an answer must not depend on what the one before it
  // left behind.
  RasterState s;
  // The region covers scanlines 10 to 18. This polygon ends at 5 and the next begins at 30, so
  // neither reaches any row.
  PolygonOf above({{0, 0}, {20, 0}, {20, 5}});
  EXPECT_FALSE(PolygonTouchesRegion(s, above.polygon, r.region));
  PolygonOf below({{0, 30}, {20, 30}, {20, 35}});
  EXPECT_FALSE(PolygonTouchesRegion(s, below.polygon, r.region));
  // Right of every run but the last row's, which it meets on its last scanline (18).
  PolygonOf lastRow({{10, 12}, {35, 12}, {35, 19}, {10, 19}});
  EXPECT_TRUE(PolygonTouchesRegion(s, lastRow.polygon, r.region));
  // The same rows as the polygon before, but its right edge at 25 stays short of the last row's
  // run, which starts at 30.
  PolygonOf beside({{10, 12}, {25, 12}, {25, 19}, {10, 19}});
  EXPECT_FALSE(PolygonTouchesRegion(s, beside.polygon, r.region));
}

// ---- Walkers through a recording stage ----

RasterNext RecordStage(RasterState& s) {
  // Passes the edges on without rounding or clipping, so the log shows what the walker published,
  // even when the width is zero.
  gLog->push_back("span " + std::to_string(s.spanY));
  s.pieceStart = s.edgeX;
  s.pieceEnd = s.edgeX + s.spanWidth;
  return {s.spanFiller};
}

RasterNext RecordFillShadeStep(RasterState& s) {
  gLog->push_back("fill " + std::to_string(s.pieceStart >> 16) + " step " +
                  std::to_string(s.spanShadeStepX));
  // The marker survives to the next piece unless something recomputes the step in between.
  s.spanShadeStepX = 12345;  // a Gradient stage run again would overwrite this
  return {s.spanContinue};
}

TEST(EdgeWalkers, ASegmentThatBeginsAtItsEndPublishesNothing) {
  std::vector<std::string> log;
  gLog = &log;
  RasterState s;
  s.spanStage = &RecordStage;
  s.fillerEntry = &RecordFill;
  s.scanline = 5;
  // This call prepares the walk and draws nothing; the edges and segment end may be set after it,
  // and running walkEdges does the walking.
  WalkFlat(s);
  EXPECT_EQ(s.spanContinue, s.nextScanline);  // no region: Begin points it at its Step
  s.segmentEnd = 5;
  RunRasterChain(s, s.walkEdges);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(s.scanline, 5);
  gLog = nullptr;
}

TEST(EdgeWalkers, PerSpanTextureWalkersSkipScanlinesOfZeroWidth) {
  std::vector<std::string> log;
  gLog = &log;
  RasterState s;
  s.spanStage = &RecordStage;
  s.fillerEntry = &RecordFill;
  s.scanline = 0;
  WalkAffineShadeSpan(s);
  s.leftX = s.rightX = 4 << 16;
  s.rightXStep = 1 << 16;  // widths 0, 1, 2
  s.segmentEnd = 3;
  RunRasterChain(s, s.walkEdges);
  // Scanline 0 has zero width and never reaches the stage, yet it is still stepped over: the
  // widths that follow are 1 and 2, and the walk ends at scanline 3.
  EXPECT_EQ(log, (std::vector<std::string>{"span 1", "fill 1 4-4", "span 2", "fill 2 4-5"}));
  EXPECT_EQ(s.scanline, 3);

  // The untextured per-span walkers leave even an empty span to the stage.
  log.clear();
  RasterState t;
  t.spanStage = &RecordStage;
  t.fillerEntry = &RecordFill;
  WalkShadeSpan(t);
  t.leftX = t.rightX = 4 << 16;
  t.segmentEnd = 1;
  RunRasterChain(t, t.walkEdges);
  // The two entries are the span and a fill whose end lies one below its start, "4-3".
  EXPECT_EQ(log.size(), 2u);  // published, and the recording filler saw an empty piece
  gLog = nullptr;
}

TEST(EdgeWalkers, TheGradientStageRunsOncePerScanlineHoweverManyPiecesItHas) {
  Region r(0, {{{0, 2}, {5, 7}, {10, 12}}}, 0);
  std::vector<std::string> log;
  gLog = &log;
  RasterState s;
  SetRasterClipWindow(s, 0, 0, 100, 100);
  s.spanRegion = &r.region;
  // The stage is set up before the walker, which must find the stage's continuation already in
  // place and leave it alone.
  SpanStageClipSetup(s);
  s.fillerEntry = &RecordFillShadeStep;
  s.scanline = 0;
  WalkShadeSpan(s);
  EXPECT_NE(s.spanContinue, s.nextScanline);  // a region stage keeps its own continuation
  EXPECT_EQ(s.regionRow, 0);
  s.leftX = 0;
  s.rightX = 13 << 16;
  s.leftShade = 0;
  s.rightShade = 13 << 16;
  s.segmentEnd = 1;
  RunRasterChain(s, s.walkEdges);
  // The shade rises 13 << 16 over 13 pixels, which is 65536 per pixel. The later pieces still see
  // the marker, so the gradient was computed for the first piece and not repeated.
  EXPECT_EQ(log, (std::vector<std::string>{"fill 0 step 65536", "fill 5 step 12345",
                                           "fill 10 step 12345"}));
  EXPECT_EQ(s.scanline, 1);
  gLog = nullptr;
}

RasterNext RecordHazeRow(RasterState& s) {
  // Logs the haze row as an offset from the table start, which makes the result independent of
  // where the table was allocated.
  gLog->push_back(std::to_string(s.spanHazeRow - s.shadeTable));
  // Skips the filler and goes straight to the next scanline, so the log gets one entry per
  // scanline.
  return {s.nextScanline};
}

TEST(EdgeWalkers, TheHazeRowIsTheShadeRowOfTheEdgesAverageHaze) {
  // Large enough for every offset up to 0xFFFFFF, the largest that the first limit allows.
  std::vector<u8> table(1 << 24);
  std::vector<std::string> log;
  gLog = &log;
  RasterState s;
  s.shadeTable = table.data();
  s.hazeMask = 0xF00000;
  s.hazeRowMaxOffset = 0xFFFFFF;
  s.spanStage = &RecordHazeRow;
  s.scanline = 0;
  WalkAffine(s);
  // The two hazes add up to 0x01000000, so their average is 0x00800000, and the mask leaves that
  // value as it is.
  s.leftHaze = 0x00FF0000;
  s.rightHaze = 0x00010000;
  s.leftU = 0;
  s.leftUStep = 1.5f;
  s.leftV = 2;
  s.leftVStep = -1;
  s.segmentEnd = 4;
  RunRasterChain(s, s.walkEdges);
  EXPECT_EQ(log[0], std::to_string(0x00800000 & 0xF00000));
  // The texture continues from where the segment stopped.
  EXPECT_EQ(s.leftU, 6.0f);
  // Four scanlines were walked: u is 4 * 1.5 = 6 and v is 2 - 4 = -2.
  EXPECT_EQ(s.leftV, -2.0f);
  // A haze row is held inside the part of the table the front end checked.
  log.clear();
  s.hazeRowMaxOffset = 0x100;
  s.scanline = 0;
  s.segmentEnd = 1;
  RunRasterChain(s, s.walkEdges);
  // The average would select an offset far above 0x100, so the row is held at the limit, 256.
  EXPECT_EQ(log[0], "256");
  gLog = nullptr;
}

TEST(EdgeWalkers, PerPixelHazeOfEqualVertexHazeHasNoStep) {
  auto palette = rastertest::MakeShadePalette();
  rastertest::Canvas c(8, 6);
  c->SetWholePalette(palette.get(), 0);
  // The quad covers the 8 by 6 canvas exactly; the right and bottom edges are exclusive, so 8 and
  // 6 are the ends and not the last pixels.
  GFXPolyVertex v[4] = {{0, 0, 0, 1}, {8, 0, 0, 1}, {8, 6, 0, 1}, {0, 6, 0, 1}};
  GFXPolyVertex* vp[4] = {&v[0], &v[1], &v[2], &v[3]};
  GFXPolyShade h[4];
  GFXPolyShade* hp[4] = {&h[0], &h[1], &h[2], &h[3]};
  for (auto& x : h) x.haze = 0xC000;  // shifted into the table: haze level 1
  GFXPolygon p;
  p.vertices = vp;
  p.shades = hp;
  p.vertexCount = 4;
  p.flags = PolyFlatShade | PolyHazePixel;  // fill mode 17 with the per-span haze walker
  p.colour = 1;
  DrawPolygonOnSurface(c.get(), &p);
  // Colour 1 at this haze level is expected to read 101. With equal haze at all corners, any step
  // along a row would leave pixels with another value, so not one may differ.
  EXPECT_EQ(c.CountNot(101), 0);
}

}  // namespace
