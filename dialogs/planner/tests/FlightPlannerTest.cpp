// The wizard over the generated Bay Area: the pages as a user goes through them, the route
// kept across a second showing of the map page, and the two ways out.
#include "dialogs/planner/FlightPlanner.h"

#include <gtest/gtest.h>

#include "dialogs/facility/tests/FacilityTestSupport.h"
#include "navigation/NavigationSubsystem.h"
#include "navigation/PlanWeather.h"
#include "navigation/chart/MapView.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Toolbar.h"
#include "platform/input/Input.h"

namespace {

using namespace factest;

class FlightPlannerTest : public FacilityFixture {
 protected:
  void SetUp() override {
    FacilityFixture::SetUp();
    MountRegion();
    gFlightPlan = FlightPlan();
  }
  void TearDown() override {
    gMapView.Destroy();
    gFlightPlan = FlightPlan();
    FacilityFixture::TearDown();
  }
};

int Selection(plat::Hwnd page, int id) {
  return static_cast<int>(plat::SendDlgItemMessage(page, id, plat::kLbGetCurSel, 0, 0));
}

int ListCount(plat::Hwnd page, int id, uint32_t message = plat::kLbGetCount) {
  return static_cast<int>(plat::SendDlgItemMessage(page, id, message, 0, 0));
}

// A click of the chart where the view drew an intersection, with the add tool on; true
// when the route took a node.
bool AddIntersection(plat::Hwnd page, int nodesBefore) {
  const plat::Hwnd toolbar = plat::GetDlgItem(page, 1);
  const plat::Hwnd chart = plat::GetDlgItem(page, chart::kChartControl);
  plat::SendMessage(toolbar, plat::kTbCheckButton, chart::kCmdIntersections, 1);
  Press(page, chart::kCmdIntersections);
  plat::SendMessage(toolbar, plat::kTbCheckButton, chart::kCmdAddWaypoint, 1);
  Press(page, chart::kCmdAddWaypoint);
  for (const PointMark& mark : gMapView.GetWaypointMarks()) {
    plat::Point at{mark.x, mark.y};
    plat::ClientToScreen(chart, &at);
    plat::SetCursorPos(at.x, at.y);
    plat::SendMessage(page, plat::kWmSetCursor, reinterpret_cast<plat::WParam>(chart),
                      plat::MakeLParam(plat::kHtClient, plat::kWmLButtonDown));
    if (ListCount(page, IDC_PLAN_ROUTE, plat::kCbGetCount) > nodesBefore) return true;
  }
  return false;
}

TEST_F(FlightPlannerTest, AUserPlansAVfrFlightAndTheWorldTakesIt) {
  Player& p = ThePlayer();
  std::vector<std::string> route;
  p.hands.push_back([&](plat::Hwnd sheet) {
    plat::Hwnd settings = PageWith(sheet, IDC_PLAN_ALTITUDE);
    ASSERT_NE(settings, nullptr);
    // Context help names the sheet and each page by its own help number.
    EXPECT_EQ(plat::GetWindowLongPtr(sheet, plat::kDwlpUser), 20039);
    EXPECT_EQ(plat::GetWindowLongPtr(settings, plat::kDwlpUser), HELP_PLAN_ROUTE);
    EXPECT_EQ(Text(settings, IDC_PLAN_ALTITUDE), "5000 ft");
    EXPECT_EQ(Text(settings, IDC_PLAN_POWER), "70%");
    EXPECT_EQ(ListCount(settings, IDC_PLAN_AIRCRAFT, plat::kCbGetCount), 1);
    Enter(settings, IDC_PLAN_ALTITUDE, "40000");
    EXPECT_EQ(Text(settings, IDC_PLAN_ALTITUDE), "12000 ft");
    Enter(settings, IDC_PLAN_ALTITUDE, "5500");
    Press(sheet, IDC_WIZARD_NEXT);

    plat::Hwnd departure = PageWith(sheet, IDC_FAC_AIRPORT_LIST);
    ASSERT_NE(departure, nullptr);
    Type(departure, IDC_FAC_AIRPORT_SEARCH, "San Francisco");
    const int sfo = Selection(departure, IDC_FAC_AIRPORT_LIST);
    ASSERT_GE(sfo, 0);
    Press(sheet, IDC_WIZARD_NEXT);
    plat::Hwnd destination = PageWith(sheet, IDC_FAC_AIRPORT_LIST);
    ASSERT_NE(destination, nullptr);
    ASSERT_NE(destination, departure);
    // The search starts at the first row: Charles M. Schulz (Santa Rosa) is the second.
    Type(destination, IDC_FAC_AIRPORT_SEARCH, "Ch");
    ASSERT_EQ(Selection(destination, IDC_FAC_AIRPORT_LIST), 1);
    EXPECT_NE(Text(destination, IDC_FAC_ELEVATION), "");
    Press(sheet, IDC_WIZARD_NEXT);

    plat::Hwnd map = PageWith(sheet, IDC_MAP_CHART);
    ASSERT_NE(map, nullptr);
    const int proposed = ListCount(map, IDC_PLAN_ROUTE, plat::kCbGetCount);
    EXPECT_GE(proposed, 3) << "the route finder proposed no VOR";
    ASSERT_TRUE(AddIntersection(map, proposed));
    const int edited = ListCount(map, IDC_PLAN_ROUTE, plat::kCbGetCount);
    // Back to the destination page and forward again: the same airports keep the edit.
    Press(sheet, IDC_WIZARD_BACK);
    Press(sheet, IDC_WIZARD_NEXT);
    EXPECT_EQ(ListCount(map, IDC_PLAN_ROUTE, plat::kCbGetCount), edited);
    for (int i = 0; i < edited; ++i) {
      char ident[16] = {};
      plat::SendDlgItemMessage(map, IDC_PLAN_ROUTE, plat::kCbGetLbText, i,
                               reinterpret_cast<plat::LParam>(ident));
      route.push_back(ident);
    }
    Press(sheet, IDC_WIZARD_NEXT);

    plat::Hwnd briefing = PageWith(sheet, IDC_PLAN_BRIEF_DEPARTURE);
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(Number(briefing, IDC_PLAN_DEP_RADIUS), 50u);
    Enter(briefing, IDC_PLAN_DEST_RADIUS, "20");
    EXPECT_EQ(Number(briefing, IDC_PLAN_DEST_RADIUS), 50u);
    for (int list : {IDC_PLAN_BRIEF_DEPARTURE, IDC_PLAN_BRIEF_EN_ROUTE, IDC_PLAN_BRIEF_ARRIVAL})
      EXPECT_GE(ListCount(briefing, list), 3);
    Press(sheet, IDC_WIZARD_NEXT);
    // The last page is the navigation log of the plan as it stands; its forward button
    // finishes.
    plat::Hwnd log = PageWith(sheet, IDC_LOG_TITLE);
    ASSERT_NE(log, nullptr);
    EXPECT_NE(Text(log, IDC_LOG_ALTITUDE), "");
    Press(sheet, IDC_WIZARD_NEXT);
  });
  plat::SeedRandom(11);
  EXPECT_EQ(RunNewFlightPlanDialog(nullptr), 0);
  EXPECT_TRUE(p.hands.empty());
  ASSERT_EQ(gFlightPlan.GetNodeCount(), static_cast<int>(route.size()));
  for (size_t i = 0; i < route.size(); ++i)
    EXPECT_EQ(route[i], gFlightPlan.GetNode(static_cast<int>(i)).ident);
  EXPECT_TRUE(gFlightPlan.IsActive());
  EXPECT_FALSE(gFlightPlan.IsSaved());
  EXPECT_FALSE(gFlightPlan.IsIfr());
  EXPECT_EQ(gFlightPlan.GetAircraftType(), 5);
  EXPECT_EQ(gFlightPlan.GetCurrentNode(), 0);
  EXPECT_NE(gFlightPlan.IsChanged(), 0u);
  EXPECT_EQ(gFlightPlan.GetCruiseAltitude() % 1000, 500);  // a VFR level
  EXPECT_EQ(gFlightPlan.GetDestinationRadius(), 50);
  EXPECT_NE(gFlightPlan.GetEnviron().departure.pressure, 0);
}

TEST_F(FlightPlannerTest, OnlyOtherAirportsBuildTheRouteAgain) {
  Player& p = ThePlayer();
  p.hands.push_back([](plat::Hwnd sheet) {
    Press(sheet, IDC_WIZARD_NEXT);
    Type(PageWith(sheet, IDC_FAC_AIRPORT_LIST), IDC_FAC_AIRPORT_SEARCH, "San Francisco");
    Press(sheet, IDC_WIZARD_NEXT);
    plat::Hwnd destination = PageWith(sheet, IDC_FAC_AIRPORT_LIST);
    Type(destination, IDC_FAC_AIRPORT_SEARCH, "Ch");
    Press(sheet, IDC_WIZARD_NEXT);
    plat::Hwnd map = PageWith(sheet, IDC_MAP_CHART);
    ASSERT_NE(map, nullptr);
    const int proposed = ListCount(map, IDC_PLAN_ROUTE, plat::kCbGetCount);
    ASSERT_TRUE(AddIntersection(map, proposed));
    // The tool puts it after the current node, the departure.
    char added[16] = {};
    plat::SendDlgItemMessage(map, IDC_PLAN_ROUTE, plat::kCbGetLbText, 1,
                             reinterpret_cast<plat::LParam>(added));
    // Another cruise altitude alone keeps the edited route.
    for (int i = 0; i < 3; ++i) Press(sheet, IDC_WIZARD_BACK);
    plat::Hwnd settings = PageWith(sheet, IDC_PLAN_ALTITUDE);
    ASSERT_NE(settings, nullptr);
    Enter(settings, IDC_PLAN_ALTITUDE, "8000");
    for (int i = 0; i < 3; ++i) Press(sheet, IDC_WIZARD_NEXT);
    EXPECT_EQ(ListCount(map, IDC_PLAN_ROUTE, plat::kCbGetCount), proposed + 1);
    // Another destination builds it again, without the intersection.
    Press(sheet, IDC_WIZARD_BACK);
    Type(destination, IDC_FAC_AIRPORT_SEARCH, "Napa");
    Press(sheet, IDC_WIZARD_NEXT);
    char last[16] = {};
    const int count = ListCount(map, IDC_PLAN_ROUTE, plat::kCbGetCount);
    plat::SendDlgItemMessage(map, IDC_PLAN_ROUTE, plat::kCbGetLbText, count - 1,
                             reinterpret_cast<plat::LParam>(last));
    EXPECT_STREQ(last, "KAPC");
    for (int i = 0; i < count; ++i) {
      char ident[16] = {};
      plat::SendDlgItemMessage(map, IDC_PLAN_ROUTE, plat::kCbGetLbText, i,
                               reinterpret_cast<plat::LParam>(ident));
      EXPECT_STRNE(ident, added);
    }
    Press(sheet, plat::kIdCancel);
  });
  EXPECT_EQ(RunNewFlightPlanDialog(nullptr), 0);
  EXPECT_TRUE(p.hands.empty());
}

TEST_F(FlightPlannerTest, CancelLeavesTheWorldsPlanAndAStrayCommandFreesNothing) {
  gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 0);
  Player& p = ThePlayer();
  p.hands.push_back([](plat::Hwnd sheet) {
    Press(sheet, IDC_WIZARD_NEXT);
    Press(sheet, plat::kIdCancel);
    // The pages' own cancel and more commands after the end act on nothing.
    Press(sheet, plat::kIdCancel);
    Press(sheet, IDC_WIZARD_NEXT);
  });
  NewFlightPlan wizard;
  wizard.DoModal(nullptr);
  EXPECT_TRUE(wizard.HasEnded());
  EXPECT_EQ(wizard.GetState(), nullptr);
  EXPECT_EQ(wizard.Finish(), 1);
  EXPECT_EQ(wizard.Cancel(), 1);
  EXPECT_EQ(gFlightPlan.GetNodeCount(), 1);
  EXPECT_STREQ(gFlightPlan.GetNode(0).ident, "KSFO");
}

TEST_F(FlightPlannerTest, FinishOnceThenStrayCommands) {
  Player& p = ThePlayer();
  p.hands.push_back([](plat::Hwnd sheet) {
    for (int i = 0; i < 3; ++i) Press(sheet, IDC_WIZARD_NEXT);
    plat::Hwnd map = PageWith(sheet, IDC_MAP_CHART);
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 8; ++i) Press(sheet, IDC_WIZARD_NEXT);
    // The map page's own cancel after the end posts to a sheet that has ended.
    Press(map, plat::kIdCancel);
    Press(sheet, plat::kIdCancel);
  });
  NewFlightPlan wizard;
  wizard.DoModal(nullptr);
  EXPECT_TRUE(wizard.HasEnded());
  EXPECT_EQ(wizard.Cancel(), 1);
  EXPECT_EQ(wizard.Finish(), 1);
  EXPECT_TRUE(gFlightPlan.IsActive());
  // Row 0 for both airports: the plan holds what the two inserts took.
  EXPECT_GE(gFlightPlan.GetNodeCount(), 1);
}

}  // namespace
