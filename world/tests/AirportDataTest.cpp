// The generated airport tables of both regions read through the program's own readers, and
// the artifacts the terrain's area loads make from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/resources/ResourceSet.h"
#include "graphics/GFXBitmap.h"
#include "graphics/glide/FXSurface.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"
#include "world/airports/RunwayShape.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/terrain/AreaGrids.h"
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

// The painted texels of a square of an 8-bit image.
int PaintedIn(const GFXBitmap& b, int x0, int y0, int side) {
  int painted = 0;
  for (int y = y0; y < y0 + side; ++y)
    for (int x = x0; x < x0 + side; ++x) painted += b.GetAddress(x, y)[0] != 0;
  return painted;
}

TEST_F(AirportDataTest, TheRunwayAtlasesPaintTheDesignatorsAndMarksWhereTheRunwayMapsThem) {
  std::unique_ptr<GFXBitmap, void (*)(GFXBitmap*)> glyphs(
      gCommonResources.LoadBitmap("rwglyph.bmp", 0),
      [](GFXBitmap* b) { GFXBitmap::Delete(b, true); });
  ASSERT_NE(glyphs, nullptr);
  ASSERT_EQ(glyphs->GetWidth(), 256);
  // Every glyph a designator uses (digits, L, C, R) is a figure, not a block: paint and
  // ground in its cell, and no two alike; the unused cells are empty.
  const int used[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15};
  std::vector<std::vector<uint8_t>> seen;
  for (int g : used) {
    const int x0 = (g & 3) * 64, y0 = (g / 4) * 64;
    const int painted = PaintedIn(*glyphs, x0, y0, 64);
    EXPECT_GT(painted, 400) << g;
    EXPECT_LT(painted, 64 * 64 / 2) << g;
    std::vector<uint8_t> cell;
    for (int y = y0; y < y0 + 64; ++y)
      cell.insert(cell.end(), glyphs->GetAddress(x0, y), glyphs->GetAddress(x0, y) + 64);
    for (const auto& other : seen) EXPECT_NE(cell, other) << g;
    seen.push_back(cell);
  }
  for (int g : {12, 13, 14}) EXPECT_EQ(PaintedIn(*glyphs, (g & 3) * 64, (g / 4) * 64, 64), 0);

  std::unique_ptr<GFXBitmap, void (*)(GFXBitmap*)> marks(
      gCommonResources.LoadBitmap("rwmark.bmp", 0),
      [](GFXBitmap* b) { GFXBitmap::Delete(b, true); });
  ASSERT_NE(marks, nullptr);
  auto at = [&](int s, int t) { return marks->GetAddress(s, t)[0] != 0; };
  // Threshold stripes with gaps; the solid bar; three touchdown bars in rows 128-250; the
  // centreline dash and gap; the arrow's point toward row 70 and its wide base.
  EXPECT_TRUE(at(10, 5) && !at(22, 5) && at(30, 200));
  EXPECT_TRUE(at(100, 0) && at(152, 255));
  EXPECT_TRUE(at(160, 130) && !at(168, 130) && at(175, 200) && at(190, 249) && !at(160, 100));
  EXPECT_TRUE(at(204, 10) && !at(204, 200));
  EXPECT_TRUE(at(232, 71) && !at(215, 71) && at(215, 132) && !at(215, 10) && at(232, 10));

  // The airport module takes the light bitmaps: the colours' left-out index 0 stays out, and
  // the last is the Glide surface's point glow until the module shuts down.
  Airport::Init();
  for (int colour = 0; colour < 4; ++colour) {
    const GFXBitmap* b = Airport::GetLightBitmap(colour);
    ASSERT_NE(b, nullptr) << colour;
    EXPECT_NE(b->flags & kBitmapTransparent, 0u);
    EXPECT_EQ(b->GetAddress(0, 0)[0], 0) << "the corner is outside the spot";
    EXPECT_NE(b->GetAddress(8, 8)[0], 0);
  }
  EXPECT_NE(Airport::GetLightBitmap(0)->GetAddress(8, 8)[0],
            Airport::GetLightBitmap(2)->GetAddress(8, 8)[0]);
  EXPECT_EQ(gGlidePointTexture, Airport::GetLightBitmap(4));
  EXPECT_NE(gGlidePointTexture, nullptr);
  Airport::Shutdown();
  EXPECT_EQ(gGlidePointTexture, nullptr);
  EXPECT_EQ(Airport::GetLightBitmap(0), nullptr);
}

TEST_F(AirportDataTest, GridNorthComesFromTheAreaThatHoldsTheAirport) {
  ASSERT_TRUE(gRegionResources.Mount("Europe.vol", "Europe"));
  constexpr double kArea = 1048576.0, kUnits = 100.584;
  // The aircraft in area column 9, row 7.
  gFlightModelState.FMPosX = static_cast<int32_t>(0.5 * kArea * kUnits);
  gFlightModelState.FMPosZ = static_cast<int32_t>(2.5 * kArea * kUnits);
  ASSERT_TRUE(AreaGrids::LoadNor(9, 7));
  int16_t n = 0;
  EXPECT_FALSE(Airport::GetNorthCorrection(static_cast<int32_t>(9.3 * kArea),
                                           static_cast<int32_t>(7.6 * kArea), &n));
  // In column 8 the value is that area's own file's (row first in the name), at the cell of
  // the position inside it.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadRegionFile("07X08.nor", &bytes));
  const int32_t x = 8 * 1048576 + 5 * 8192 + 100, y = 7 * 1048576 + 100 * 8192 + 7;
  ASSERT_TRUE(Airport::GetNorthCorrection(x, y, &n));
  const size_t cell = 2 * (100 * 128 + 5);
  EXPECT_EQ(n, static_cast<int16_t>(bytes[cell] | (bytes[cell + 1] << 8)));
  // An area without a file: the aircraft area's loaded grid stands in.
  RwysAirportRecord away{};
  away.x = 3 * 1048576 + 0x80000 + 20000;
  away.y = 3 * 1048576 + 0x80000 - 30000;
  EXPECT_FALSE(Airport::GetNorthCorrection(away.x, away.y, &n));
  EXPECT_FLOAT_EQ(Airport::GridNorthAt(away),
                  AreaGrids::NorAt(20000.0f, -30000.0f) * 3.14159265f / 32768.0f);
  EXPECT_NE(AreaGrids::NorAt(20000.0f, -30000.0f), 0) << "a grid of the Paris region turns";
}

}  // namespace
