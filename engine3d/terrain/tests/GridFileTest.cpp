/*
 * Checks a grid file from opening to closing: height, normal and material queries, the walk down
 * to a square, and the loading and release of its blocks. A query goes from the top square through
 * subdivisions and links, loading a linked block the first time it is needed, and the block list
 * later releases blocks by age. Heights and materials come from tables that hang on a block and
 * that a linked block can inherit. Two further tests cover the renderer's helper setters and the
 * order in which volumes are searched.
 */
#include <memory>

#include "engine3d/RKMaterial.h"
#include "engine3d/terrain/GridDetailRanges.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "engine3d/terrain/GridRenderer.h"
#include "engine3d/terrain/tests/GridTileFixture.h"
#include "foundation/VolReader.h"
#include "tools/rkauthor/RKAuthor.h"

namespace {

using gridtest::GridTileTest;

// The normal is expected unnormalised: its z is the side of the square that answered, and its x
// and y are the height differences across that side.
struct HeightCase {
  const char* what;
  i32 x, y;
  f32 height;
  Point3F normal;
};

TEST_F(GridTileTest, HeightsAndNormalsFollowTheSquaresAndTheirSplit) {
  GridFile grid;
  ASSERT_TRUE(grid.Open(path.c_str()));
  EXPECT_EQ(grid.GetFileShift(), 2);
  EXPECT_EQ(grid.GetBounds().lowerRight.x, 64);
  // In the first row the point is 8 units into a 16-unit square that rises 20 along x and 10 along
  // y, so the height is 8 * 20 / 16 + 8 * 10 / 16 = 15. The second is 8 along and 4 down from its
  // corner: 8 * 100 / 16 - 4 * 100 / 16 = 25. Where no square answers, the result is height 0 with
  // a unit normal straight up.
  const HeightCase cases[] = {
      {"one plane", 8, 8, 15.0f, {-20, -10, 16}},
      {"diagonal c0-c2, triangle of c3", 24, 4, 25.0f, {-100, 100, 16}},
      {"diagonal c0-c2 at u = v takes c1's", 20, 4, 0.0f, {0, 0, 16}},
      {"diagonal c1-c3, triangle of c0", 2, 18, 37.5f, {50, 50, 16}},
      {"diagonal c1-c3 at u + v = side takes c2's", 8, 24, 0.0f, {0, 0, 16}},
      {"missing corner from the parent's edge midpoint", 28, 28, 30.0f, {-60, -60, 16}},
      {"through the link", 36, 44, 20.0f, {-10, -10, 8}},
      {"empty square", 40, 8, 0.0f, {0, 0, 1}},
      {"on the right bound: outside", 64, 40, 0.0f, {0, 0, 1}},
      {"on the lower bound: outside", 8, 64, 0.0f, {0, 0, 1}},
      {"left of the grid", -1, 8, 0.0f, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GridHeightQuery* q = grid.GetHeightAt({c.x, c.y});
    EXPECT_FLOAT_EQ(q->height, c.height);
    EXPECT_FLOAT_EQ(q->normal.x, c.normal.x);
    EXPECT_FLOAT_EQ(q->normal.y, c.normal.y);
    EXPECT_FLOAT_EQ(q->normal.z, c.normal.z);
  }
}

TEST_F(GridTileTest, TheSceneryReachesTheFileThroughItsAccessors) {
  GridFile grid;
  EXPECT_EQ(grid.GetValueTable(), nullptr) << "nothing loaded";
  ASSERT_TRUE(grid.Open(path.c_str()));
  EXPECT_EQ(grid.GetBaseShift(), grid.GetFileShift());
  EXPECT_EQ(grid.GetLevelRange()->x, grid.GetFinestLevel());
  EXPECT_EQ(grid.GetLevelRange()->y, grid.GetTopLevel());
  EXPECT_EQ(grid.GetHeightRange()->x, grid.GetLowestHeight());
  EXPECT_EQ(grid.GetHeightRange()->y, grid.GetHighestHeight());
  grid.SetCellOffset(Point2I(38, 22));
  EXPECT_EQ(grid.GetAnchor(), Point2I(38, 22));
  // The table is the block's own: doubling it in place doubles the ground.
  i32* table = grid.GetValueTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, grid.GetRootBlock()->GetHeightTable());
  const f32 before = grid.GetHeightAt({8, 8})->height;
  // The loop stops before kGridMissingCorner, so that entry of the table keeps its value.
  for (u32 i = 0; i < kGridMissingCorner; ++i) table[i] *= 2;
  EXPECT_FLOAT_EQ(grid.GetHeightAt({8, 8})->height, 2.0f * before);
  // Handed back, the file's height range follows.
  const i32 highest = grid.GetHighestHeight();
  // The block is given the pointer it already holds, so the setter must not free the old table
  // before using the new one.
  grid.SetRootHeightTable(table);
  EXPECT_EQ(grid.GetValueTable(), table);
  EXPECT_EQ(grid.GetHighestHeight(), 2 * highest);
}

TEST(GridRendererTest, TheSettersReplaceTheHelpersTheRendererUses) {
  GridDetailRanges ranges;
  GridRenderer renderer(&ranges, nullptr, nullptr, nullptr);
  GridVertexPool pool(10, 10);
  GridMaterialCache materials(2, 8, 5);
  // The texture cache keeps a pointer to the material cache, so it is declared after it and
  // destroyed first.
  GridTextureCache textures(&materials, 2, 3);
  renderer.SetVertexPool(&pool);
  renderer.SetMaterialCache(&materials);
  renderer.SetTextureCache(&textures);
  EXPECT_EQ(renderer.GetVertexPool(), &pool);
  EXPECT_EQ(renderer.GetMaterialCache(), &materials);
  EXPECT_EQ(renderer.GetTextureCache(), &textures);
}

TEST_F(GridTileTest, MaterialsComeFromTheBlockListAndStayInsideIt) {
  GridFile grid;
  ASSERT_TRUE(grid.Open(path.c_str()));
  EXPECT_EQ(grid.GetHeightAt({8, 8})->material, nullptr) << "no list attached yet";
  std::unique_ptr<RKMaterialList> made(rkauthor::MaterialListBuilder(3)
                                           .Add(rkauthor::MakeRGBMaterial(0, 0, 255, 1))
                                           .Add(rkauthor::MakeRGBMaterial(0, 255, 0, 1))
                                           .Add(rkauthor::MakeRGBMaterial(255, 0, 0, 1))
                                           .Build());
  ASSERT_TRUE(made);
  // The plain pointer is taken before the move empties made, so that the results can be compared
  // with the list's own materials.
  RKMaterialList* list = made.get();
  grid.SetRootMaterialList(new GridMaterialList(std::move(made)));
  EXPECT_EQ(grid.GetHeightAt({8, 8})->material, list->GetMaterial(1));
  EXPECT_EQ(grid.GetHeightAt({24, 4})->material, nullptr) << "material byte 255";
  EXPECT_EQ(grid.GetHeightAt({2, 18})->material, nullptr) << "material byte past the list";
  // The point lies in the linked block, which was given no list of its own and so uses the root's.
  EXPECT_EQ(grid.GetHeightAt({36, 44})->material, list->GetMaterial(2)) << "inherited list";
}

TEST_F(GridTileTest, FindCellWalksDownThroughSubdivisionsAndLinks) {
  GridFile grid;
  ASSERT_TRUE(grid.Open(path.c_str()));
  // From here the name path hides the fixture's file name, which the Open call above still needed.
  std::vector<GridSquareRef> path;
  ASSERT_TRUE(grid.FindCell({36, 44}, path));
  // With a file shift of 2 the squares on the way down are 32, 16 and 8 units wide, on levels 3, 2
  // and 1. The last one's column is therefore 36 >> 3 = 4.
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[0].level, 3);
  EXPECT_EQ(path[1].block->GetId(), gridtest::kLinkedBlock);
  EXPECT_EQ(path[1].level, 2);
  EXPECT_EQ(path[2].level, 1);
  EXPECT_EQ(path[2].cell.x, 36 >> 3);
  EXPECT_FALSE(grid.FindCell({40, 8}, path)) << "empty square";
  GridSquareRef ref;
  // Without the minimum level the search would go on into the smaller squares below; 3 stops it at
  // the top one.
  ASSERT_TRUE(grid.FindSquare({8, 8}, ref, 3));
  EXPECT_EQ(ref.level, 3) << "a subdivided square at the minimum level is the answer";
  EXPECT_EQ(ref.square->GetType(), kGridSubdivided);
}

