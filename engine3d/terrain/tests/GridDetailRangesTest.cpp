/*
 * Checks how distance from the viewer picks grid levels, haze and vertices. Part of it feeds
 * GridDetailRanges plain numbers and reads back levels, haze and detail sets. The rest places a
 * camera, builds each level's window of cells from it and hands the windows to GridVertexPool,
 * which makes shared vertices for one frame. Order matters: level distances come before the view
 * distance, and windows before Prepare, which starts the pool's frame. Window cells count from the
 * viewer's cell, pool vertices from the grid's own zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine3d/RKCamera.h"
#include "engine3d/terrain/GridDetailRanges.h"
#include "engine3d/terrain/GridFormat.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "engine3d/terrain/GridVertexPool.h"

namespace {

// Entry i is where level i ends and level i + 1 begins, so level 2 covers 4096 to 45000. Levels
// from 5 up get no outer distance from this table.
constexpr i32 kDistances[5] = {2048, 4096, 45000, 65000, 80000};

TEST(GridDetailRanges, LevelDistancesChooseTheCoarsestDrawnLevel) {
  GridDetailRanges ranges;
  ranges.SetLevelRange(0, 3);
  ranges.SetViewDistance(100000);
  EXPECT_EQ(ranges.GetCoarsestDrawn(), 3) << "no distances: the view distance changes nothing";
  ranges.SetLevelDistances(5, kDistances);
  EXPECT_EQ(ranges.GetLevel(0).inner, 0);
  EXPECT_EQ(ranges.GetLevel(2).inner, 4096);
  EXPECT_EQ(ranges.GetLevel(2).outer, 45000);
  for (i32 i = 5; i < 10; ++i) EXPECT_EQ(ranges.GetLevel(i).outer, kGridDistanceUnset) << i;
  ranges.SetViewDistance(100000);
  // 100000 lies past the last distance, 80000, so level 5 is the coarsest drawn. The 50000 below
  // falls between 45000 and 65000, which is level 3.
  EXPECT_EQ(ranges.GetCoarsestDrawn(), 5);
  EXPECT_EQ(*ranges.GetLevelRange(), Point2I(0, 5));
  ranges.SetViewDistance(50000);
  EXPECT_EQ(ranges.GetCoarsestDrawn(), 3);
}

TEST(GridDetailRanges, HazeAndDetailSetsFollowTheDistance) {
  GridDetailRanges ranges;
  ranges.SetHazeRange(12000, 100000);
  EXPECT_EQ(ranges.HazeFor(0.0f), 0);
  // (56000 - 12000) / 88000 is one half, and half of 65535 is 32767.5, which rounds to 32768.
  EXPECT_EQ(ranges.HazeFor(56000.0f), 32768);
  EXPECT_EQ(ranges.HazeFor(1e9f), 65535);
  ranges.SetParameters(3, 0, 100000);
  // The index has to stay within the three sets: a distance below the range gives the first and
  // one beyond it gives the last.
  EXPECT_EQ(ranges.GetDetailSet(-1.0f), 0);
  EXPECT_EQ(ranges.GetDetailSet(50000.0f), 1);
  EXPECT_EQ(ranges.GetDetailSet(2e5f), 2);
}

TEST(GridDetailRanges, HazeLevelsOfTheTerrainsRange) {
  GridDetailRanges ranges;
  ranges.SetHazeRange(12000, 100000);
  const f32 scale = 65535.0f / 88000.0f;
  // Between the ends: the difference and product in double, the product as an f32, then
  // rounded to the nearest integer.
  auto between = [scale](f32 depth) {
    const f32 d = static_cast<f32>((static_cast<f64>(depth) - 12000.0) * static_cast<f64>(scale));
    return static_cast<i32>(std::nearbyint(d));
  };
  const f32 inf = std::numeric_limits<f32>::infinity();
  // The rows just past 12000 pin the rounding: 12000.5 scales to about 0.37 and gives 0, 12001 to
  // 0.74 and gives 1, 12002 to 1.49 and still gives 1. NaN fails every ordered comparison, so the
  // order of the clamps decides its result, which must be full haze.
  const struct {
    f32 depth;
    i32 haze;  // -1: computed by between()
  } cases[] = {{-5.0f, 0},     {0.0f, 0},          {12000.0f, 0},  {12000.5f, 0},
               {12001.0f, 1},  {12002.0f, 1},      {56000.0f, -1}, {56000.67f, -1},
               {99999.0f, -1}, {100000.0f, 65535}, {1e9f, 65535},  {3e38f, 65535},
               {-3e38f, 0},    {inf, 65535},       {-inf, 0},      {std::nanf(""), 65535}};
  for (const auto& c : cases) {
    const i32 want = c.haze < 0 ? between(c.depth) : c.haze;
    EXPECT_EQ(ranges.ComputeHaze(c.depth), want) << c.depth;
    EXPECT_EQ(ranges.HazeFor(c.depth), want) << c.depth;
  }
  // Every depth in between stays in range and never falls as the depth grows.
  i32 last = 0;
  // The walk starts and ends 1,000 units outside the haze range, so it also crosses the joins with
  // both clamped ends. A step of 7.25 is exact in binary, so the depth gathers no rounding error.
  for (f32 depth = 11000.0f; depth < 101000.0f; depth += 7.25f) {
    const i32 h = ranges.ComputeHaze(depth);
    ASSERT_GE(h, last) << depth;
    ASSERT_LE(h, 65535) << depth;
    last = h;
  }
  // A far distance not beyond the near one gives no haze at any depth, the far end too.
  for (i32 far : {12000, 11999}) {
    // These give a range of width 0 and of width -1, where a scale of 65535 / width would be
    // infinite or negative.
    ranges.SetHazeRange(12000, far);
    for (f32 depth : {0.0f, 12000.0f, 1e9f})
      EXPECT_EQ(ranges.ComputeHaze(depth), 0) << far << " " << depth;
  }
}

// A camera over the origin looking north, level, at 1,000 units.
class ViewTest : public ::testing::Test {
 protected:
  // The level distances must be set before the view distance, and both before GetCoarsestDrawn is
  // read. The view distance of 20000 falls between 4096 and 45000, so levels 0 to 2 are drawn. The
  // shift of 8 makes level-0 cells 256 units wide.
  ViewTest() : camera(RectI(0, 0, 639, 479), kWindow, 4.0f, 1.0f, 0) {
    Matrix3F toWorld;
    toWorld.Identity();
    toWorld.t = Point3F(5000.0f, 5000.0f, 1000.0f);
    camera.SetViewTransform(toWorld);
    ranges.SetGridInfo(8, 0, 500, 0, 6);
    ranges.SetLevelDistances(5, kDistances);
    ranges.SetLevelLimits(0, nullptr);
    ranges.SetViewDistance(20000);
    ranges.SetLevelRange(0, ranges.GetCoarsestDrawn());
  }
  static constexpr f32 kWindow[4] = {-0.5f, 0.375f, 0.5f, -0.375f};
  RKPerspectiveCamera camera;
  GridDetailRanges ranges;
};

TEST_F(ViewTest, WindowsHoldTheCellsAheadAndCoarserLevelsCoverTheFinerOnes) {
  ranges.UpdateWindows(camera, Point3F(5000.0f, 5000.0f, 1000.0f), Point3F(0.0f, 0.0f, 0.0f));
  const GridLevelRecord& fine = ranges.GetLevel(0);
  ASSERT_FALSE(fine.spans.empty());
  EXPECT_EQ(fine.viewerCell.x, 5000 >> 8);
  // Cells are relative to the viewer's cell, 19, so {0, 30} is grid row 49, 7680 units further
  // north.
  EXPECT_TRUE(fine.Contains({0, 30})) << "straight ahead";
  EXPECT_FALSE(fine.Contains({0, -30})) << "behind";
  EXPECT_FALSE(fine.Contains({60, 30})) << "far to the right of the view";
  for (i32 l = 1; l <= ranges.GetCoarsestDrawn(); ++l) {
    const GridLevelRecord& coarse = ranges.GetLevel(l);
    const GridLevelRecord& finer = ranges.GetLevel(l - 1);
    for (i32 row = finer.firstRow; row <= finer.LastRow(); ++row) {
      const GridSpan* s = finer.SpanOf(row);
      // A span is an unbroken run of cells, so if both of its ends are covered by one coarser row,
      // everything between them is too.
      for (i32 x : {s->first, s->last}) {
        // The cell is made absolute, halved to the coarser level's numbering, then made relative
        // to that level's viewer cell. Relative x 1 on level 0 is absolute 20, which is absolute
        // 10 on level 1.
        const Point2I at((x + finer.viewerCell.x) / 2 - coarse.viewerCell.x,
                         (row + finer.viewerCell.y) / 2 - coarse.viewerCell.y);
        EXPECT_TRUE(coarse.Contains(at)) << "level " << l << " row " << row;
      }
    }
  }
}

TEST_F(ViewTest, ARectangleGivesRectangularWindowsOnEveryLevel) {
  ranges.UpdateWindowsForRect(RectI(4096, 4096, 6144, 5120), Point3F(5000.0f, 5000.0f, 0.0f));
  EXPECT_EQ(ranges.GetCoarsestDrawn(), 6) << "the grid's top level";
  const GridLevelRecord& fine = ranges.GetLevel(0);
  // The rectangle touches columns 16 to 24 and rows 16 to 20. One cell of margin on each side
  // makes that columns 15 to 25 and rows 15 to 21, so seven spans, running from -4 to 6 for a
  // viewer cell of 19.
  ASSERT_EQ(fine.spans.size(), static_cast<size_t>((5120 / 256 + 1) - (4096 / 256 - 1) + 1));
  EXPECT_EQ(fine.spans[0].first, 4096 / 256 - 1 - fine.viewerCell.x);
  EXPECT_EQ(fine.spans[0].last, 6144 / 256 + 1 - fine.viewerCell.x);
  EXPECT_FALSE(ranges.GetLevel(6).spans.empty());
}

TEST_F(ViewTest, PoolVerticesAreSharedAndInnerHeightsBlendTowardTheirTarget) {
  camera.Activate();
  ranges.UpdateWindows(camera, Point3F(5000.0f, 5000.0f, 1000.0f), Point3F(0.0f, 0.0f, 0.0f));
  GridVertexPool pool(10, 4);
  // Read after the pool is constructed, so the comparison below covers only what Prepare adds.
  const u32 before = gGridMemoryBudget.GetBytes();
  pool.Prepare(ranges);
  EXPECT_GE(gGridMemoryBudget.GetBytes(), before) << "a larger window grows the slots";
  GridPoolVertex* a = pool.GetVertex(1, 10, 30, 100, kGridMissingHeight);
  // The second request passes height 999, but the vertex already exists, so it keeps 100.
  EXPECT_EQ(pool.GetVertex(1, 10, 30, 999, kGridMissingHeight), a) << "made once";
  // Corner (10, 30) in steps of 512 and corner (20, 60) in steps of 256 are both the point (5120,
  // 15360).
  EXPECT_EQ(pool.FindVertex(0, 20, 60), a) << "the same corner on the finer level";
  EXPECT_EQ(a->height, 100);
  EXPECT_EQ(a->outcode & 1u, 0u);
  // The blend keeps the own height before the near distance and takes the target beyond
  // the far one; a missing height takes the target.
  EXPECT_EQ(pool.BlendHeight(1, 0.0f, 10, 50), 10);
  EXPECT_EQ(pool.BlendHeight(1, 1e7f, 10, 50), 50);
  EXPECT_EQ(pool.BlendHeight(1, 0.0f, kGridMissingHeight, 50), 50);
  // 3000 lies between level 1's distances, 2048 and 4096, so the result must be strictly between
  // the two heights.
  const i32 mid = pool.BlendHeight(1, 3000.0f, 10, 50);
  EXPECT_GT(mid, 10);
  EXPECT_LT(mid, 50);
  // More vertices than the capacity: earlier ones stay where they are.
  for (i32 i = 0; i < 1200; ++i) pool.GetVertex(0, i % 40, 40 + i / 40, 0, kGridMissingHeight);
  EXPECT_EQ(pool.FindVertex(1, 10, 30), a);
  EXPECT_EQ(a->height, 100);
  // Smooth squares light their corners and the finer midpoints on their edges once.
  GridPoolVertex* edge = pool.GetVertex(0, 20, 61, 0, kGridMissingHeight);
  EXPECT_EQ(edge->shade.red, -1);
  // A red of -1 marks a vertex not lit yet. Square (10, 30) of level 1 has its left edge from (20,
  // 60) to (20, 62) in level-0 steps, so the midpoint is (20, 61).
  pool.EmitEdgeNormals(10, 30, 1);
  EXPECT_NE(a->shade.red, -1);
  EXPECT_NE(edge->shade.red, -1) << "the left edge's midpoint";
  // An object over two cells goes to the one nearer the viewer.
  for (i32 y = 30; y <= 33; ++y) {
    for (i32 x = 19; x <= 20; ++x) pool.GetVertex(0, x, y, 0, kGridMissingHeight);
  }
  // The rectangle stays in column 19 and runs over rows 30 to 32, whose corner vertices were made
  // above. The viewer stands in row 19, so row 30 is the nearest and its vertex alone should get
  // the link.
  const i32 rect[4] = {5000, 7900, 5100, 8300};
  ASSERT_TRUE(pool.AttachObject(rect, nullptr));
  EXPECT_NE(pool.FindVertex(0, 19, 30)->links, nullptr);
  EXPECT_EQ(pool.FindVertex(0, 19, 31)->links, nullptr);
  const i32 away[4] = {-900000, -900000, -899000, -899000};
  EXPECT_FALSE(pool.AttachObject(away, nullptr)) << "off the grid";
  pool.Prepare(ranges);
  EXPECT_EQ(pool.FindVertex(1, 10, 30), nullptr) << "a new frame starts empty";
  EXPECT_EQ(pool.GetLinkCount(), 0);
  // The frame that ran past the capacity is counted once, however many vertices were over.
  EXPECT_EQ(pool.GetOverflowFrames(), 1u);
  camera.EndFrame();
}

}  // namespace
