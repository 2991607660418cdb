// The generated airport tables of both regions read through the program's own readers, and
// the artifacts the terrain's area loads make from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/resources/ResourceSet.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/terrain/Terrain.h"

namespace {

class AirportDataTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    for (const char* name : {"Common.Vol", "USA.vol", "Europe.vol"})
      std::filesystem::copy_file(std::string(KESTRO_DATA_DIR) + "/" + name, program_ + "/" + name);
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
  }
  void TearDown() override {
    SetTerrain(nullptr);
    SetArtifactManager(nullptr);
    gCommonResources.Unmount();
    gRegionResources.Unmount();
    ScratchTest::TearDown();
  }
  static const RwysAirportRecord* Find(const ArtifactManager& m, const char* ident) {
    for (const RwysAirportRecord& a : m.GetAirportTable())
      if (std::memcmp(a.ident, ident, 4) == 0) return &a;
    return nullptr;
  }
};

TEST_F(AirportDataTest, BothRegionsGiveAirportsRunwaysBuildingsAndTaxiways) {
  const struct {
    const char* volume;
    const char* folder;
    const char* airport;
    int runways;
  } cases[] = {{"USA.vol", "USA", "KSFO", 4}, {"Europe.vol", "Europe", "LFPG", 4}};
  for (const auto& c : cases) {
    ASSERT_TRUE(gRegionResources.Mount(c.volume, c.folder));
    ArtifactManager m;
    EXPECT_GT(m.GetAirportTable().size(), 3u) << c.folder;
    EXPECT_EQ(m.GetOffsets().size(), m.GetAirportTable().size()) << c.folder;
    const RwysAirportRecord* a = Find(m, c.airport);
    ASSERT_NE(a, nullptr) << c.airport;
    EXPECT_EQ(a->GetRunwayCount(), c.runways) << c.airport;
    EXPECT_TRUE(a->IsTrueNorthFeet());
    EXPECT_NE(a->areaId, kNoAreaId);
    bool tower = false;
    for (const BuildingRecord& b : m.GetBuildingTable()) {
      tower = tower || b.buildingClass == kTowerClass;
      EXPECT_NE(b.name[0], 'g');
      EXPECT_NE(b.name[0], 'd');
    }
    EXPECT_TRUE(tower);
    char name[16];
    ASSERT_TRUE(TaxiwayFileName(a->ident, name));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadRegionFile(name, &bytes)) << name;
    TaxiwayMesh mesh;
    ASSERT_TRUE(ParseTaxiways(bytes.data(), bytes.size(), 10, &mesh)) << name;
    EXPECT_GT(mesh.lightCount, 0);
    EXPECT_EQ(mesh.firstLight + mesh.lightCount, mesh.GetVertexCount());
    gRegionResources.Unmount();
  }
}

TEST_F(AirportDataTest, TheAreaLoadMakesTheAirportsAndTheTowerViewFindsOne) {
  ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
  std::snprintf(gRegionPrefix, sizeof gRegionPrefix, "NA");
  SetArtifactManager(std::make_unique<ArtifactManager>());
  const RwysAirportRecord* sfo = Find(*GetArtifactManager(), "KSFO");
  ASSERT_NE(sfo, nullptr);
  gFlightModelState = FlightModelState();
  gFlightModelState.FMPosX = static_cast<int32_t>((sfo->x - 9.0 * kAreaSize) * 100.584);
  gFlightModelState.FMPosZ = static_cast<int32_t>((sfo->y - 5.0 * kAreaSize) * 100.584);
  SetTerrain(std::make_unique<Terrain>());
  GetTerrain()->CheckAreaChange(true);
  const ArtifactManager& m = *GetArtifactManager();
  bool found = false;
  for (const auto& airport : m.GetAirports()) found = found || airport->GetRecord() == sfo;
  EXPECT_TRUE(found);
  EXPECT_FALSE(m.GetTowers().empty());
  const Artifact* tower = m.FindNearestTower(Point3D(sfo->x, sfo->y, 0.0));
  ASSERT_NE(tower, nullptr);
  // Unloading every area leaves no artifact of them.
  GetTerrain()->UnloadAll();
  EXPECT_TRUE(m.GetAirports().empty());
  EXPECT_TRUE(m.GetTowers().empty());
}

}  // namespace
