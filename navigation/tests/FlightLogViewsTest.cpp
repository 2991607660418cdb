/*
 * Checks how a navigation log becomes text, how that text reaches the flight log dialog and the
 * wizard page, and when a plan makes the program change aircraft. The row tests call the
 * formatting functions on a hand-made log and need no window. The dialog tests run modal loops
 * without a screen: a test stores a callback in a global, opens the dialog, and the modal hook
 * runs the callback from inside the loop. The callback reads the controls and then presses a
 * button that ends the dialog. Recorders stand in for the ATC, aircraft and cockpit services.
 */
#include "navigation/FlightLogViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/SceneryServices.h"
#include "app/World.h"
#include "app/tests/MessageBoxDriver.h"
#include "navigation/PlanFiles.h"
#include "platform/backend/Headless.h"
#include "platform/controls/CommonControls.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace {

constexpr double kNm = kWorldUnitsPerNauticalMile;

// The marker differs from an empty cell on purpose: "--" is a figure that cannot be worked out, an
// empty cell is one that has not happened yet.
FlightPlanTexts Texts() {
  FlightPlanTexts t;
  t.unknown = "--";
  return t;
}

// A log of three rows: a leg flown (with its actuals), a leg not flown yet, the destination.
NavLog ThreeRowLog() {
  // Fields not filled here keep the defaults of NavLogEntry, and the row tests rely on them: in
  // the second row the unset headings and distances print as 0, the unset actuals as nothing.
  NavLog log;
  log.entries.resize(3);
  NavLogEntry& flown = log.entries[0];
  std::snprintf(flown.ident, sizeof flown.ident, "KSFO");
  flown.magneticHeading = 75;
  flown.windComponent = -12;
  flown.groundSpeed = 105;
  flown.legDistance = 30;
  flown.remaining = 45;
  flown.timeEnRoute = 17;
  flown.fuelUsed = 2.44f;
  flown.fuelRemaining = 37.56f;
  // Arrivals are minutes since midnight: 1437 is 23 * 60 + 57 and prints as 23:57, while 1441
  // wraps at 1440 and prints as 00:01.
  flown.estimatedArrival = 1437;
  flown.actualTime = 19;
  flown.actualGroundSpeed = 94;
  flown.actualArrival = 1441;  // past midnight
  flown.actualFuel = 37.1f;
  NavLogEntry& next = log.entries[1];
  std::snprintf(next.ident, sizeof next.ident, "SFO");
  next.timeEnRoute = 125;
  std::snprintf(log.entries[2].ident, sizeof log.entries[2].ident, "KSTS");
  return log;
}

// A duration does not wrap at a day as a clock time does: 6000 minutes are 100 whole hours, so the
// hours grow to three digits.
TEST(FlightLogViews, MinutesAsHoursAndMinutes) {
  EXPECT_EQ(FormatMinutes(0), "00:00");
  EXPECT_EQ(FormatMinutes(59), "00:59");
  EXPECT_EQ(FormatMinutes(125), "02:05");
  EXPECT_EQ(FormatMinutes(6000), "100:00");
}

// The dialog's row has 14 columns, the page's 9: the page drops the actual figures and the
// estimated arrival. Fuel is rounded to one decimal, so 2.44 prints as 2.4 and 37.56 as 37.6.
TEST(FlightLogViews, RowsShowTheActualsOfLegsFlownOnly) {
  const NavLog log = ThreeRowLog();
  const FlightPlanTexts t = Texts();
  using Row = std::vector<std::string>;
  EXPECT_EQ(FlightLogRowTexts(log, 0, FlightLogKind::Dialog, t),
            (Row{"KSFO", "75", "-12", "105", "30", "45", "00:17", "00:19", "94", "23:57", "00:01",
                 "2.4", "37.6", "37.1"}));
  // Not flown yet: the actual columns stay empty.
  EXPECT_EQ(FlightLogRowTexts(log, 1, FlightLogKind::Dialog, t),
            (Row{"SFO", "0", "0", "0", "0", "0", "02:05", "", "", "", "", "0.0", "0.0", ""}));
  EXPECT_EQ(FlightLogRowTexts(log, 0, FlightLogKind::Page, t),
            (Row{"KSFO", "75", "-12", "105", "30", "45", "00:17", "2.4", "37.6"}));
}

