/*
 * Checks the terrain tiles packed in the region volumes, first byte for byte against fresh output
 * of the generator, then by asking the grid reader for heights, normals and materials. Tiles pass
 * from volume to scratch file to GridFile, which opens them by path. The fixture holds the global
 * level bias at 2 during its tests. The height conversions are tested by themselves at the end,
 * without volumes or fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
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
// Three tests loop over this table, so a region added here is covered by them; the water test
// lists its own points and volumes.
constexpr RegionVolume kRegions[] = {{Region::NorthAmerica, "USA.vol"},
                                     {Region::Europe, "Europe.vol"}};

class TerrainDataTest : public ::testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The bias is global to the test process. Without the restore in TearDown, tests that run
    // later would inherit the 2.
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
    // The ASSERT macros return no value, so they cannot be used in a function returning a string.
    // A missing tile gives an empty path instead.
    EXPECT_TRUE(reader.OpenVolume(path.c_str())) << path;
    VolFileStream* file = reader.OpenFile(name.c_str());
    EXPECT_NE(file, nullptr) << name;
    if (!file) return {};
    std::vector<u8> bytes(file->GetSize());
    EXPECT_TRUE(file->Read(bytes.data(), static_cast<u32>(bytes.size())));
    EXPECT_TRUE(file->Close());
    // The prefix keeps this copy apart from the file the first test writes under the tile's own
    // name; otherwise that test would compare a file with itself.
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
      // 1 << 18 is 262,144 units, and four of those make an area of 1,048,576.
      EXPECT_EQ(grid.GetFileShift() + grid.GetRootBlock()->GetTopLevel(), 18)
          << "top squares a quarter area wide";
      // The blocks stay within what the reader can address.
      for (i32 i = 0; i < grid.GetBlockList().GetCount(); ++i) {
        const GridBlockEntry* entry = grid.GetBlockList().GetEntry(i);
        EXPECT_STREQ(entry->GetName(), kTerrainMaterialsFile);
        EXPECT_STREQ(entry->GetMaterialName(), kTerrainMaterialsFile);
        // 16384 is 1 << 14, so the two sizes may add up to 16 at most, for example 8 and 8.
        EXPECT_LE(1 << (entry->sizeX + entry->sizeY - 2), 16384);
      }
    }
  }
}

TEST_F(TerrainDataTest, EveryAirportStandsOnLevelGroundAtItsElevation) {
  for (const auto& rv : kRegions) {
    // All tiles of the region are opened first, because an airport's disc may reach into a
    // neighbouring tile.
    std::map<std::pair<i32, i32>, std::unique_ptr<GridFile>> grids;
    for (const auto& tile : MakeRegionTiles(rv.region)) {
      auto grid = std::make_unique<GridFile>();
      ASSERT_TRUE(grid->Open(Extract(rv.volume, tile.name).c_str())) << tile.name;
      grids[{tile.column, tile.row}] = std::move(grid);
    }
    // Every airport of the world description, its disc wherever the tiles meet.
    const std::vector<AirportFlat> flats = AirportFlats(rv.region);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(flats.empty());
    for (const auto& a : flats) {
      SCOPED_TRACE(a.ident);
      const TilePoint p = TilePointOf(rv.region, a.latitude, a.longitude);
      const i32 stored = StoredHeightFor(SceneryUnitsOfFeet(a.elevation));
      // Across the disc, on both diagonals of its squares.
      const double r = a.radius / (100.584 / 256.0);
      // The last point lies 0.99 r from the centre, just inside the disc.
      for (const auto& [dx, dy] :
           {std::pair{0.0, 0.0}, {r, 0.0}, {-r, 0.0}, {0.0, r}, {0.0, -r}, {0.7 * r, -0.7 * r}}) {
        // The offset is added to the absolute position, which is then split again. With x = 100
        // and dx = -2545 the point falls in the column before, at 1,046,131.
        const double ux = p.column * static_cast<double>(kAreaUnits) + p.x + dx;
        const double uy = p.row * static_cast<double>(kAreaUnits) + p.y + dy;
        const i32 column = static_cast<i32>(std::floor(ux / kAreaUnits));
        const i32 row = static_cast<i32>(std::floor(uy / kAreaUnits));
        auto found = grids.find({column, row});
        ASSERT_NE(found, grids.end()) << "no tile " << column << "," << row;
        GridFile& grid = *found->second;
        GridSquareRef ref;
        const Point2I at(static_cast<i32>(ux - column * static_cast<double>(kAreaUnits)),
                         static_cast<i32>(uy - row * static_cast<double>(kAreaUnits)));
        ASSERT_TRUE(grid.FindSquare(at, ref, 0)) << dx << "," << dy;
        const GridHeightQuery* q = grid.GetHeightAt(at);
        EXPECT_FLOAT_EQ(q->height, static_cast<f32>(stored)) << dx << "," << dy;
        // A matching height could also lie on a slope; zero x and y in the normal show that the
        // ground is level.
        EXPECT_EQ(q->normal.x, 0.0f);
        EXPECT_EQ(q->normal.y, 0.0f);
        EXPECT_EQ(ref.square->material, kTerrainGrass);
        EXPECT_NE(ref.square->corners[0], kGridMissingCorner);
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
    // The row comes before the column: row 5, column 9 of North America is NA_05X09.KTR.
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
    // The step is cut to 149,796, so each axis gets eight samples, the last at 1,048,572, still
    // inside the tile.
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
  // The way back truncates, so a stored height must not fall below units x 1.6617: 1 unit has to
  // be stored as at least 2, since 1 would come back as 0.
  for (i32 units = 0; units < 4000; ++units) {
    const i32 stored = StoredHeightFor(units);
    ASSERT_EQ(SceneryHeightOfStored(stored), units);
    // The division is written out here so that the check doesn't depend on SceneryHeightOfStored
    // alone.
    ASSERT_EQ(static_cast<i32>(stored / 1.2890625 / 1.2890625), units);
  }
  EXPECT_EQ(SceneryUnitsOfFeet(400.0), 310);
}

}  // namespace
}  // namespace datagen