TEST_F(GridTileTest, BlocksComeAndGoWithTheBudget) {
  // The budget is global, so the test compares differences from this value instead of absolute
  // amounts.
  const u32 before = gGridMemoryBudget.GetBytes();
  {
    GridFile grid;
    ASSERT_TRUE(grid.Open(path.c_str()));
    const u32 opened = gGridMemoryBudget.GetBytes();
    // Root block, its table, its two level records and pointers, and both entries' strings.
    EXPECT_EQ(opened - before, 52u + 1024u + 2 * 28u + 4 * 12u);
    GridBlockList& blocks = grid.GetBlockList();
    // Opening the file lists the linked block but does not load it; the height query below does.
    EXPECT_EQ(blocks.FindEntry(gridtest::kLinkedBlock)->block, nullptr);
    grid.GetHeightAt({36, 44});
    EXPECT_EQ(gGridMemoryBudget.GetBytes() - opened, 52u + 2 * 28u) << "an inherited table";
    // One block may stay and the pinned root takes that place, so the linked block goes.
    blocks.Trim(1);
    EXPECT_EQ(gGridMemoryBudget.GetBytes(), opened) << "the pinned root stays";
    EXPECT_NE(grid.GetRootBlock(), nullptr);
    EXPECT_FLOAT_EQ(grid.GetHeightAt({36, 44})->height, 20.0f) << "loaded again";
    EXPECT_TRUE(grid.Close());
    // Close has already returned every byte, and the check after the scope shows that the
    // destructor does not subtract them again.
    EXPECT_EQ(gGridMemoryBudget.GetBytes(), before);
  }
  EXPECT_EQ(gGridMemoryBudget.GetBytes(), before);
}