// The entry keeps a plausible fuelRemaining of 37.56, so the "--" in column 12 shows that the
// leg's state hides the figure, not a missing value.
TEST(FlightLogViews, LegTheWindStopsHasNoTimeFuelOrArrival) {
  NavLog log = ThreeRowLog();
  NavLogEntry& e = log.entries[1];
  e.flyable = false;
  e.timeEnRoute = -1;
  e.fuelRemaining = 37.56f;
  const std::vector<std::string> row = FlightLogRowTexts(log, 1, FlightLogKind::Dialog, Texts());
  EXPECT_EQ(row[6], "--");   // time en route
  EXPECT_EQ(row[9], "--");   // estimated arrival
  EXPECT_EQ(row[11], "--");  // fuel used
  EXPECT_EQ(row[12], "--");  // fuel remaining
}

// ---- The views in dialogs ----

std::function<void(plat::Hwnd)> gUser;
// Limits the callback to one window; null lets the first dialog loop that comes along take it.
plat::Hwnd gUserWindow = nullptr;

// Runs the stored callback once. It is moved out and the global cleared before the call, so a
// message box opened by the callback, or a later turn of the same loop, falls through to
// msgbox::Answer instead of entering the callback again.
void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop == plat::ModalLoop::Dialog && gUser && (!gUserWindow || window == gUserWindow)) {
    auto user = std::move(gUser);
    gUser = nullptr;
    user(window);
    return;
  }
  msgbox::Answer(loop, window);
}

// Sends the command a button click would send, with notification code 0 in the high word.
// SendMessage returns after the dialog has handled it, so a test can check the effect on the next
// line.
void Press(plat::Hwnd dialog, int id) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), 0),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

std::string Text(plat::Hwnd dialog, int id) {
  char text[128] = {};
  plat::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

std::string Cell(const FlightLogView& view, int row, int column) {
  char text[64] = {};
  view.GetList()->GetItemText(row, column, text, sizeof text);
  return text;
}

class RecordingAtc : public svc::AtcService {
 public:
  bool IsAtcOn() override { return on; }
  void Reset() override { ++resets; }
  bool on = false;
  int resets = 0;
};

class FlightLogDialogTest : public testsupport::ScratchTest {
 protected:
  // The library has to be loaded before a dialog is opened, since the templates and texts come
  // from it. The hook is installed last, after msgbox::Reset has cleared the state it falls back
  // on.
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    savedLibrary_ = gApplication.resourceLibrary;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    msgbox::Reset();
    plat::InitCommonControls();
    plat::headless::SetModalHook(&Hook, nullptr);
  }
  // The hook and the callback go first: the callback may hold references to locals of a test body
  // that has already returned.
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    gUser = nullptr;
    gUserWindow = nullptr;
    gApplication.resourceLibrary = savedLibrary_;
    ScratchTest::TearDown();
  }

  // Three nodes 60 and 120 miles east: the departure stamped, the first node reached.
  static FlightPlan FlownPlan(int aircraft) {
    FlightPlan plan;
    const char* names[] = {"KSFO", "SFO", "KSTS"};
    for (int i = 0; i < 3; ++i) {
      plan.InsertNode(0, names[i], i);
      // Rounded up, so that the cut to whole world units cannot bring a leg below its 60 miles.
      plan.GetNode(i).x = static_cast<int32_t>(std::ceil(60.0 * i * kNm));
    }
    plan.SetAircraftType(static_cast<int16_t>(aircraft));
    plan.SetCruiseAltitude(5000);
    plan.SetPower(75);
    plan.SetActive(1);
    plan.SetDepartureTime(600);
    plan.GetNode(0).arrivalTime = 600;
    plan.GetNode(1).arrivalTime = 640;
    plan.GetNode(1).arrivalFuel = 6 * 256 * 10;
    return plan;
  }

  // The callback must be in place before DoModal, which does not return until the dialog has
  // ended.
  intptr_t Run(FlightLogDialog& dialog, std::function<void(plat::Hwnd)> user) {
    gUser = std::move(user);
    return dialog.DoModal(nullptr);
  }

  RecordingAtc atc;
  // Declared after atc, so it is destroyed first and the slot does not outlive the recorder it
  // points to.
  testsupport::ScopedService<svc::AtcService> atcSlot{&atc};
  plat::Hinstance savedLibrary_ = nullptr;
};

