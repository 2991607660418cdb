// The terrain object over the generated North America region: the area window, its shifts
// and reloads, the stub, the re-based height and the detail distances.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/resources/ResourceSet.h"
#include "engine3d/RKCamera.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/glide/GlideApi.h"
#include "platform/display/GlideDevice.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"
#include "world/terrain/AreaGrids.h"
#include "world/terrain/Terrain.h"

namespace {

constexpr double kArea = 1048576.0;

class TerrainAreasTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    // The generated sets in the scratch program folder; the copied tiles go to its user folder.
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    for (const char* name : {"Common.Vol", "USA.vol"})
      std::filesystem::copy_file(std::string(KESTRO_DATA_DIR) + "/" + name, program_ + "/" + name);
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
    ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
    SetRegionPrefix();
    gFlightModelState = FlightModelState();
    gTerrainOffset = 0;
    gOutOfSceneryDeadline = 0;
    terrain = std::make_unique<Terrain>();
  }
  void TearDown() override {
    terrain.reset();
    gCommonResources.Unmount();
    gRegionResources.Unmount();
    ScratchTest::TearDown();
  }
  static void SetRegionPrefix() { std::snprintf(gRegionPrefix, sizeof gRegionPrefix, "NA"); }
  // Places the aircraft at a fraction of an area cell (absolute cells).
  static void PlaceAt(double cellX, double cellY, int32_t height = 0) {
    gFlightModelState.FMPosX = static_cast<int32_t>((cellX - 9.0) * kArea * 100.584);
    gFlightModelState.FMPosZ = static_cast<int32_t>((cellY - 5.0) * kArea * 100.584);
    gFlightModelState.FMPosY = height;
  }
  static int64_t Altitude() { return int64_t{gFlightModelState.FMPosY} + gTerrainOffset; }
  int LoadedSlots() const {
    int n = 0;
    for (int i = 0; i < 9; ++i) n += terrain->GetSlot(i) != nullptr;
    return n;
  }
  std::unique_ptr<Terrain> terrain;
};

TEST_F(TerrainAreasTest, NeighboursLoadNearTheEdgesAndTheWindowShiftsByOneCell) {
  PlaceAt(1.5, 5.5, 2000 * 256);
  terrain->CheckAreaChange(false);
  ASSERT_NE(terrain->GetCurrentArea(), nullptr);
  EXPECT_EQ(terrain->GetCurrentCell().x, 1);
  EXPECT_EQ(terrain->GetCurrentCell().y, 5);
  EXPECT_EQ(terrain->GetEdgeFlags(), 0u);
  EXPECT_EQ(LoadedSlots(), 1);
  EXPECT_FALSE(terrain->GetCurrentArea()->IsStub());
  // Re-based on the ground under the aircraft, at the same altitude.
  EXPECT_EQ(Altitude(), 2000 * 256);
  const GridHeightQuery* ground = terrain->GetTerrainInfoAt(static_cast<int32_t>(1.5 * kArea),
                                                            static_cast<int32_t>(5.5 * kArea));
  EXPECT_EQ(gTerrainOffset, static_cast<int32_t>(std::trunc(ground->height * 100.584)));
  EXPECT_TRUE(terrain->HasTerrainAreaAt(static_cast<int32_t>(1.5 * kArea),
                                        static_cast<int32_t>(5.5 * kArea)));
  // The next cell east is not loaded yet; three cells off lies outside the window.
  EXPECT_FALSE(terrain->HasTerrainAreaAt(static_cast<int32_t>(2.5 * kArea),
                                         static_cast<int32_t>(5.5 * kArea)));
  EXPECT_FALSE(terrain->HasTerrainAreaAt(static_cast<int32_t>(4.5 * kArea),
                                         static_cast<int32_t>(5.5 * kArea)));

  // Within a third of the +x edge: the +x neighbour loads, the cell stays.
  PlaceAt(1.8, 5.5, gFlightModelState.FMPosY);
  const int64_t altitude = Altitude();
  terrain->CheckAreaChange(false);
  EXPECT_EQ(terrain->GetEdgeFlags(), 2u);
  EXPECT_EQ(terrain->GetCurrentCell().x, 1);
  SceneryArea* east = terrain->GetSlot(7);
  ASSERT_NE(east, nullptr);
  EXPECT_EQ(east->GetCell().x, 2);
  EXPECT_FALSE(east->IsStub());
  EXPECT_EQ(terrain->GetAreaAtLocal(600000, 0), east);
  EXPECT_EQ(terrain->GetAreaAtLocal(-524288, 0), terrain->GetCurrentArea());
  EXPECT_EQ(terrain->GetAreaAtLocal(-524289, 0), nullptr);

  // Across the edge: the window shifts, the neighbour becomes the centre without a reload.
  SceneryArea* west = terrain->GetCurrentArea();
  const int loads = terrain->GetLoadCount();
  PlaceAt(2.2, 5.5, gFlightModelState.FMPosY);
  terrain->CheckAreaChange(false);
  EXPECT_EQ(terrain->GetCurrentCell().x, 2);
  EXPECT_EQ(terrain->GetCurrentArea(), east);
  EXPECT_EQ(terrain->GetSlot(1), west);
  EXPECT_EQ(terrain->GetLoadCount(), loads);
  EXPECT_LE(std::llabs(Altitude() - altitude), 101);
}

