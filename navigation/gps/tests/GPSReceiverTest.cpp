#include "navigation/gps/GPSReceiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "navigation/gps/tests/GpsFixture.h"
#include "platform/profile/Profile.h"

namespace {

using gpstest::GpsTest;
using gpstest::kMile;
using gpstest::Named;

TEST_F(GpsTest, PlacementIsClampedAndOnlyASizeChangeAsksForANewSurface) {
  gps->needsReopen = 0;
  gps->SetPlacement(500, 10, 1000, 100);
  EXPECT_EQ(gps->displayX, 0);
  EXPECT_EQ(gps->displayWidth, 640);
  EXPECT_EQ(gps->displayHeight, 144);
  EXPECT_EQ(gps->displayY, 10);
  EXPECT_EQ(gps->needsReopen, 1);
  gps->needsReopen = 0;
  gps->SetPlacement(-5, 900, 640, 144);  // moved only
  EXPECT_EQ(gps->displayY, 480 - 144);
  EXPECT_EQ(gps->needsReopen, 0);
}

TEST_F(GpsTest, RangeStaysInsideItsLimitsWhenZooming) {
  gps->SetRange(0.125);
  gps->ZoomIn();  // 0.1 is refused
  EXPECT_DOUBLE_EQ(gps->GetRange(), 0.125);
  EXPECT_EQ(gps->lastKey, gps::kKeyZoomIn);
  gps->SetRange(90.0);
  gps->ZoomOut();  // 112.5 is refused
  EXPECT_DOUBLE_EQ(gps->GetRange(), 90.0);
  gps->ZoomIn();
  EXPECT_DOUBLE_EQ(gps->GetRange(), 72.0);
  EXPECT_DOUBLE_EQ(gps->modeRanges[gps->GetMode()], 72.0);
  gps->SetRange(0.1);
  gps->SetRange(100.5);
  EXPECT_DOUBLE_EQ(gps->GetRange(), 72.0);
}

TEST(GpsColours, TextsParseAsLeadingIntegersKeepingWhatIsMissing) {
  struct Case {
    const char* text;
    int red, green, blue;
  } cases[] = {{"255,0", 255, 0, 3},
               {"abc", 0, 2, 3},
               {"", 1, 2, 3},
               {"10,20,30", 10, 20, 30},
               {"7x,,9", 7, 0, 9}};
  for (const Case& c : cases) {
    int r = 1, g = 2, b = 3;
    gps::ParseColour(c.text, &r, &g, &b);
    EXPECT_EQ(r, c.red) << c.text;
    EXPECT_EQ(g, c.green) << c.text;
    EXPECT_EQ(b, c.blue) << c.text;
  }
}

TEST(GpsColours, MatchingWeighsGreenMostAndNeverTakesEntryZero) {
  GFXPaletteEntry entries[256] = {};
  for (auto& e : entries) e = {200, 200, 200, 0};
  entries[0] = {10, 10, 10, 0};  // exact, but entry 0 is never chosen
  entries[5] = {20, 10, 10, 0};  // red off by 10: 300
  entries[6] = {10, 20, 10, 0};  // green off by 10: 600
  entries[7] = {10, 10, 20, 0};  // blue off by 10: 100
  entries[9] = {10, 10, 20, 0};  // the same again: the first of equals stays
  EXPECT_EQ(gps::MatchPaletteColor(10, 10, 10, entries), 7);
  entries[7] = entries[9] = {200, 200, 200, 0};
  EXPECT_EQ(gps::MatchPaletteColor(10, 10, 10, entries), 5);
}

TEST_F(GpsTest, AnOldColourSetIsErasedOnceAndTheColoursWrittenBack) {
  GiveArt();
  const std::string ini = gSettings.GetPath();
  plat::WritePrivateProfileString("GPSColors", "ColorSet", "2", ini.c_str());
  plat::WritePrivateProfileString("GPSColors", "VorIcon", "1,2,3", ini.c_str());
  plat::WritePrivateProfileString("GPSColors", "Stray", "x", ini.c_str());
  ASSERT_TRUE(gps->LoadColors(true));
  EXPECT_EQ(gSettings.GetString("GPSColors", "VorIcon", ""), "0,128,128");
  EXPECT_EQ(gSettings.GetString("GPSColors", "Stray", "gone"), "gone");
  EXPECT_EQ(gSettings.GetInt("GPSColors", "ColorSet", 0), 3);
  // The user's own colours now stay, and the unchanged palette is not matched again.
  plat::WritePrivateProfileString("GPSColors", "VorIcon", "255,0", ini.c_str());
  EXPECT_FALSE(gps->LoadColors(false));
  ASSERT_TRUE(gps->LoadColors(true));
  EXPECT_EQ(gSettings.GetString("GPSColors", "VorIcon", ""), "255,0,128");
  GPSReceiver bare;  // without a bezel nothing is matched
  EXPECT_FALSE(bare.LoadColors(true));
}

TEST(GpsUnits, DistanceAndBearingTurnWithTheMagneticCorrection) {
  const double d = gps::DistanceUnits(0, 0, 0, static_cast<int32_t>(kMile));
  EXPECT_NEAR(gps::MilesFromUnits(d), 1.0, 1e-3);
  EXPECT_EQ(gps::TenthsFromUnits(d), 10);
  EXPECT_DOUBLE_EQ(gps::BearingDegrees(0.0, 1.0, 0), 360.0);  // north
  EXPECT_DOUBLE_EQ(gps::BearingDegrees(1.0, 0.0, 0), 90.0);
  // A variation of 10 degrees east (a negative correction) reads a grid north as 010.
  EXPECT_NEAR(gps::BearingDegrees(0.0, 1.0, static_cast<int16_t>(-1820)), 10.0, 0.01);
}

TEST(GpsUnits, TheReducedMenusAreAskedForByAnyDashTe) {
  EXPECT_TRUE(gps::CommandLineReducesMenus("kestro -te"));
  EXPECT_TRUE(gps::CommandLineReducesMenus("-L E -tex"));
  EXPECT_FALSE(gps::CommandLineReducesMenus("-TE -t e"));
  GPSReceiver r;
  const GPSReceiver::MenuRow* rows = nullptr;
  r.SetReducedMenus(true);
  EXPECT_EQ(r.GetMenuRows(gps::kWaypointMode, &rows), 2);
  ASSERT_EQ(r.GetMenuRows(gps::kNavigationMode, &rows), 3);
  EXPECT_EQ(rows[2].bit, gps::kAirports);
  EXPECT_EQ(r.GetMenuRows(gps::kNearMode, &rows), 1);
  EXPECT_EQ(r.GetTypeCount(), 3);
  r.SetReducedMenus(false);
  EXPECT_EQ(r.GetMenuRows(gps::kNavigationMode, &rows), 6);
  EXPECT_EQ(r.GetTypeCount(), 4);
}

TEST(GpsUnits, TheRedrawCadenceHoldsAcrossTheClockWrap) {
  GPSReceiver r;
  r.redrawDue = false;
  r.lastRedrawTime = 0xFFFFFF00u;  // 256 ms before the wrap
  EXPECT_FALSE(r.RedrawDue(0xFFFFFFF0u));
  EXPECT_FALSE(r.RedrawDue(0x000000F0u));  // 496 ms later
  EXPECT_TRUE(r.RedrawDue(0x000000F4u));   // 500 ms later
  r.RequestRedraw();
  EXPECT_TRUE(r.RedrawDue(0xFFFFFF01u));
}

TEST_F(GpsTest, TheFirstOfEquallyNearRecordsIsSelected) {
  Airports({Named<AirportRecord>("KFAR", 0, 90000), Named<AirportRecord>("KONE", 5000, 0),
            Named<AirportRecord>("KTWO", -5000, 0)});
  gps->page = 0;
  gps->SelectWaypoint(-1);
  EXPECT_EQ(gps->waypointType, 1);  // no index given: the type stays
  gps->waypointType = 0;
  gps->SelectWaypoint(-1);
  EXPECT_EQ(gps->selectedIndex, 1);
}

TEST_F(GpsTest, IdentEditingFindsTheNeighbouringIdents) {
  Ndbs({Named<NdbRecord>("ABC", 0, 0), Named<NdbRecord>("ABCD", 0, 0),
        Named<NdbRecord>("ABCE", 0, 0), Named<NdbRecord>("ABD", 0, 0),
        Named<NdbRecord>("abz", 0, 0)});
  gps->waypointType = 2;
  gps->RefreshTypeTable();
  gps->selectedIndex = 0;
  struct Case {
    int position, direction, found;
  } cases[] = {
      {3, 0, 1},   // past the end: the continuation with the lowest next letter
      {2, 1, 3},   // C upward: D before z
      {2, -1, 0},  // nothing below C
      {0, 1, 4},   // 'a' lies above 'A'
  };
  for (const Case& c : cases)
    EXPECT_EQ(gps->SearchIdent(c.position, c.direction), c.found) << c.position << c.direction;
  gps->selectedIndex = 4;  // from "abz" downward at the third letter: D is nearest below z
  EXPECT_EQ(gps->SearchIdent(2, -1), 3);
}

// A plan of two nodes: the leg's start and an airport 30 NM north.
class GpsLegTest : public GpsTest {
 protected:
  void SetUp() override {
    GpsTest::SetUp();
    Airports({Named<AirportRecord>("KEND", 0, static_cast<int32_t>(30 * kMile))});
    gFlightPlan.InsertNode(plannode::kIntersection, "START", 0);
    gFlightPlan.InsertNode(plannode::kAirport, "KEND", 1);
    ASSERT_EQ(gFlightPlan.GetNodeCount(), 2);
    gFlightPlan.GetNode(0).x = gFlightPlan.GetNode(0).z = 0;
    gFlightPlan.GetNode(1).x = 0;
    gFlightPlan.GetNode(1).z = static_cast<int32_t>(30 * kMile);
    gFlightPlan.SetCurrentNode(0);
    gFlightPlan.SetActive(1);
  }
  void At(double milesToGo) { env.aircraft.z = static_cast<int32_t>((30 - milesToGo) * kMile); }
};

TEST_F(GpsLegTest, TheArrivalPageStepsItsRangeAsTheAirportNears) {
  gps->SelectMode(gps::kNavigationMode);
  At(20);
  gps->UpdateLegs();
  gps->UpdateLegs();
  EXPECT_EQ(gps->GetPage(), gps::kEnroutePage);
  EXPECT_STREQ(gps->fromTarget.ident, "START");
  EXPECT_STREQ(gps->activeTarget.ident, "KEND");
  struct Step {
    double miles, range;
  } steps[] = {{14, 32}, {3.9, 16}, {1.9, 8}, {1.1, 5}, {0.6, 3}};
  for (const Step& s : steps) {
    At(s.miles);
    gps->UpdateLegs();
    EXPECT_EQ(gps->GetPage(), gps::kArrivalPage) << s.miles;
    EXPECT_DOUBLE_EQ(gps->GetRange(), s.range) << s.miles;
  }
  // A zoom holds until the distance crosses into another row.
  gps->ZoomOut();
  gps->UpdateLegs();
  EXPECT_DOUBLE_EQ(gps->GetRange(), 3.75);
}

TEST_F(GpsLegTest, WithoutAPlanTheNavigationModeShowsThePosition) {
  gFlightPlan.SetActive(0);
  gps->SelectMode(gps::kNavigationMode);
  EXPECT_EQ(gps->GetPage(), gps::kPositionPage);
  EXPECT_DOUBLE_EQ(gps->GetRange(), 55.0);
}

TEST_F(GpsLegTest, TheMenuKeyWalksThePlanInformationAndTheOptionList) {
  gps->SelectMode(gps::kNavigationMode);
  gps->planInfoLeg = -1;
  struct Step {
    int open, leg;
  };
  auto walk = [&](std::initializer_list<Step> steps) {
    int n = 0;
    for (const Step& s : steps) {
      gps->PressKey(gps::kKeyMenu);
      EXPECT_EQ(gps->menuOpen, s.open) << "press " << n;
      EXPECT_EQ(gps->planInfoLeg, s.leg) << "press " << n;
      ++n;
    }
  };
  // With a plan: information, closed, option list, information again.
  walk({{1, -1}, {0, 0}, {1, 0}, {1, -1}, {0, 0}});
  // Without: the information is refused and the option list opens and closes.
  gFlightPlan.SetActive(0);
  gps->planInfoLeg = -1;
  walk({{0, 0}, {1, 0}, {0, 0}});
  // The waypoint and near modes simply open and close it.
  gps->PressKey(gps::kKeyWaypoint);
  EXPECT_EQ(gps->GetMode(), gps::kWaypointMode);
  walk({{1, -1}, {0, -1}});
  EXPECT_EQ(gps->lastKey, gps::kKeyMenu);
}

TEST_F(GpsLegTest, WaypointMenuKeysChangeTypeLayersAndEditTheIdent) {
  Ndbs({Named<NdbRecord>("ABC", 0, 0), Named<NdbRecord>("ABD", 0, 0)});
  gps->PressKey(gps::kKeyWaypoint);
  gps->PressKey(gps::kKeyMenu);
  gps->PressKey(gps::kKeyRight);  // VOR to NDB
  EXPECT_EQ(gps->waypointType, 2);
  EXPECT_EQ(gps->GetPage(), 2);
  gps->PressKey(gps::kKeyDown);  // row 1, the ident
  gps->PressKey(gps::kKeyRight);
  EXPECT_EQ(gps->menuCursor, gps::kEditing);
  gps->PressKey(gps::kKeyRight);
  gps->PressKey(gps::kKeyRight);
  EXPECT_EQ(gps->menuCursor, gps::kEditing + 2 * 256);
  gps->PressKey(gps::kKeyDown);  // the third letter steps C to D
  EXPECT_STREQ(gps->RecordIdent(gps->selectedIndex), "ABD");
  gps->PressKey(gps::kKeyRight);  // past the end with nothing longer: back on row 1
  EXPECT_EQ(gps->menuCursor, 1);
  gps->PressKey(gps::kKeyDown);
  const uint32_t before = gps->layers;
  gps->PressKey(gps::kKeyRight);
  EXPECT_EQ(gps->layers ^ before, gps::kAirways);
  EXPECT_TRUE(gps->navLayers & gps::kAirways);
  // Zooming with the menu open is the shifted keypad's only.
  const double range = gps->GetRange();
  gps->PressKey(gps::kKeyZoomIn);
  EXPECT_DOUBLE_EQ(gps->GetRange(), range);
}

TEST_F(GpsLegTest, TypeChangesKeepTheRecordNumberWhereItExists) {
  std::vector<VorRecord> vors;
  std::vector<NdbRecord> ndbs;
  for (int i = 0; i < 41; ++i) vors.push_back(Named<VorRecord>("V", i, 0));
  for (int i = 0; i < 40; ++i) ndbs.push_back(Named<NdbRecord>("N", i, 0));
  Vors(vors);
  Ndbs(ndbs);
  gps->mode = gps::kWaypointMode;
  gps->page = 1;
  gps->SelectWaypoint(40);
  gps->waypointType = 2;
  gps->RefreshTypeTable();
  EXPECT_EQ(gps->selectedIndex, 0);  // only 40 NDBs
  gps->waypointType = 1;
  gps->selectedIndex = 39;
  gps->RefreshTypeTable();
  gps->waypointType = 2;
  gps->RefreshTypeTable();
  EXPECT_EQ(gps->selectedIndex, 39);
}

TEST_F(GpsTest, ThePlacementIsReadOnOpenAndWrittenOnClose) {
  gSettings.PutInt("GPS", "DisplayX", 500);
  gSettings.PutInt("GPS", "DisplayW", 1000);
  gSettings.PutInt("GPS", "DisplayH", 100);
  gps->Open(9);  // no such type: stays closed
  EXPECT_FALSE(gps->IsOpen());
  gps->Open(0);
  EXPECT_TRUE(gps->IsOpen());
  ASSERT_NE(gps->surface, nullptr);  // a missing bezel and fonts still open
  EXPECT_EQ(gps->displayX, 0);
  EXPECT_EQ(gps->displayWidth, 640);
  gps->SetPlacement(40, 50, 300, 200);
  gps->Open(-1);
  EXPECT_FALSE(gps->IsOpen());
  EXPECT_EQ(gps->surface, nullptr);
  EXPECT_EQ(gSettings.GetInt("GPS", "DisplayX", 0), 40);
  EXPECT_EQ(gSettings.GetInt("GPS", "DisplayH", 0), 200);
}

}  // namespace
