// The chart's files in the generated region set, with loose files beside it standing in for
// damaged or missing ones: the tile arithmetic of the variation grids, the grids themselves,
// and the outline files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/resources/ResourceSet.h"
#include "navigation/MapProjection.h"
#include "navigation/chart/ChartOutlines.h"
#include "navigation/chart/MagneticVariation.h"
#include "navigation/chart/MapView.h"
#include "navigation/chart/tests/ChartRecorder.h"
#include "navigation/tests/FakeNavEnvironment.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"

namespace {

TEST(WorldToTileCell, TilesAndCellsOfPositions) {
  constexpr double kFoot = 100.584;
  struct Case {
    double feetX, feetZ;
    bool found;
    uint16_t tileX, tileZ;
    uint32_t cellX, cellZ;
  } const cases[] = {
      {0, 0, true, 9, 5, 0, 0},
      {-1, 0, true, 8, 5, 1048575, 0},  // one foot west of tile 9
      {8192 * 3 + 5, 8192 * 2, true, 9, 5, 24581, 16384},
      {-9437184, -5242880, true, 0, 0, 0, 0},  // tile 0's corner
      {-9437185, 0, false, 0, 0, 0, 0},        // just west of tile 0: no tile
      {0, -5242881, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t tx = 0, tz = 0;
    uint32_t cx = 0, cz = 0;
    const int32_t x = static_cast<int32_t>(c.feetX * kFoot + (c.feetX < 0 ? -1 : 1));
    const int32_t z = static_cast<int32_t>(c.feetZ * kFoot + (c.feetZ < 0 ? -1 : 1));
    ASSERT_EQ(WorldToTileCell(x, z, tx, tz, cx, cz), c.found) << c.feetX << " " << c.feetZ;
    if (!c.found) continue;
    EXPECT_EQ(tx, c.tileX);
    EXPECT_EQ(tz, c.tileZ);
    EXPECT_EQ(cx, c.cellX);
    EXPECT_EQ(cz, c.cellZ);
  }
  std::vector<int16_t> grid(128 * 128);
  grid[2 * 128 + 3] = 77;
  grid[128 * 128 - 1] = -5;
  EXPECT_EQ(TileValue(24581, 16384, grid), 77);
  EXPECT_EQ(TileValue(1048575, 1048575, grid), -5);
  EXPECT_EQ(TileValue(0, 0, {}), 0);
}

TEST(ParseOutline, CountsAreCheckedAgainstTheImage) {
  const ChartOutline points = {{37.5f, 122.0f}, {-1.0f, 0.0f}, {38.0f, 121.5f}};
  const std::vector<uint8_t> whole = OutlineImage(points);
  ChartOutline out;
  ASSERT_TRUE(ParseOutline(whole.data(), whole.size(), &out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(IsSeparator(out[1]));
  EXPECT_EQ(out[2].longitude, 121.5f);
  std::vector<uint8_t> longer = whole;
  longer.push_back(0);
  EXPECT_TRUE(ParseOutline(longer.data(), longer.size(), &out));  // trailing bytes are spare
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  } const bad[] = {
      {"truncated", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
      {"no count", std::vector<uint8_t>(whole.begin(), whole.begin() + 3)},
      {"count beyond the file",
       [&] {
         std::vector<uint8_t> v = whole;
         v[0] = 0xFF;
         v[1] = 0xFF;
         return v;
       }()},
      {"negative count",
       [&] {
         std::vector<uint8_t> v = whole;
         v[3] = 0x80;
         return v;
       }()},
  };
  for (const Case& c : bad) {
    out = points;
    EXPECT_FALSE(ParseOutline(c.image.data(), c.image.size(), &out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

// The generated region set mounted from a scratch program folder, loose files winning.
class ChartFiles : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/USA.vol",
                               program_ + "/USA.vol");
    Remount();
    ResetMapProjection();
  }
  void TearDown() override {
    gRegionResources.Unmount();
    ScratchTest::TearDown();
  }
  void Remount() {
    gRegionResources.Unmount();
    ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
  }
  void Loose(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteHost(program_ + "/USA/" + name, bytes);
    Remount();
  }
};

TEST_F(ChartFiles, TheGeneratedGridsGiveTheRegionsVariation) {
  int16_t variation = 0, convergence = 0;
  int32_t x = 0, z = 0;
  LatLongToWorld(&x, &z, 37.72, 122.22);  // Oakland
  GetMagneticVariation(x, z, variation, convergence);
  // About 13 degrees east over the bay, and the grid's own turn from true north.
  EXPECT_NEAR(variation / 182.04, 12.9, 0.1);
  EXPECT_NE(convergence, 0);
  EXPECT_EQ(LoadMagTile(1, 5).size(), 128u * 128u);
  EXPECT_TRUE(LoadMagTile(77, 77).empty());
  // The world origin's tile lies outside the scenery: no grids, no variation.
  GetMagneticVariation(0, 0, variation, convergence);
  EXPECT_EQ(variation, 0);
  EXPECT_EQ(convergence, 0);
}

TEST_F(ChartFiles, AMissingConvergenceGridReadsZeroBesideTheVariation) {
  std::vector<uint8_t> mag(chartgrid::kGridBytes, 0);
  mag[0] = 0x34;
  mag[1] = 0x12;
  Loose("03X02.mag", mag);
  int16_t variation = 0, convergence = 0;
  // Tile 2, 3: seven tiles west and two south of the origin's tile, at its first cell.
  const int32_t x = static_cast<int32_t>(-7.0 * 1048576 * 100.584) + 1;
  const int32_t z = static_cast<int32_t>(-2.0 * 1048576 * 100.584) + 1;
  GetMagneticVariation(x, z, variation, convergence);
  EXPECT_EQ(variation, 0x1234);
  EXPECT_EQ(convergence, 0);
  // A short grid is no grid.
  Loose("03X02.mag", std::vector<uint8_t>(100, 1));
  GetMagneticVariation(x, z, variation, convergence);
  EXPECT_EQ(variation, 0);
}

TEST_F(ChartFiles, GeneratedOutlinesLoadAndDamagedOnesStayEmpty) {
  for (const char* name :
       {outline::kStates, outline::kCoarseCoast, outline::kDetailedCoast, outline::kWater}) {
    const ChartOutline points = LoadOutline(name);
    ASSERT_GT(points.size(), 10u) << name;
    EXPECT_TRUE(IsSeparator(points.back())) << name;
  }
  const std::vector<uint8_t> good = OutlineImage({{37.0f, 122.0f}, {37.5f, 122.5f}});
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    size_t points;
  } const cases[] = {
      {"valid", good, 2},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 4), 0},
      {"count larger than the file",
       [&] {
         std::vector<uint8_t> v = good;
         v[1] = 0x10;
         return v;
       }(),
       0},
  };
  for (const Case& c : cases) {
    Loose(outline::kCoarseCoast, c.image);
    EXPECT_EQ(LoadOutline(outline::kCoarseCoast).size(), c.points) << c.what;
  }
  EXPECT_TRUE(LoadOutline("nowhere.bin").empty());
  // An empty coarse coast leaves the borders drawn.
  FakeNavEnvironment env;
  RecordingCanvas canvas;
  RecordingHost host;
  MapView view;
  view.UseCanvas(&canvas);
  view.UseHost(&host);
  Loose(outline::kCoarseCoast, {});
  view.Init();
  int borders = 0, coasts = 0;
  for (const CanvasCall& c : canvas.Of("line")) {
    borders += c.pen == chart::kStateColour;
    coasts += c.pen == chart::kCoastColour;
  }
  EXPECT_GT(borders, 5);
  EXPECT_EQ(coasts, 0);
  view.Destroy();
}

}  // namespace

namespace {

TEST_F(ChartFiles, TheStartUpAirportDrawsItsRunwaysFromTheDirectory) {
  // The drawing reads the runways by the airport records' offsets into the directory.
  FakeNavEnvironment env;
  gNavAidDatabase.SetRegion(0);
  gNavAidDatabase.LoadAll();
  RecordingCanvas canvas;
  RecordingHost host;
  MapView view;
  view.UseCanvas(&canvas);
  view.UseHost(&host);
  view.SetLayer(chart::kAirports, 1);
  view.SetLevel(6);
  view.Init();
  view.SetEdges(37.72 + 0.1167 / 2, 37.72 - 0.1167 / 2, 122.22 + 0.1, 122.22 - 0.1);
  view.Draw();
  bool oakland = false;
  for (const RectMark& m : view.GetAirportMarks()) oakland |= std::strcmp(m.ident, "KOAK") == 0;
  std::vector<int> widths;
  for (const CanvasCall& c : canvas.Of("line"))
    if (c.pen == chart::kAirportColour) widths.push_back(c.width);
  EXPECT_GE(widths.size(), 4u);          // Oakland's four runways and its neighbours'
  for (int w : widths) EXPECT_EQ(w, 2);  // below level 7 every runway is two pixels wide
  EXPECT_TRUE(oakland);
  // Oakland's ATIS on 128.50 under its symbol at level 4 and under its runways at level 7,
  // where the runways take the pens of their widths.
  view.SetLayer(chart::kFrequencies, 1);
  for (int level : {4, 7}) {
    const ZoomSpanTable& t = RegionSpanTable(0);
    view.SetLevel(level);
    view.SetEdges(37.72 + t.latSpan[level] / 2, 37.72 - t.latSpan[level] / 2,
                  122.22 + t.lonSpan[level] / 2, 122.22 - t.lonSpan[level] / 2);
    view.Draw();
    EXPECT_TRUE(canvas.HasText("ATIS 128.50")) << level;
  }
  std::set<int> pens;
  for (const CanvasCall& c : canvas.Of("line"))
    if (c.pen == chart::kAirportColour) pens.insert(c.width);
  EXPECT_GT(*pens.rbegin(), 2);
  view.Destroy();
  gNavAidDatabase.FreeAll();
}

}  // namespace