TEST(GridBlockListTest, TrimKeepsPinnedAndRecentEntriesAndLongRunsKeepTheirOrder) {
  GridBlockList list;
  // Id 2 is added twice so that the lookup has a duplicate to choose from.
  for (u32 id : {1u, 2u, 3u, 2u}) {
    auto block = std::make_unique<GridBlock>();
    ASSERT_TRUE(list.AddEntry(std::move(block)));
    list.GetEntry(list.GetCount() - 1)->id = id;
  }
  EXPECT_EQ(list.FindEntry(2), list.GetEntry(1)) << "the first of two equal ids";
  list.Pin(1);
  // However many stamps went before, a pinned entry sorts first and the newest next.
  for (int i = 0; i < 3; ++i) list.Touch(3);
  list.Touch(2);
  // The order is now 1 (pinned), 2 (newest), then 3, so keeping two releases the block of 3. Its
  // entry stays in the list and can still be found, with a null block.
  list.Trim(2);
  EXPECT_NE(list.FindEntry(1)->block, nullptr);
  EXPECT_NE(list.FindEntry(2)->block, nullptr);
  EXPECT_EQ(list.FindEntry(3)->block, nullptr);
  list.Trim(10);
  EXPECT_NE(list.FindEntry(1)->block, nullptr) << "keep past the list releases nothing";
  list.Trim(0);
  EXPECT_NE(list.FindEntry(1)->block, nullptr) << "pinned";
  EXPECT_EQ(list.FindEntry(2)->block, nullptr);
  // An ordinary touch replaces the pin, so the next Trim may release this entry like the others.
  list.Touch(1);
  list.Trim(0);
  EXPECT_EQ(list.FindEntry(1)->block, nullptr);
}

class GridVolumeListTest : public ::testsupport::ScratchTest {
 protected:
  // The helper returns a string, and ASSERT macros work only in functions returning void, so
  // failures are reported with EXPECT and the path comes back regardless.
  std::string MakeVolume(const char* file, char content) {
    const std::string volume = WorkFile(std::string(file) + ".vol");
    VolumeRWStream w;
    EXPECT_TRUE(w.Create(volume.c_str(), 8, 64));
    EXPECT_TRUE(w.AddByName("terrain.rkm", kVolumeStored, 1));
    EXPECT_TRUE(w.Write(1, &content));
    EXPECT_TRUE(w.CloseEntry());
    EXPECT_TRUE(w.CloseVolume());
    return volume;
  }
  // A null stream gives 0, which matches neither 'a' nor 'b', so a failed lookup shows up as a
  // wrong byte and not as a crash.
  static char FirstByte(VolFileStream* file) {
    char c = 0;
    if (!file) return c;
    EXPECT_TRUE(file->Read(&c, 1));
    file->Close();
    return c;
  }
};

TEST_F(GridVolumeListTest, TheVolumeAddedLastHidesTheSameNameInEarlierOnes) {
  GridVolumeList volumes;
  EXPECT_EQ(volumes.FindFile("terrain.rkm"), nullptr) << "an empty list";
  VolReader first, second;
  ASSERT_TRUE(first.OpenVolume(MakeVolume("first", 'a').c_str()));
  ASSERT_TRUE(second.OpenVolume(MakeVolume("second", 'b').c_str()));
  volumes.AddVolume(&first);
  volumes.AddVolume(&second);
  EXPECT_EQ(FirstByte(volumes.FindFile("TERRAIN.RKM")), 'b');
  EXPECT_EQ(volumes.FindFile("missing.rkm"), nullptr);
  volumes.Service(true);
  volumes.RemoveLast();
  EXPECT_EQ(FirstByte(volumes.FindFile("terrain.rkm")), 'a');
  volumes.RemoveLast();
  // One removal more than there are volumes: on an empty list it must do nothing, and the count
  // must not go below zero.
  volumes.RemoveLast();
  EXPECT_EQ(volumes.GetCount(), 0);
}

}  // namespace
