#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d/terrain/GridFile.h"
#include "foundation/VolReader.h"
#include "testsupport/ScratchFolder.h"
#include "tools/datagen/TerrainRegions.h"

namespace datagen {
namespace {

struct RegionVolume {
  Region region;
  const char* volume;
};
constexpr RegionVolume kRegions[] = {{Region::NorthAmerica, "USA.vol"},
                                     {Region::Europe, "Europe.vol"}};

class TerrainDataTest : public ::testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    savedBias = gGridLevelBias;
    gGridLevelBias = 2;
  }
  void TearDown() override {
    gGridLevelBias = savedBias;
    ScratchTest::TearDown();
  }
  // The tile as the terrain gets it: copied out of the region volume into a file.
  std::string Extract(const char* volume, const std::string& name) {
    VolReader reader;
    const std::string path = std::string(KESTRO_BINARY_DIR) + "/data/" + volume;
    EXPECT_TRUE(reader.OpenVolume(path.c_str())) << path;
    VolFileStream* file = reader.OpenFile(name.c_str());
    EXPECT_NE(file, nullptr) << name;
    if (!file) return {};
    std::vector<u8> bytes(file->GetSize());
    EXPECT_TRUE(file->Read(bytes.data(), static_cast<u32>(bytes.size())));
    EXPECT_TRUE(file->Close());
    const std::string out = WorkFile("extracted-" + name);
    WriteHost(out, bytes);
    return out;
  }
  i32 savedBias = 0;
};

TEST_F(TerrainDataTest, RegionTilesFromTheVolumesAreWhatTheGeneratorMakes) {
  for (const auto& rv : kRegions) {
    for (const auto& tile : MakeRegionTiles(rv.region)) {
      SCOPED_TRACE(tile.name);
      const std::string made = WorkFile(tile.name);
      std::string error;
      ASSERT_TRUE(gridwriter::WriteTile(tile.tile, made, &error)) << error;
      const std::string packed = Extract(rv.volume, tile.name);
      EXPECT_EQ(ReadHostBytes(packed), ReadHostBytes(made));
      GridFile grid;
      ASSERT_TRUE(grid.Open(packed.c_str()));
      EXPECT_EQ(grid.GetBounds().lowerRight.x - grid.GetBounds().upperLeft.x, kAreaUnits);
      EXPECT_EQ(grid.GetFileShift() + grid.GetRootBlock()->GetTopLevel(), 18)
          << "top squares a quarter area wide";
      // The blocks stay within what the reader can address.
      for (i32 i = 0; i < grid.GetBlockList().GetCount(); ++i) {
        const GridBlockEntry* entry = grid.GetBlockList().GetEntry(i);
        EXPECT_STREQ(entry->GetName(), kTerrainMaterialsFile);
        EXPECT_STREQ(entry->GetMaterialName(), kTerrainMaterialsFile);
        EXPECT_LE(1 << (entry->sizeX + entry->sizeY - 2), 16384);
      }
    }
  }
}

TEST_F(TerrainDataTest, EveryAirportStandsOnLevelGroundAtItsElevation) {
  for (const auto& rv : kRegions) {
    for (const auto& tile : MakeRegionTiles(rv.region)) {
      const std::string path = Extract(rv.volume, tile.name);
      GridFile grid;
      ASSERT_TRUE(grid.Open(path.c_str()));
      for (const auto& a : AirportFlats(rv.region)) {
        const TilePoint p = TilePointOf(rv.region, a.latitude, a.longitude);
        if (p.column != tile.column || p.row != tile.row) continue;
        SCOPED_TRACE(a.ident);
        const i32 stored = StoredHeightFor(SceneryUnitsOfFeet(a.elevation));
        // Across the disc, on both diagonals of its squares.
        const double r = a.radius / (100.584 / 256.0);
        for (const auto& [dx, dy] :
             {std::pair{0.0, 0.0}, {r, 0.0}, {-r, 0.0}, {0.0, r}, {0.7 * r, -0.7 * r}}) {
          GridSquareRef ref;
          const Point2I at(static_cast<i32>(p.x + dx), static_cast<i32>(p.y + dy));
          ASSERT_TRUE(grid.FindSquare(at, ref, 0));
          const GridHeightQuery* q = grid.GetHeightAt(at);
          EXPECT_FLOAT_EQ(q->height, static_cast<f32>(stored));
          EXPECT_EQ(q->normal.x, 0.0f);
          EXPECT_EQ(q->normal.y, 0.0f);
          EXPECT_EQ(ref.square->material, kTerrainGrass);
          EXPECT_NE(ref.square->corners[0], kGridMissingCorner);
        }
      }
    }
  }
}

TEST_F(TerrainDataTest, TheBayAndTheSeineAreWater) {
  struct Wet {
    Region region;
    const char* volume;
    double lat, lon;
  };
  const Wet points[] = {
      {Region::NorthAmerica, "USA.vol", 37.58, -122.25},  // South Bay, by the San Mateo bridge
      {Region::NorthAmerica, "USA.vol", 38.05, -122.40},  // San Pablo Bay
      {Region::NorthAmerica, "USA.vol", 37.60, -122.70},  // the Pacific
      {Region::Europe, "Europe.vol", 48.8566, 2.3500},    // the Seine at the Ile de la Cite
  };
  for (const auto& w : points) {
    const TilePoint p = TilePointOf(w.region, w.lat, w.lon);
    char name[32];
    std::snprintf(name, sizeof name, "%s_%02dX%02d.KTR", w.region == Region::Europe ? "Eu" : "NA",
                  p.row, p.column);
    SCOPED_TRACE(name);
    GridFile grid;
    ASSERT_TRUE(grid.Open(Extract(w.volume, name).c_str()));
    GridSquareRef ref;
    ASSERT_TRUE(grid.FindSquare({static_cast<i32>(p.x), static_cast<i32>(p.y)}, ref, 0));
    EXPECT_EQ(ref.square->material, kTerrainWater);
  }
}

TEST_F(TerrainDataTest, TheStubIsFlatAtSeaLevelInEveryRegion) {
  for (const auto& rv : kRegions) {
    GridFile grid;
    ASSERT_TRUE(grid.Open(Extract(rv.volume, kStubTileFile).c_str()));
    for (i32 y = 0; y < kAreaUnits; y += kAreaUnits / 7) {
      for (i32 x = 0; x < kAreaUnits; x += kAreaUnits / 7) {
        const GridHeightQuery* q = grid.GetHeightAt({x, y});
        EXPECT_EQ(q->height, 0.0f);
        EXPECT_EQ(q->normal.x, 0.0f);
      }
    }
  }
}

TEST(TerrainHeightsTest, StoredHeightsDivideBackToSceneryUnits) {
  for (i32 units = 0; units < 4000; ++units) {
    const i32 stored = StoredHeightFor(units);
    ASSERT_EQ(SceneryHeightOfStored(stored), units);
    ASSERT_EQ(static_cast<i32>(stored / 1.2890625 / 1.2890625), units);
  }
  EXPECT_EQ(SceneryUnitsOfFeet(400.0), 310);
}

}  // namespace
}  // namespace datagen