TEST_F(FlightLogDialogTest, ShowsTheLegFlownAndTheSummary) {
  FlightPlan plan = FlownPlan(0);
  FlightLogDialog dialog(plan);
  EXPECT_EQ(Run(dialog,
                [&](plat::Hwnd w) {
                  EXPECT_EQ(Text(w, IDC_LOG_TITLE), "KSFO to KSTS");
                  EXPECT_EQ(Text(w, IDC_LOG_CAPACITY), "40.0 gal");
                  EXPECT_EQ(Text(w, IDC_LOG_POWER), "75 %");
                  EXPECT_EQ(Text(w, IDC_LOG_DEPARTURE_TIME), "10:00");
                  EXPECT_EQ(Text(w, IDC_LOG_TOTAL_DISTANCE), "120");
                  const FlightLogView& view = dialog.GetView();
                  ASSERT_EQ(view.GetList()->GetItemCount(), 3);
                  EXPECT_EQ(Cell(view, 0, 0), "KSFO");
                  // A row describes the leg that starts at its node, so row 0 takes its actuals
                  // from the arrival at node 1: 640 - 600 is 40 minutes, 60 miles in 40 minutes is
                  // 90 knots, and minute 640 is 10:40.
                  EXPECT_EQ(Cell(view, 0, 7), "00:40");   // actual time en route
                  EXPECT_EQ(Cell(view, 0, 8), "90");      // actual ground speed
                  EXPECT_EQ(Cell(view, 0, 10), "10:40");  // actual arrival
                  // Node 2 has no arrival time, so the second leg counts as not flown.
                  EXPECT_EQ(Cell(view, 1, 7), "");
                  EXPECT_EQ(Cell(view, 1, 10), "");
                  Press(w, plat::kIdOk);
                }),
            1);
  EXPECT_TRUE(plan.IsActive());
}

// The turbine's capacity is in whole pounds.
TEST_F(FlightLogDialogTest, TurbineCapacityAsAWholeNumber) {
  FlightPlan plan = FlownPlan(4);
  FlightLogDialog dialog(plan);
  Run(dialog, [](plat::Hwnd w) {
    EXPECT_EQ(Text(w, IDC_LOG_CAPACITY_LABEL), "Usable fuel:");
    EXPECT_EQ(Text(w, IDC_LOG_CAPACITY).find('.'), std::string::npos);
    EXPECT_NE(Text(w, IDC_LOG_FUEL_FLOW).find("pph"), std::string::npos);
    Press(w, plat::kIdCancel);
  });
}

// Closing the plan resets a running ATC dialogue and empties the log; Cancel makes the plan
// active again, OK leaves it closed.
TEST_F(FlightLogDialogTest, ClosePlanThenCancelOrOk) {
  atc.on = true;
  for (const int end : {plat::kIdCancel, plat::kIdOk}) {
    SCOPED_TRACE(end);
    // A fresh plan for each way out, because the pass that ends with OK leaves its plan closed.
    FlightPlan plan = FlownPlan(0);
    FlightLogDialog dialog(plan);
    Run(dialog, [&](plat::Hwnd w) {
      Press(w, IDC_LOG_CLOSE_PLAN);
      EXPECT_FALSE(plan.IsActive());
      EXPECT_EQ(Text(w, IDC_LOG_TITLE), "No active flight plan");
      EXPECT_EQ(dialog.GetView().GetList()->GetItemCount(), 0);
      Press(w, end);
    });
    EXPECT_EQ(plan.IsActive(), end == plat::kIdCancel);
  }
  // The recorder lives through both passes: one reset for each closing of the plan.
  EXPECT_EQ(atc.resets, 2);
}

