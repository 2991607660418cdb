/*
 * Checks the chain that turns material files into terrain tiles. A scrolling window of cells
 * fetches through a handler, material lists and mip maps load in the background from a volume, the
 * material cache picks a mip level for each cell, and the texture cache composes tiles from those
 * images. Requests hand out objects at once, and their contents arrive when
 * gGridVolumes.Service(true) has run, so tests call it before reading an image or a list. Lists,
 * mip maps and the volume list are shared between tests, so each fixture must leave them with
 * nothing pending.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine3d/RKMaterial.h"
#include "engine3d/terrain/GridMaterialCache.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "engine3d/terrain/GridTextureCache.h"
#include "engine3d/terrain/tests/GridTileFixture.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "foundation/VolReader.h"
#include "graphics/GFXBitmap.h"
#include "tools/rkauthor/RKAuthor.h"

namespace {

// ---- The generic window ----

// Hands out the address of a counter per cell; cells listed in refuse give nothing.
class CountingHandler : public GridCacheEventHandler<const int*> {
 public:
  // The cell is recorded before the refusal check, so fetched counts attempts and not successes.
  // Null is how a handler says that a cell cannot be filled yet.
  const int* Fetch(const GridCellRef& cell) override {
    fetched.push_back(cell);
    for (const Point2I& r : refuse) {
      if (r.x == cell.x && r.y == cell.y) return nullptr;
    }
    return &value;
  }
  void Release(const int*) override { ++released; }

  int value = 1;
  std::vector<GridCellRef> fetched;
  std::vector<Point2I> refuse;
  int released = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() : window(3, 4, 4) { window.SetListener(&handler); }
  // Declared before the window, which keeps its address, so it is destroyed after it.
  CountingHandler handler;
  // The window lies on level 3 and is four cells by four, so 16 cells start out pending.
  GridLevelCache<const int*> window;
};

TEST_F(WindowTest, FillTriesEachPendingCellOnceAndRetriesRefusedOnesLast) {
  EXPECT_EQ(window.FillPending(0), 0u);
  EXPECT_TRUE(handler.fetched.empty());
  handler.refuse = {{0, 0}, {1, 0}};
  // Sixteen cells are tried and two refused, so 14 are filled. The limit of 1000 is far above 16,
  // so a refused cell tried again within the same call would show up in the fetch count.
  EXPECT_EQ(window.FillPending(1000), 14u);
  EXPECT_EQ(handler.fetched.size(), 16u) << "every pending cell tried once";
  EXPECT_EQ(window.GetPendingCount(), 2u);
  handler.fetched.clear();
  handler.refuse.clear();
  EXPECT_EQ(window.FillPending(1000), 2u);
  ASSERT_EQ(handler.fetched.size(), 2u);
  // The two refused cells keep the order in which they were first tried.
  EXPECT_EQ(handler.fetched[0].x, 0);
  EXPECT_EQ(handler.fetched[1].x, 1);
  EXPECT_EQ(handler.fetched[0].level, 3);
  EXPECT_EQ(window.Get({0, 0, 3}), &handler.value);
  EXPECT_EQ(window.Get({0, 0, 2}), nullptr) << "another level";
  EXPECT_EQ(window.Get({4, 0, 3}), nullptr) << "outside the window";
}

TEST_F(WindowTest, ScrollsReleaseOneColumnOrRowAndFetchItAnewAtTheFarSide) {
  window.ScrollPlusX();
  EXPECT_EQ(handler.released, 0) << "an empty window releases nothing";
  EXPECT_EQ(window.GetPendingCount(), 16u) << "and queues nothing new";
  window.FillPending(1000);
  window.ScrollPlusX();
  // One full column of four cells left the window. Together with the scroll made while it was
  // empty, the origin is now 2, so the columns are 2 to 5 and the centre is 2 + 4 / 2 = 4.
  EXPECT_EQ(handler.released, 4);
  EXPECT_EQ(window.GetOrigin().x, 2);
  EXPECT_EQ(window.GetCentre().x, 4);
  handler.fetched.clear();
  window.FillPending(1000);
  ASSERT_EQ(handler.fetched.size(), 4u);
  for (const GridCellRef& c : handler.fetched) EXPECT_EQ(c.x, 5) << "the new leading column";
  window.ScrollMinusY();
  EXPECT_EQ(handler.released, 8);
  handler.fetched.clear();
  window.FillPending(1000);
  for (const GridCellRef& c : handler.fetched) EXPECT_EQ(c.y, -1);
  // A jump of a whole window releases everything and starts over.
  window.Recentre({40, 40, 3});
  // Eight cells were released by the two scrolls and all 16 held cells by the jump.
  EXPECT_EQ(handler.released, 24);
  EXPECT_EQ(window.GetCentre().x, 40);
  EXPECT_EQ(window.GetPendingCount(), 16u);
  // A target of another level is brought to this one.
  window.Recentre({20, 20, 2});
  // Cell 20 of level 2 is cell 10 of level 3, since each level doubles the cell size.
  EXPECT_EQ(window.GetCentre().x, 10);
}

TEST(GridMaterialCacheRings, MipLevelsGrowWithTheDistanceFromTheCentre) {
  GridMaterialCache cache(2, 150, 5);
  cache.Recentre({0, 0, 2});
  struct Case {
    i32 dx, dy, level;
  } cases[] = {{4, -5, 0}, {5, 0, 1}, {-5, 0, 0}, {9, 0, 1}, {10, 0, 2}, {-40, 3, 3}, {100, 0, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(cache.GetMipLevelFor({c.dx, c.dy, 2}), c.level) << c.dx << "," << c.dy;
  }
}

// ---- Loads through a terrain volume ----

constexpr i32 kImage = 256;

// Detail level k of texture m is filled with 16 m + k + 1.
std::vector<u8> TextureBytes(i32 m, i32 side) {
  GFXBitmap* b = GFXBitmap::Create(side, side, 8);
  for (i32 y = 0; y < side; ++y)
    std::fill_n(b->GetAddress(0, y), side, static_cast<u8>(16 * m + 1));
  // The finest level is written row by row through GetAddress; the coarser ones are single blocks
  // of n bytes without gaps. The loop ends once the side would shrink to 0, so a side of 64 gets
  // seven levels and 256 gets eight.
  for (u32 k = 1; k < 8 && (side >> k) > 0; ++k) {
    const size_t n = static_cast<size_t>(side >> k) * static_cast<size_t>(side >> k);
    b->levels[k] = new u8[n];
    std::fill_n(b->levels[k], n, static_cast<u8>(16 * m + static_cast<i32>(k) + 1));
    b->levelCount = k + 1;
  }
  e3dtest::ByteStream out;
  EXPECT_TRUE(GFXBitmap::SaveStream(b, out, 0));
  GFXBitmap::Delete(b, true);
  return out.bytes;
}

// Takes over the object and deletes it after saving, so callers pass a freshly built one and do
// not keep the pointer.
std::vector<u8> ObjectBytes(ClassItem* object) {
  std::vector<u8> bytes;
  EXPECT_TRUE(rkauthor::SaveObject(object, &bytes));
  delete object;
  return bytes;
}

class TerrainVolumeTest : public gridtest::GridTileTest {
 protected:
  // Leaves a volume with a list of three textures and one colour at index 3, a list with a single
  // 64-pixel texture, and a file that holds a material where a list is expected. The engine
  // classes are registered before anything is read back from it.
  void SetUp() override {
    GridTileTest::SetUp();
    RegisterEngineClasses();
    rkauthor::MaterialListBuilder list(4);
    for (int m = 0; m < 3; ++m) {
      list.Add(rkauthor::MakeTextureMaterial(("t" + std::to_string(m) + ".bmp").c_str(),
                                             kMaterialFlat, 0, 0));
    }
    list.Add(rkauthor::MakeRGBMaterial(1, 2, 3, kMaterialFlat));
    rkauthor::MaterialListBuilder small(1);
    small.Add(rkauthor::MakeTextureMaterial("small.bmp", kMaterialFlat, 0, 0));
    std::vector<e3dtest::VolumeFile> files = {
        {"terrain.rkm", ObjectBytes(list.Build())},
        {"small.rkm", ObjectBytes(small.Build())},
        {"notalist.rkm", ObjectBytes(rkauthor::MakeRGBMaterial(1, 2, 3, kMaterialFlat))},
        {"small.bmp", TextureBytes(5, 64)}};
    for (int m = 0; m < 3; ++m)
      files.push_back({"t" + std::to_string(m) + ".bmp", TextureBytes(m, kImage)});
    const std::string volume = WorkFile("terrain.vol");
    ASSERT_TRUE(e3dtest::WriteVolume(volume, files));
    ASSERT_TRUE(reader.Open(volume.c_str(), nullptr));
    gGridVolumes.AddVolume(&reader);
  }
  void TearDown() override {
    // Posted reads are finished while the volume is still open and listed. Only then is it removed
    // and closed, and the two counts confirm that the test left no load behind.
    gGridVolumes.Service(true);
    gGridVolumes.RemoveLast();
    EXPECT_EQ(GridMaterialList::GetPendingCount(), 0u);
    EXPECT_EQ(GridMaterialMipMap::GetPendingCount(), 0u);
    reader.CloseVolume();
    GridTileTest::TearDown();
  }

  VolReader reader;
};

TEST_F(TerrainVolumeTest, ListsAreSharedByNameInAnyCaseAndLoadOnce) {
  TSmartPtr<GridMaterialList> a = GridMaterialList::Request("terrain.rkm");
  TSmartPtr<GridMaterialList> b = GridMaterialList::Request("TERRAIN.RKM");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_EQ(GridMaterialList::GetPendingCount(), 1u) << "one read posted";
  // A name found in no volume gives null at once, where a file that exists gives an object that is
  // still empty.
  EXPECT_EQ(GridMaterialList::Request("missing.rkm"), nullptr);
  EXPECT_EQ(a->GetMaterialList(), nullptr);
  EXPECT_EQ(a->GetMipLevel(0, 0), nullptr) << "not loaded yet";
  gGridVolumes.Service(true);
  ASSERT_NE(a->GetMaterialList(), nullptr);
  EXPECT_EQ(a->GetMaterialList()->GetMaterialCount(), 4);
  EXPECT_EQ(a->GetMipLevel(3, 0), nullptr) << "a colour material has no mip map";
  EXPECT_EQ(a->GetMipLevel(4, 0), nullptr) << "past the list";
  EXPECT_EQ(a->GetMipLevel(-1, 0), nullptr);
}

TEST_F(TerrainVolumeTest, AFileWithoutAListLeavesTheListUnloaded) {
  TSmartPtr<GridMaterialList> list = GridMaterialList::Request("notalist.rkm");
  ASSERT_TRUE(list);
  gGridVolumes.Service(true);
  EXPECT_EQ(list->GetMaterialList(), nullptr);
}

TEST_F(TerrainVolumeTest, AListLetGoBeforeItsLoadCompletesIsNotWrittenLater) {
  GridMaterialList* list = GridMaterialList::Request("terrain.rkm");
  ASSERT_NE(list, nullptr);
  list->AddRef();
  // The read must not keep a pointer it will write through later, since the list is gone when
  // Service runs. The second request below has to start a read of its own and cannot find the old
  // entry.
  list->Release();  // the only holder goes while the read is in flight
  gGridVolumes.Service(true);
  TSmartPtr<GridMaterialList> again = GridMaterialList::Request("terrain.rkm");
  ASSERT_TRUE(again);
  gGridVolumes.Service(true);
  EXPECT_NE(again->GetMaterialList(), nullptr);
}

TEST_F(TerrainVolumeTest, MipLevelsLoadTheFinestAskedForAndFreeWhatNobodyHolds) {
  TSmartPtr<GridMaterialList> list = GridMaterialList::Request("terrain.rkm");
  gGridVolumes.Service(true);
  TSmartPtr<GridMaterialMipLevel> coarse = list->GetMipLevel(1, 2);
  ASSERT_TRUE(coarse);
  GridMaterialMipMap* map = coarse->GetMipMap();
  // The map records the level it has promised as soon as it is requested, while the image is still
  // null.
  EXPECT_EQ(map->GetLoadedLevel(), 2);
  EXPECT_EQ(coarse->GetImage(), nullptr) << "the level exists before its image";
  // Asking for a finer level lowers the loaded level to 0, and one Service call then supplies both
  // images.
  TSmartPtr<GridMaterialMipLevel> fine = coarse->Request(0);
  EXPECT_EQ(map->GetLoadedLevel(), 0);
  gGridVolumes.Service(true);
  ASSERT_NE(fine->GetImage(), nullptr);
  EXPECT_EQ(fine->GetImage()[0], 16 + 1);
  EXPECT_EQ(coarse->GetImage()[0], 16 + 3);
  EXPECT_EQ(GridMaterialMipMap::Get("T1.BMP"), map) << "shared by texture name";
  fine = nullptr;
  // With level 0 let go, level 2 is the finest still held, so the map falls back to it and drops
  // the images below it.
  EXPECT_EQ(map->GetLoadedLevel(), 2);
  EXPECT_EQ(map->GetBitmap()->levels[0], nullptr) << "the finer levels are freed";
  EXPECT_NE(map->GetBitmap()->levels[2], nullptr);
  // This reference keeps the map alive once its last level is gone, so the checks after it can
  // still use the plain pointer.
  TSmartPtr<GridMaterialMipMap> keep = map;
  coarse = nullptr;
  EXPECT_EQ(map->GetLoadedLevel(), kGridNoMipLevel);
  EXPECT_EQ(map->GetBitmap(), nullptr);
}

TEST_F(TerrainVolumeTest, AMissingTextureLeavesTheLoadInFlightAlone) {
  TSmartPtr<GridMaterialMipMap> map = GridMaterialMipMap::Get("t2.bmp");
  TSmartPtr<GridMaterialMipLevel> level = map->GetLevel(3);
  ASSERT_TRUE(level);
  // Get returns a map even for a texture in no volume. The failure appears only when a level is
  // asked for, and it must not disturb the read already posted for t2.bmp.
  TSmartPtr<GridMaterialMipMap> missing = GridMaterialMipMap::Get("nowhere.bmp");
  EXPECT_EQ(missing->GetLevel(0), nullptr);
  EXPECT_EQ(missing->GetLoadedLevel(), kGridNoMipLevel) << "nothing promised";
  gGridVolumes.Service(true);
  ASSERT_NE(level->GetImage(), nullptr);
  EXPECT_EQ(level->GetImage()[0], 32 + 4);
}

// ---- The material window and the tiles over the fixture tile ----

class TerrainCachesTest : public TerrainVolumeTest {
 protected:
  // The base class has to run first, because the requests need its volume to be listed. The root
  // and the linked block each get a list under the same name, so both share one object.
  void SetUp() override {
    TerrainVolumeTest::SetUp();
    ASSERT_TRUE(grid.Open(path.c_str()));
    grid.SetRootMaterialList(GridMaterialList::Request("terrain.rkm"));
    grid.SetEntryMaterialList(gridtest::kLinkedBlock, GridMaterialList::Request("terrain.rkm"));
    gGridVolumes.Service(true);
  }
  // The grid lets go of its lists before the base class checks the pending counts and closes the
  // volume.
  void TearDown() override {
    grid.Close();
    TerrainVolumeTest::TearDown();
  }
  GridFile grid;
};

TEST_F(TerrainCachesTest, MaterialCellsTakeTheNearestSquareWithATextureMaterial) {
  GridMaterialCache cache(2, 4, 2);
  // With the centre at 2 and a ring width of 2, cells 0 to 3 on each axis are in the first ring.
  // At 16 units a cell, that is the whole 64-unit grid.
  cache.Recentre({2, 2, 2});
  cache.SetGridFile(&grid, 0x7fffffff);
  gGridVolumes.Service(true);
  GridMaterialInfo* own = cache.Get({0, 0, 2});
  // The level shows which square supplied the material: 2 is the cell's own square, 3 the one
  // above it.
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->level, 2);
  EXPECT_STREQ(own->mipLevel->GetMipMap()->GetName(), "t1.bmp");
  EXPECT_EQ(own->mipLevel->GetLevel(), 0u);
  GridMaterialInfo* inherited = cache.Get({1, 0, 2});
  ASSERT_NE(inherited, nullptr) << "material byte 255 takes the top square's";
  EXPECT_EQ(inherited->level, 3);
  EXPECT_STREQ(inherited->mipLevel->GetMipMap()->GetName(), "t0.bmp");
  EXPECT_EQ(cache.Get({0, 1, 2}), nullptr) << "a byte past the list gives nothing";
  EXPECT_EQ(cache.Get({-1, -1, 2}), nullptr) << "outside the file";
  ASSERT_NE(cache.Get({3, 3, 2}), nullptr) << "the linked block's material";
  // Moving away moves the cell to a coarser ring.
  for (int i = 0; i < 2; ++i) cache.ScrollPlusX();
  // The centre is now at column 4, so cells 0 and 1 lie at -4 and -3, outside the first ring of -2
  // up to 2 and inside the second of -4 up to 4.
  EXPECT_EQ(cache.Get({0, 0, 2})->mipLevel->GetLevel(), 1u);
  EXPECT_EQ(cache.Get({1, 0, 2})->mipLevel->GetLevel(), 1u) << "both crossed together";
  // Coming back brings it into the first ring again.
  for (int i = 0; i < 2; ++i) cache.ScrollMinusX();
  EXPECT_EQ(cache.Get({0, 0, 2})->mipLevel->GetLevel(), 0u);
  for (int i = 0; i < 2; ++i) cache.ScrollPlusY();
  EXPECT_EQ(cache.Get({0, 0, 2})->mipLevel->GetLevel(), 1u) << "a move along y crosses too";
}

TEST_F(TerrainCachesTest, TilesComposeFromTheMaterialImagesAndLookupsFallBackToCoarserLevels) {
  GridMaterialCache materials(2, 4, 2);
  materials.Recentre({2, 2, 2});
  materials.SetGridFile(&grid, 0x7fffffff);
  // The material images must be in memory before FillAll, which composes the tiles from them.
  gGridVolumes.Service(true);
  GridTextureCache textures(&materials, 8, 5);
  textures.RecentreAll({2, 2, 2});
  textures.FillAll(0x7fffffff);
  GridTexCoords t;
  // Level 2 tile of cell (0, 0): material 1 at its own level, image detail 2.
  GridTexturePtr tile = textures.GetTexture({0, 0, 2}, 0, false, &t);
  ASSERT_TRUE(tile);
  EXPECT_TRUE(tile->IsReady());
  // The material image is 256 pixels wide and the tile 64, so the tile uses detail 2 (256 >> 2 =
  // 64), which is filled with 19.
  EXPECT_EQ(tile->GetPixels()[0], 16 + 3);
  EXPECT_EQ(tile->GetBitmap()->flags & kBitmapChanged, kBitmapChanged);
  // A level-0 lookup with only coarser tiles ready uses the level-2 tile in quarters.
  GridTexturePtr up = textures.GetTexture({1, 2, 0}, 2, false, &t);
  ASSERT_TRUE(up);
  EXPECT_EQ(up.Get(), tile.Get());
  const f32 left = static_cast<f32>(tile->GetRect().upperLeft.x) / 256.0f;
  const f32 top = static_cast<f32>(tile->GetRect().upperLeft.y) / 256.0f;
  // The level-2 tile spans four level-0 cells a side, so cell (1, 2) starts a quarter across and
  // half way down. The tile covers 64 of its bitmap's 256 pixels, which scales both offsets by
  // 0.25 before the tile's own place is added: 0.0625 for u and 0.125 for v. The cell is then
  // 0.0625 wide, or 16 pixels.
  EXPECT_FLOAT_EQ(t.u0, 0.25f * 0.25f + left);
  EXPECT_FLOAT_EQ(t.v0, 0.5f * 0.25f + top);
  EXPECT_FLOAT_EQ(t.u1 - t.u0, 0.25f * 0.25f);
  EXPECT_FALSE(textures.GetTexture({0, 0, 8}, 0, false, &t)) << "past the last level";
  const i32 free = textures.GetFreeTileCount();
  textures.SetTextureSize(256);
  EXPECT_EQ(textures.GetFreeTileCount(), free) << "the same size rebuilds nothing";
  // A size of 64 equals the tile size, so each tile now fills a whole bitmap and its coordinates
  // run from 0 to 1. The lookup after it gets a tile with no FillAll in between.
  textures.SetTextureSize(64);
  tile = textures.GetTexture({0, 0, 2}, 0, false, &t);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->GetBitmap()->width, 64);
  EXPECT_FLOAT_EQ(t.u0, 0.0f) << "a tile of its own bitmap keeps its coordinates";
  EXPECT_FLOAT_EQ(t.u1, 1.0f);
}

TEST_F(TerrainCachesTest, AnImageOfAnotherSizeMakesNoTile) {
  GridFile other;
  ASSERT_TRUE(other.Open(path.c_str()));
  other.SetRootMaterialList(GridMaterialList::Request("small.rkm"));
  gGridVolumes.Service(true);
  GridMaterialCache materials(2, 4, 2);
  materials.Recentre({2, 2, 2});
  materials.SetGridFile(&other, 0x7fffffff);
  gGridVolumes.Service(true);
  // The material itself resolves, so it is the image that rules out a tile: it is 64 pixels wide
  // at its finest, where the texture in the test above was 256.
  ASSERT_NE(materials.Get({1, 1, 2}), nullptr);
  GridTextureCache textures(&materials, 8, 5);
  textures.RecentreAll({2, 2, 2});
  textures.FillAll(0x7fffffff);
  GridTexCoords t;
  EXPECT_FALSE(textures.GetTexture({1, 1, 2}, 0, false, &t));
}

}  // namespace