TEST_F(TerrainAreasTest, LongMovesReloadAndMissingTilesAreTheStub) {
  PlaceAt(1.5, 5.5);
  terrain->CheckAreaChange(false);
  EXPECT_NE(gOutOfSceneryDeadline, 0u);
  PlaceAt(6.5, 5.5, 1000);
  terrain->CheckAreaChange(false);
  EXPECT_EQ(terrain->GetCurrentCell().x, 6);
  EXPECT_EQ(LoadedSlots(), 1);
  ASSERT_NE(terrain->GetCurrentArea(), nullptr);
  EXPECT_TRUE(terrain->GetCurrentArea()->IsStub());
  // The stub is flat at sea level; the reload started the ground plane again from 0.
  EXPECT_EQ(gTerrainOffset, 0);
  EXPECT_EQ(gFlightModelState.FMPosY, 1000);
  // Over a stub the notice's deadline is disarmed.
  EXPECT_EQ(gOutOfSceneryDeadline, 0u);
}

TEST(SceneryAreaTest, TheStubFlagAndTheCellAsTheTerrainUsesThem) {
  SceneryArea area(Point2I(7, 3));
  EXPECT_FALSE(area.IsStub());
  EXPECT_EQ(area.SetStub(1), &area);
  EXPECT_TRUE(area.IsStub());
  EXPECT_EQ(area.SetStub(0), &area);
  EXPECT_FALSE(area.IsStub());
  Point2I cell = area.GetCell();
  EXPECT_EQ(cell, Point2I(7, 3));
  cell.Set(1, 1);
  EXPECT_EQ(area.GetCell(), Point2I(7, 3));
}

TEST_F(TerrainAreasTest, LowTerrainGivesEveryAreaACopyOfItsOwnOfTheStub) {
  gLowTerrain = 1;
  PlaceAt(1.9, 5.9);
  terrain->CheckAreaChange(false);
  gLowTerrain = 0;
  EXPECT_EQ(terrain->GetEdgeFlags(), 10u);
  ASSERT_EQ(LoadedSlots(), 4);
  std::vector<std::string> copies;
  for (int i = 0; i < 9; ++i) {
    if (SceneryArea* area = terrain->GetSlot(i)) {
      EXPECT_FALSE(area->IsStub());
      EXPECT_TRUE(area->IsAreaLoaded());
      copies.push_back(area->GetCachePath());
    }
  }
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(std::unique(copies.begin(), copies.end()), copies.end());
  // The notice is for leaving real scenery; the low-terrain world never leaves it.
  EXPECT_NE(gOutOfSceneryDeadline, 0u);
  terrain->UnloadAll();
  for (const std::string& copy : copies)
    EXPECT_EQ(plat::GetFileAttributes(copy.c_str()), plat::kInvalidFileAttributes) << copy;
}

