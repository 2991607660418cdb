/*
 * Checks where a line segment first meets the grid's surface, on a tile whose ground is a single
 * ridge so that each hit can be worked out by hand. The query walks the segment across the
 * squares' edges and, when called with level -1, also checks its end points.
 */
#include "engine3d/terrain/GridRayQuery.h"
#include "engine3d/terrain/tests/GridTileFixture.h"

namespace {

// A ridge: every vertex at 0 but the column at x = 32, at 100; the squares either side of
// it slope up to it.
class GridRayTest : public gridtest::GridTileTest {
 protected:
  void SetUp() override {
    GridTileTest::SetUp();
    gridwriter::Tile tile;
    tile.fileShift = 4;
    // The vertex spacing is 16 units, so column 2 is x = 32. Its height byte of 10 looks up 10 *
    // 10 = 100 in the table filled below.
    gridwriter::Block root = gridwriter::MakePyramidBlock(
        kGridRootBlockId, 0, 1, 1, 2, [](i32 vx, i32) { return static_cast<u8>(vx == 2 ? 10 : 0); },
        [](i32, i32) { return u8{0}; });
    for (i32 i = 0; i < 255; ++i) root.heights[static_cast<size_t>(i)] = i * 10;
    tile.blocks.push_back(std::move(root));
    ridge = WorkFile("ridge.ktr");
    std::string error;
    ASSERT_TRUE(gridwriter::WriteTile(tile, ridge, &error)) << error;
  }
  std::string ridge;
};

// The at and normal values are read only for rows that expect a hit.
struct RayCase {
  const char* what;
  Point3F start, end;
  bool hit;
  Point3F at;
  Point3F normal;
};

TEST_F(GridRayTest, SegmentsMeetTheGroundWhereTheyEnterIt) {
  GridFile grid;
  ASSERT_TRUE(grid.Open(ridge.c_str()));
  // The ground rises 100 over the 16 units from x = 16 to 32, so a flight at height 50 meets it at
  // x = 24, and on the way back at 40. For the diagonal, ground 25 + 25t equals ray 60 - 20t at t
  // = 7/9, which gives x 23.1, y 47.1 and z 44.4. A segment that ends exactly on the ground counts
  // as a hit.
  const RayCase cases[] = {
      {"level flight into the ridge", {4, 8, 50}, {60, 8, 50}, true, {24, 8, 50}, {-100, 0, 16}},
      {"level flight over the ridge", {4, 8, 150}, {60, 8, 150}, false, {}, {}},
      {"back the other way", {60, 8, 50}, {4, 8, 50}, true, {40, 8, 50}, {100, 0, 16}},
      {"steep diagonal, y-major", {20, 2, 60}, {24, 60, 40}, true, {23, 47, 44.44f}, {-100, 0, 16}},
      {"vertical, through the ground", {8, 8, 200}, {8, 8, -10}, true, {8, 8, 0}, {0, 0, 16}},
      {"vertical, ending above", {8, 8, 200}, {8, 8, 5}, false, {}, {}},
      {"vertical, ending on the ground",
       {24, 8, 200},
       {24, 8, 50},
       true,
       {24, 8, 50},
       {-100, 0, 16}},
      {"a hit at the far edge is held inside",
       {10, 8, 10},
       {16, 8, 0},
       true,
       {15, 8, 0},
       {0, 0, 16}},
      {"outside the grid", {-40, 8, 50}, {-10, 8, -50}, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GridRayQuery query(&grid);
    ASSERT_EQ(query.Intersect(c.start, c.end, -1), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(query.GetHitPoint().x, c.at.x, 0.5f);
    EXPECT_NEAR(query.GetHitPoint().y, c.at.y, 0.5f);
    EXPECT_NEAR(query.GetHitPoint().z, c.at.z, 0.5f);
    EXPECT_FLOAT_EQ(query.GetHitNormal().x, c.normal.x);
    EXPECT_FLOAT_EQ(query.GetHitNormal().y, c.normal.y);
    EXPECT_FLOAT_EQ(query.GetHitNormal().z, c.normal.z);
  }
}

TEST_F(GridRayTest, AGridPlacedLeftOfTheOriginAnswersTheSame) {
  GridFile grid;
  ASSERT_TRUE(grid.Open(ridge.c_str()));
  // The origin counts squares of 32 units, so the tile moves by -64 and -32. The ridge is then at
  // x = -32, and the first flight's hit at 24 becomes -40.
  grid.SetOrigin({-2, -1});
  GridRayQuery query(&grid);
  ASSERT_TRUE(query.Intersect({-60, -24, 50}, {-4, -24, 50}, -1));
  EXPECT_NEAR(query.GetHitPoint().x, -40.0f, 0.5f);
  EXPECT_FLOAT_EQ(query.GetHitNormal().x, -100.0f);
  EXPECT_FLOAT_EQ(grid.GetHeightAt({-40, -24})->height, 50.0f);
}

TEST_F(GridRayTest, ALevelOfItsOwnAnswersTheWalkAlone) {
  GridFile grid;
  ASSERT_TRUE(grid.Open(ridge.c_str()));
  GridRayQuery query(&grid);
  EXPECT_TRUE(query.Intersect({4, 8, 50}, {60, 8, 50}, 0));
  // The walk compares heights at square edges only: at x = 16 the ground is 0, below the flight at
  // 50, and at 32 it is 100, above it. The vertical segment that follows crosses no edge, so the
  // walk finds nothing.
  EXPECT_FLOAT_EQ(query.GetHitPoint().x, 32.0f) << "the edge it met";
  EXPECT_FALSE(query.Intersect({8, 8, 200}, {8, 8, -10}, 0)) << "no end-point checks";
}

}  // namespace
