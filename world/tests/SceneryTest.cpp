/*
 * Checks the lookups that turn a position into a grid cell, an area cell or edge flags, then the
 * camera views and the keys that drive them. Area grids work in local units around an area's
 * centre, while area cells and edge flags take flight model units, 100.584 to the local unit. The
 * grid tables are static, so each fill replaces what the previous one left. The view tests call
 * actions in sequence, and each expectation builds on the mode, slot and look direction left by
 * the calls before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "app/services/ServiceLog.h"
#include "engine3d/RKCamera.h"
#include "testsupport/ScratchFolder.h"
#include "world/terrain/AreaGrids.h"
#include "world/terrain/Terrain.h"
#include "world/ScenerySubsystem.h"
#include "world/views/CameraViews.h"

namespace {

// ---- Area grids ----

TEST(AreaGridsTest, CellsOfLocalPositionsStayInsideTheTable) {
  struct Case {
    float at;
    int cell;
  };
  // A cell is 8192 units wide and the first starts at -524288, so 0 gives 524288 / 8192 = 64.
  // Positions outside are held to the nearest edge cell: 524288 would be cell 128 and becomes 127.
  const Case cases[] = {
      {0.0f, 64},       {-524288.0f, 0},   {524287.0f, 127},         {524288.0f, 127},
      {-3000000.0f, 0}, {3000000.0f, 127}, {8191.0f - 524288.0f, 0}, {8192.0f - 524288.0f, 1}};
  for (const Case& c : cases) EXPECT_EQ(AreaGrids::CellIndex(c.at), c.cell) << c.at;
}

TEST(AreaGridsTest, ValuesReadByRowAndColumnAndShortFilesZeroTheTable) {
  std::vector<uint8_t> bytes(AreaGrids::kGridBytes, 0);
  // Values are stored low byte first, row after row. -212 is 0xFF2C and is written as 2C, FF;
  // going through uint16_t keeps the sign out of the shift.
  auto put = [&](int row, int column, int16_t v) {
    const size_t i = static_cast<size_t>(row * AreaGrids::kGridSide + column) * 2;
    bytes[i] = static_cast<uint8_t>(v & 0xFF);
    bytes[i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  };
  put(64, 64, 2367);
  put(0, 127, -212);
  ASSERT_TRUE(AreaGrids::FillMagnetic(bytes.data(), AreaGrids::kGridBytes));
  EXPECT_EQ(AreaGrids::MagneticAt(0.0f, 0.0f), 2367);
  // Both coordinates lie outside the area and are clamped: x picks column 127 and y picks row 0,
  // so this also shows which argument is which.
  EXPECT_EQ(AreaGrids::MagneticAt(600000.0f, -600000.0f), -212);
  ASSERT_TRUE(AreaGrids::FillNor(bytes.data(), AreaGrids::kGridBytes));
  EXPECT_EQ(AreaGrids::NorAt(1.0f, 1.0f), 2367);
  // A short file leaves no value of the area before it behind.
  EXPECT_FALSE(AreaGrids::FillMagnetic(bytes.data(), AreaGrids::kGridBytes - 2));
  EXPECT_EQ(AreaGrids::MagneticAt(0.0f, 0.0f), 0);
  EXPECT_FALSE(AreaGrids::FillNor(nullptr, 0));
  EXPECT_EQ(AreaGrids::NorAt(0.0f, 0.0f), 0);
}

// ---- Area cells and edge flags ----

constexpr double kAreaFm = 1048576.0 * 100.584;

TEST(TerrainCellTest, CellsFloorOnBothSidesOfTheOrigin) {
  // The origin is the low corner of cell (9, 5). Rounding is downward, so -1 belongs to cell (8,
  // 4); rounding toward zero would keep it in (9, 5).
  EXPECT_EQ(Terrain::GetAreaCell(0.0, 0.0).x, 9);
  EXPECT_EQ(Terrain::GetAreaCell(0.0, 0.0).y, 5);
  EXPECT_EQ(Terrain::GetAreaCell(-1.0, -1.0).x, 8);
  EXPECT_EQ(Terrain::GetAreaCell(-1.0, -1.0).y, 4);
  EXPECT_EQ(Terrain::GetAreaCell(2.5 * kAreaFm, -3.5 * kAreaFm).x, 11);
  EXPECT_EQ(Terrain::GetAreaCell(2.5 * kAreaFm, -3.5 * kAreaFm).y, 1);
  // The id is x * 16 + y, so (5, 1) gives 81. Cells outside the table share 254 instead of running
  // into another cell's id.
  EXPECT_EQ(AreaIdOfCell(Point2I(5, 1)), 81);
  EXPECT_EQ(AreaIdOfCell(Point2I(16, 1)), 254);
  EXPECT_EQ(AreaIdOfCell(Point2I(-1, 1)), 254);
}

TEST(TerrainCellTest, EdgeFlagsMarkTheThirdsNearTheEdges) {
  struct Case {
    double fx, fy;
    uint32_t flags;
  };
  // Bits 1 and 2 stand for the low and high x edge, 4 and 8 for the low and high y edge. The
  // fraction is taken within the cell after flooring: -0.9 lies at 0.1 of its cell and gives 1,
  // and -0.1 on both axes lies at 0.9 and gives 2 + 8 = 10.
  const Case cases[] = {{0.5, 0.5, 0}, {0.1, 0.5, 1},  {0.9, 0.5, 2},
                        {0.5, 0.1, 4}, {0.5, 0.9, 8},  {0.1, 0.9, 9},
                        {0.9, 0.1, 6}, {-0.9, 0.5, 1}, {-0.1, -0.1, 10}};
  for (const Case& c : cases)
    EXPECT_EQ(Terrain::ComputeEdgeFlags(c.fx * kAreaFm, c.fy * kAreaFm), c.flags)
        << c.fx << "," << c.fy;
}

TEST(TerrainCellTest, TheAreaCentreTurnsFlightModelUnitsLocal) {
  // The result is the centre with its sign turned, ready to be added to a scaled position. Cell 5
  // is centred 3.5 areas below the origin, which gives +3.5 areas.
  const Point3F centre = Terrain::GetAreaCentre(Point2I(9, 5));
  EXPECT_FLOAT_EQ(centre.x, -524288.0f);
  EXPECT_FLOAT_EQ(centre.y, -524288.0f);
  const Point3F west = Terrain::GetAreaCentre(Point2I(5, 1));
  EXPECT_FLOAT_EQ(west.x, 3.5f * 1048576.0f);
  EXPECT_FLOAT_EQ(west.y, 3.5f * 1048576.0f);
}

// ---- Camera views ----

TEST(ExtractIdentifierTest, IdentifiersComeFromInsideTheNameOnly) {
  struct Case {
    const char* name;
    const char* ident;
  };
  const Case cases[] = {{"San Francisco Intl (KSFO)", "KSFO"},
                        {"OAK-Oakland", "OAK"},
                        {"SFO/KSFO", "KSFO"},
                        {"Woodside (OSI)", "OSI"},
                        {"Paris (LFP/LFPG)", "LFPG"},
                        {"(", ""},
                        {"(AB", "AB"},
                        {"AB", "AB"},
                        {"ABC/", ""},
                        {"", ""},
                        {"LONGNAME", "LONG"}};
  for (const Case& c : cases) {
    // Room for four characters and the terminator, which is why LONGNAME ends as LONG. The filler
    // shows that an empty result is really written and not just left alone.
    char out[5] = "xxxx";
    ExtractIdentifier(c.name, out, sizeof out);
    EXPECT_STREQ(out, c.ident) << c.name;
  }
}

class CameraViewsTest : public testsupport::ScratchTest {};

TEST_F(CameraViewsTest, ViewsSectionRoundTripsAndBadValuesFallBack) {
  const std::string path = work_ + "\\views.ini";
  SettingsFile file(path.c_str());
  {
    CameraViews views;
    views.GetSlot(2).dist = 250.5f;
    views.GetSlot(1).head = -0.5f;
    views.SetPanCamera(false);
    // Selecting a slot also enters the sky camera mode, so no separate mode change is needed
    // before saving.
    views.SelectSlot(2);
    ASSERT_TRUE(views.Save(file));
  }
  CameraViews loaded;
  ASSERT_TRUE(loaded.Load(file));
  EXPECT_EQ(loaded.GetMode(), CameraViews::kSkyCamMode);
  EXPECT_EQ(loaded.GetCurrentSlot(), 2);
  EXPECT_FALSE(loaded.GetPanCamera());
  EXPECT_NEAR(loaded.GetSlot(2).dist, 250.5f, 1e-3f);
  EXPECT_NEAR(loaded.GetSlot(1).head, -0.5f, 1e-3f);
  // Slot 3 was not touched, so it must come back with its default heading.
  EXPECT_NEAR(loaded.GetSlot(3).head, -3.3161f, 1e-4f);

  // Both numbers are out of range, and a fresh object must end at mode 0 and slot 0 instead of
  // indexing with them.
  ASSERT_TRUE(file.PutInt("Views", "cur", 7));
  ASSERT_TRUE(file.PutInt("Views", "sky", -1));
  CameraViews fallback;
  fallback.Load(file);
  EXPECT_EQ(fallback.GetMode(), 0);
  EXPECT_EQ(fallback.GetCurrentSlot(), 0);
}

TEST(CameraViewsCommandsTest, LookKeysTurnInsideAndMoveTheSkyCamOutside) {
  CameraViews views;
  // The camera the world activates is the one the last set-up built.
  views.SetupCamera();
  RKCamera* camera = views.GetCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(dynamic_cast<RKPerspectiveCamera*>(camera), nullptr);
  EXPECT_TRUE(views.RunAction("LookLeft"));
  EXPECT_EQ(views.GetLookDirection(), 2);
  EXPECT_FALSE(views.IsInteriorForwardView());
  // While looking aside, the cockpit key only turns the view forward again. Pressed once more when
  // already forward, it moves on to the next interior mode.
  EXPECT_TRUE(views.RunAction("CockpitView"));
  EXPECT_EQ(views.GetLookDirection(), 0);
  EXPECT_EQ(views.GetMode(), 0);
  EXPECT_TRUE(views.RunAction("CockpitView"));
  EXPECT_EQ(views.GetMode(), 1);

  EXPECT_TRUE(views.RunAction("SkyCamView"));
  EXPECT_EQ(views.GetMode(), CameraViews::kSkyCamMode);
  // The interior mode is remembered on leaving, and the cockpit key further down returns to it.
  EXPECT_EQ(views.GetLastInteriorMode(), 1);
  // Far more presses than needed, to reach the limit: the distance stops at 1 and the inclination
  // just short of a right angle, about 89 degrees either way.
  for (int i = 0; i < 100; ++i) views.RunAction("LookForward");
  EXPECT_FLOAT_EQ(views.GetSlot(views.GetCurrentSlot()).dist, 1.0f);
  for (int i = 0; i < 100; ++i) views.RunAction("LookBackRight");
  EXPECT_FLOAT_EQ(views.GetSlot(views.GetCurrentSlot()).incl, 1.5533417f);
  // Twice as many presses, because the inclination has to cross the whole range from the upper
  // limit to the lower.
  for (int i = 0; i < 200; ++i) views.RunAction("LookForwardRight");
  EXPECT_FLOAT_EQ(views.GetSlot(views.GetCurrentSlot()).incl, -1.5533417f);
  const int slot = views.GetCurrentSlot();
  EXPECT_TRUE(views.RunAction("SkyCamView"));
  EXPECT_EQ(views.GetCurrentSlot(), (slot + 1) % CameraViews::kSlotCount);
  // The tower view has no tower to stand on: nothing changes.
  views.RunAction("TowerCamView");
  EXPECT_EQ(views.GetMode(), CameraViews::kSkyCamMode);
  EXPECT_TRUE(views.RunAction("CockpitView"));
  EXPECT_EQ(views.GetMode(), 1);
  // An action that is not a view command is refused, so the caller can tell it was not handled.
  EXPECT_FALSE(views.RunAction("ThrottleUp"));
}

// F3 shows or hides the pilot's handbook the way the menu command does, the view applied after.
TEST(ViewKeysTest, TheHandbookKeyTogglesTheHandbookView) {
  ViewKeyActions keys(nullptr);
  // Cleared after construction, so that only calls made by the key itself are found.
  svc::ClearNotedCalls();
  keys.Run("ShowHandbook");
  EXPECT_TRUE(svc::WasCalled("ToggleHandbookView()"));
  EXPECT_TRUE(svc::WasCalled("PilotHandbook::Open()"));
}

}  // namespace