TEST_F(TerrainAreasTest, DetailAndHazeFollowTheRangeHeightAndCloud) {
  PlaceAt(1.5, 5.5, static_cast<int32_t>(15000 * 100.584));
  terrain->SetTerrainRange(50);
  EXPECT_FLOAT_EQ(terrain->GetBaseDetailDistance(), 70000.0f);
  terrain->CheckAreaChange(false);
  const f32 window[4] = {-0.5f, 0.375f, 0.5f, -0.375f};
  RKPerspectiveCamera camera(RectI(0, 0, 639, 479), window, 2.5f, 1.0f, 0);
  const Point3F eye = terrain->GetAircraftLocal();
  terrain->UpdateFrame(eye, Point3F(0.0f, 0.0f, 0.0f), &camera);
  // Height 15000 above the ground plane: one and a half times the base distance.
  EXPECT_EQ(terrain->GetViewDistance(), 105000);
  EXPECT_EQ(terrain->GetHazeFar(), 105000);
  EXPECT_EQ(terrain->GetHazeNear(), 12000);
  EXPECT_EQ(terrain->GetLevelDistances()[2], 45000);
  terrain->SetImcVisibility(2.0);
  terrain->UpdateFrame(eye, Point3F(0.0f, 0.0f, 0.0f), &camera);
  EXPECT_EQ(terrain->GetHazeFar(), static_cast<int32_t>(2.0 * 6076.0 / 1.2890625 * 1.2));
  terrain->Render();
}

std::vector<int> gFogModes;
GlideApi gGlideForward;
void RecordFogMode(int mode) {
  gFogModes.push_back(mode);
  gGlideForward.grFogMode(mode);
}

// On the Glide board the ground is hazed by the board's fog: its table spans 270000 units,
// starts near the haze's near distance and is nearly whole at its far one, and fog is on only
// while the ground (and what is drawn with it) draws.
TEST_F(TerrainAreasTest, OnGlideTheGroundDrawsUnderTheBoardsFogTable) {
  ASSERT_TRUE(LoadGlideApi());
  plat::glide::ResetBoard();
  plat::glide::Board().boards = 1;
  GFXPalette palette;
  {
    std::unique_ptr<FXSurface> glide(static_cast<FXSurface*>(CreateFXSurface(640, 480)));
    ASSERT_NE(glide, nullptr);
    glide->SetWholePalette(&palette, 1);
    PolygonTarget target;
    InitPolygonTarget(&target, glide.get());
    BeginPolygonTarget(&target);
    PlaceAt(1.5, 5.5);
    terrain->CheckAreaChange(false);
    const f32 window[4] = {-0.5f, 0.375f, 0.5f, -0.375f};
    RKPerspectiveCamera camera(RectI(0, 0, 639, 479), window, 2.5f, 1.0f, 0);
    terrain->UpdateFrame(terrain->GetAircraftLocal(), Point3F(0.0f, 0.0f, 0.0f), &camera);
    EXPECT_FLOAT_EQ(gGlideWScale, 270000.0f / 55000.0f);
    // Entry i stands for the board's w of 2^(i/4): depth / scale.
    const auto entryAt = [](double depth) {
      return static_cast<int>(4.0 * std::log2(depth / gGlideWScale));
    };
    const u8* table = glide->GetFogTable();
    EXPECT_LT(table[entryAt(terrain->GetHazeNear())], 10);
    EXPECT_GT(table[entryAt(terrain->GetHazeFar())], 240);
    gFogModes.clear();
    gGlideForward = gGlideApi;
    gGlideApi.grFogMode = &RecordFogMode;
    terrain->Render();
    gGlideApi = gGlideForward;
    EXPECT_EQ(gFogModes, (std::vector<int>{2, 0})) << "the table's fog, then none";
    EXPECT_FALSE(glide->IsFogEnabled());
    EndPolygonTarget(&target);
  }
  gGlideWScale = 1.0f;
  ShutdownGlide();
  gGlideApi.grGlideShutdown();
  plat::glide::ResetBoard();
}

TEST_F(TerrainAreasTest, TheAreaGridsOfTheCurrentAreaGiveTheVariation) {
  PlaceAt(1.5, 5.5);
  terrain->CheckAreaChange(false);
  // The Bay Area's variation is about 13 degrees east; the grid's convergence is added.
  const int magnetic = AreaGrids::MagneticAt(0.0f, 0.0f);
  EXPECT_NEAR(magnetic / 182.04, 12.9, 0.1);
  EXPECT_NE(AreaGrids::NorAt(0.0f, 0.0f), 0);
  // A missing grid zeroes the table.
  EXPECT_FALSE(AreaGrids::LoadMagnetic(40, 40));
  EXPECT_EQ(AreaGrids::MagneticAt(0.0f, 0.0f), 0);
}

}  // namespace