// The wizard's page: each show brings the plan up to the request and lists its log.
TEST_F(FlightLogDialogTest, PageComputesTheLogEachTimeItIsShown) {
  FlightPlan plan = FlownPlan(0);
  plan.SetActive(0);
  int prepared = 0;
  // Each call takes 10 off the power, so the power shown tells how many calls the page has seen:
  // after one it reads 65 %, after two 55 %.
  FlightLog page(&plan, [&](FlightPlan& p) {
    ++prepared;
    p.SetPower(static_cast<int16_t>(p.GetPower() - 10));
  });
  // The constructor alone makes the plan active; the sheet has not been shown yet.
  EXPECT_TRUE(plan.IsActive());
  FakePropertySheet sheet("AIRPORTS_WIZBKGND", PAL_AIRPORTS_WIZARD);
  sheet.AddPage(&page);
  gUser = [&](plat::Hwnd w) {
    EXPECT_GE(prepared, 1);
    plat::Hwnd pageWindow = page.GetWindow();
    ASSERT_NE(pageWindow, nullptr);
    EXPECT_EQ(Text(pageWindow, IDC_LOG_POWER), std::to_string(75 - 10 * prepared) + " %");
    ASSERT_NE(page.GetView().GetList(), nullptr);
    EXPECT_EQ(page.GetView().GetList()->GetItemCount(), 3);
    // A second listing has to replace the rows, not add to them: the count stays at 3.
    page.Refresh();
    EXPECT_EQ(Text(pageWindow, IDC_LOG_POWER), std::to_string(75 - 10 * prepared) + " %");
    EXPECT_EQ(page.GetView().GetList()->GetItemCount(), 3);
    Press(w, plat::kIdCancel);
  };
  sheet.DoModal(nullptr);
}

// ---- The aircraft a plan was made for ----

class RecordingAircraft : public svc::AircraftService {
 public:
  int GetType() override { return type; }
  void LoadType(plat::Hwnd, int t) override {
    loads.push_back(t);
    type = t;
  }
  int type = 5;
  std::vector<int> loads;
};

class RecordingDme : public svc::CockpitService {
 public:
  void SetIndicator(svc::PanelGaugeId, int value) override { indicator = value; }
  int indicator = -1;
};

// The recorder starts as type 5, so a plan for type 5 loads nothing and leaves the compass off.
// Type 9 is refused without a load. Type 2 is loaded once, and with it the compass is switched on
// and the indicator set to 1.
TEST(SwitchToPlanAircraft, ActsOnlyOnAChangeOfType) {
  RecordingAircraft aircraft;
  RecordingDme dme;
  testsupport::ScopedService<svc::AircraftService> aircraftSlot(&aircraft);
  testsupport::ScopedService<svc::CockpitService> cockpitSlot(&dme);
  gWorld.SetShowMagCompass(0);
  FlightPlan plan;
  plan.SetAircraftType(5);
  SwitchToPlanAircraft(plan);
  EXPECT_TRUE(aircraft.loads.empty());
  EXPECT_FALSE(gWorld.GetShowMagCompass());
  // A type no aircraft has, as a plan file may carry.
  plan.SetAircraftType(9);
  SwitchToPlanAircraft(plan);
  EXPECT_TRUE(aircraft.loads.empty());
  plan.SetAircraftType(2);
  SwitchToPlanAircraft(plan);
  EXPECT_EQ(aircraft.loads, std::vector<int>{2});
  EXPECT_TRUE(gWorld.GetShowMagCompass());
  EXPECT_EQ(dme.indicator, 1);
  // gWorld is shared by the whole test program, so the compass flag is put back.
  gWorld.SetShowMagCompass(0);
}

}  // namespace
