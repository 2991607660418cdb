#include "cockpit/PanelMouse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aircraft/tests/AircraftFixture.h"
#include "app/services/NavigationServices.h"
#include "aircraft/Autopilot.h"
#include "cockpit/CardGauge.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/PanelPopups.h"
#include "ui/ContextHelp.h"

namespace {

struct Heard {
  std::string action;
  int value;
};
std::vector<Heard> gHeard;

class MouseScenery : public aircrafttest::FakeScenery {
 public:
  bool HaveCameraViews() override { return true; }
  void Apply() override { ++applied; }
  int applied = 0;
};

class GpsOver : public svc::NavigationService {
 public:
  bool GpsHitTest(int x, int y) override { return open && x >= 0 && x < 100 && y >= 300; }
  bool open = false;
};

class PanelMouseTest : public aircrafttest::AircraftTestBase {
 protected:
  void SetUp() override {
    AircraftTestBase::SetUp();
    LoadAircraft();
    GetAircraft()->UpdatePanelTop();
    gHeard.clear();
    panelmouse::SetActionSink([](const char* name, int value) {
      gHeard.push_back({name, value});
      return true;
    });
    PanelMouse::ResetDrags();
    M() = svc::PanelMouseState{};
  }
  void TearDown() override {
    panelmouse::SetActionSink(nullptr);
    PanelMouse::ResetDrags();
    AircraftTestBase::TearDown();
  }
  static svc::PanelMouseState& M() { return PanelMouse::State(); }
  static void At(int x, int y, int mode) {
    M().x = x;
    M().y = y;
    M().mode = mode;
  }
  // The shell's order: press, the hold ticks, release.
  static void Press(int x, int y) {
    At(x, y, panelmouse::kPress);
    M().pressY = y;
    M().panelTop = GetAircraft()->GetPanelTop();
    PanelMouse::OnClick();
  }
  static void Hold(int x, int y) {
    At(x, y, panelmouse::kHeld);
    PanelMouse::OnClick();
  }
  static void Release(int x, int y) {
    At(x, y, panelmouse::kRelease);
    PanelMouse::OnClick();
    M().mode = panelmouse::kIdle;
  }
  // The actions one event at the point runs with the panel y offset given.
  static std::vector<std::string> ActionsAt(int x, int y, int mode, int panelY) {
    gHeard.clear();
    At(x, y + panelY, mode);
    PanelMouse::DispatchByAircraft(panelY);
    std::vector<std::string> names;
    for (const Heard& h : gHeard) names.push_back(h.action);
    return names;
  }
  static std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ",") + n;
    return s;
  }

  MouseScenery views;
  testsupport::ScopedService<svc::SceneryService> viewsSlot{&views};
  GpsOver gps;
  testsupport::ScopedService<svc::NavigationService> gpsSlot{&gps};
};

TEST_F(PanelMouseTest, QuickClickPressesOnceAndReleasesOnce) {
  const int top = GetAircraft()->GetPanelTop();
  ASSERT_EQ(top, 171);
  // A transponder fine knob steps on release and while held, never on the press.
  Press(627, 335);
  Release(627, 335);
  ASSERT_EQ(gHeard.size(), 3u);
  EXPECT_EQ(gHeard[0].action, "Transponder");  // the press selects the head
  EXPECT_EQ(gHeard[1].action, "Transponder");
  EXPECT_EQ(gHeard[2].action, "CommKHzUp");
  gHeard.clear();
  Press(627, 335);
  for (int tick = 0; tick < 3; ++tick) Hold(627, 335);
  int steps = 0;
  for (const Heard& h : gHeard) steps += h.action == "CommKHzUp";
  EXPECT_EQ(steps, 3) << "a held knob steps every tick";
}

TEST_F(PanelMouseTest, RightClicksAboveThePanelAndTheGpsNeverReachTheHitTesters) {
  At(90, 450, panelmouse::kRightRelease);  // the master switch: its help, no toggle
  PanelMouse::OnClick();
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].action, panelmouse::kShowHelp);
  EXPECT_EQ(gHeard[0].value, 10035);
  gHeard.clear();
  At(90, 100, panelmouse::kRelease);
  PanelMouse::OnClick();
  gps.open = true;
  Release(90, 450);
  EXPECT_TRUE(gHeard.empty());
  gps.open = false;
  Release(90, 450);
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].action, "ToggleBatteryPower");
}

TEST_F(PanelMouseTest, LeverDragFollowsTheMouseOffTheLever) {
  // Throttle (279, 437)-(344, 479): 128 units over 42 pixels.
  Press(300, 479);
  Hold(300, 458);
  Hold(100, 437);  // off the lever, still dragged
  Hold(100, 400);  // above the lever: the setter clamps
  Release(100, 400);
  std::vector<int> values;
  for (const Heard& h : gHeard) {
    EXPECT_EQ(h.action, "SetThrottleLevers");
    values.push_back(h.value);
  }
  EXPECT_EQ(values, (std::vector<int>{0, 64, 128, 240}));  // the release off the lever sets none
  EXPECT_EQ(PanelMouse::SingleLeverDrag(), 0);
  // The mixture is 32 units over the same height.
  gHeard.clear();
  Press(400, 458);
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].action, "SetMixtureLevers");
  EXPECT_EQ(gHeard[0].value, 16);
  EXPECT_EQ(PanelMouse::SingleLeverDrag(), 4);
}

TEST_F(PanelMouseTest, PanelEdgeDragMovesTheHeightOnlyWhileHeldAndIsClamped) {
  Aircraft& aircraft = *GetAircraft();
  Press(300, 171);  // on the edge itself: above the panel
  EXPECT_EQ(M().viewChangeRequest, 0);
  Press(300, 181);
  EXPECT_EQ(M().viewChangeRequest, 1);
  Hold(300, 241);
  EXPECT_EQ(aircraft.GetPanelHeightMode0(), 231);
  Hold(300, 479);
  EXPECT_EQ(aircraft.GetPanelHeightMode0(), 340);
  Hold(300, 0);
  EXPECT_EQ(aircraft.GetPanelHeightMode0(), 171);
  EXPECT_EQ(views.applied, 3);
  EXPECT_TRUE(gHeard.empty()) << "the drag clicks nothing under the mouse";
  M().viewChangeRequest = 0;
  gCrashViewFlag = 1;
  Press(300, 181);
  EXPECT_EQ(M().viewChangeRequest, 0) << "not in the crash view";
}

// The type-5 spots, each at panel offsets 0 and 37.
TEST_F(PanelMouseTest, Type5HitTableRunsTheActionUnderThePoint) {
  struct Case {
    int x, y, mode;
    const char* actions;
  };
  const Case cases[] = {
      {530, 237, 2, "ToggleAudioCom1"},  // y 237 is the upper row's
      {530, 238, 2, "ToggleAudioDME"},
      {520, 372, 2, "AutoPilotMaster"},
      {528, 272, 2, "Comm1,CommFlipStandby"},
      {528, 272, 1, "Comm1"},
      {510, 300, 2, "Comm2"},  // beside the COM2 knobs: selected all the same
      {510, 300, 1, "Comm2"},
      {540, 296, 2, "Comm2,CommMHzUp"},
      {630, 290, 2, ""},
      {600, 272, 2, "Nav1,NavFlipStandby"},
      {630, 259, 2, "Nav1,NavKHzUp"},
      {555, 335, 3, "ADF,NavKHzUp"},
      {540, 335, 3, "ADF"},  // the coarse knob steps only on release
      {540, 335, 2, "ADF,NavMHzUp"},
      {600, 347, 2, "Transponder,ToggleIdent"},
      {620, 406, 2, "PressGpsButton"},
      {620, 405, 2, "PressNavButton"},
      {595, 470, 2, "ToggleTemperature"},
      {611, 470, 2, ""},
      {620, 470, 2, "ToggleTemperature"},
      {385, 290, 2, "Nav1,OBSDown"},
      {400, 290, 3, "Nav1,OBSUp"},
      {280, 290, 2, "AltimeterDown"},
      {290, 290, 3, "AltimeterUp"},
      {420, 450, 2, "TrimDown"},
      {420, 459, 2, "TrimDown,TrimUp"},  // the wheel's middle row belongs to both halves
      {450, 445, 2, "FlapsUp"},
      {450, 470, 2, "FlapsDown"},
      {450, 470, 1, ""},
      {10, 450, 2, "CycleFuelSwitch"},
      {35, 450, 2, "SetIgnitionOff"},
      {42, 450, 2, "SetIgnitionOff"},
      {71, 450, 2, "SetIgnitionStart"},
      {78, 450, 2, "SetIgnitionStart"},
      {79, 450, 2, ""},
      {187, 450, 2, "ToggleTaxiLight"},
      {206, 450, 2, "ToggleTaxiLight"},
      {207, 450, 2, "ToggleLandingLight"},
      {240, 450, 2, "ToggleLeftBoost"},
      {260, 450, 2, "ToggleAvionicPower"},
      {10, 450, 1, ""},
      {300, 100, 2, ""},
  };
  for (int panelY : {0, 37}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Joined(ActionsAt(c.x, c.y, c.mode, panelY)), c.actions)
          << "(" << c.x << ", " << c.y << ") mode " << c.mode << " panelY " << panelY;
    }
  }
}

TEST_F(PanelMouseTest, Type5Nav2KnobFollowsTheAdfNavToggle) {
  gNav2Cdi.adfNavToggle = 1;
  EXPECT_EQ(Joined(ActionsAt(385, 410, 2, 0)), "Nav2,OBSDown");
  gNav2Cdi.adfNavToggle = 0;
  EXPECT_EQ(Joined(ActionsAt(400, 410, 2, 0)), "ADF,OBSUp");
}

TEST_F(PanelMouseTest, HsiCourseKnobTurnsTheBugTheOtherWayAndTheAutopilotFollows) {
  if (!AutopilotControl::Get()) AutopilotControl::Create();
  gHeadingCard.SetCourse(90);
  gHeadingCard.SetHeadingBug(200);
  EXPECT_EQ(Joined(ActionsAt(165, 410, 2, 0)), "PanelHsiCourseToObs");
  EXPECT_EQ(gHeadingCard.GetCourse(), 89);
  EXPECT_EQ(gHeadingCard.GetHeadingBug(), 201);
  ASSERT_NE(AutopilotControl::Get(), nullptr);
  EXPECT_EQ(AutopilotControl::Get()->GetHeadingBug(),
            static_cast<uint16_t>(gHeadingCard.GetHeadingBugAngle()));
  EXPECT_EQ(Joined(ActionsAt(270, 410, 3, 0)), "");  // the bug knob's right part
  EXPECT_EQ(gHeadingCard.GetHeadingBug(), 202);
  EXPECT_EQ(gHeadingCard.GetCourse(), 89);
  AutopilotControl::Destroy();
}

TEST_F(PanelMouseTest, DmeButtonAlreadyOnOnlyMarksTheDisplay) {
  for (int b = 0; b < 3; ++b) gDmeIndicator.button[b] = b == 0;
  gDmeDisplay.dirty = 0;
  int clicks = 0;
  static int* counter = nullptr;
  counter = &clicks;
  PanelActions::SetClickPlayer([](int, const PanelActions::ClickSound& s, int32_t pan, int32_t) {
    if (s.wave == 10012 && pan == 9500) ++*counter;
  });
  EXPECT_EQ(Joined(ActionsAt(560, 212, 2, 0)), "DME");
  EXPECT_EQ(gDmeDisplay.dirty, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Joined(ActionsAt(580, 212, 2, 0)), "DME,PanelDmeHold");
  EXPECT_EQ(gDmeIndicator.GetButton(1), 0);
  EXPECT_EQ(gDmeIndicator.GetButton(2), 1);
  EXPECT_EQ(clicks, 1);
  PanelActions::SetClickPlayer(nullptr);
}

}  // namespace

namespace {

TEST_F(PanelMouseTest, RightClickShowsThePopupOfTheSpotUnderIt) {
  struct Case {
    int x, y, id;
  };
  // COM1 wins over COM2 where they overlap; the strobe switch over the band above it.
  const Case cases[] = {{113, 250, 10014}, {130, 448, 10029}, {520, 292, 10000},
                        {520, 300, 10001}, {300, 100, 0},     {550, 150, 10011}};
  for (int panelY : {0, 37}) {
    GetAircraft()->SetPanelHeightMode0(171 + panelY);
    GetAircraft()->UpdatePanelY();
    ASSERT_EQ(GetAircraft()->GetPanelY(), panelY);
    for (const Case& c : cases) {
      PanelPopups popups;
      EXPECT_EQ(popups.HitTest(5, 0, c.x, c.y + panelY), c.id)
          << c.x << "," << c.y << " at " << panelY;
    }
  }
  // Through the mouse: the right release shows the help and clicks nothing.
  gHeard.clear();
  At(113, 250 + 37, panelmouse::kRightRelease);
  PanelMouse::OnClick();
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].action, panelmouse::kShowHelp);
  EXPECT_EQ(gHeard[0].value, 10014);
  PanelPopups popups;
  EXPECT_EQ(popups.HitTest(5, 2, 113, 250), 0);
  views.direction = 1;
  EXPECT_EQ(popups.HitTest(5, 0, 113, 250), 0);
  EXPECT_EQ(popups.HitTest(-1, 0, 113, 250), 0);
}

TEST(PanelPopupTables, EveryTableEndsAndOnlyTheDrawnPanelsHaveSpots) {
  struct Case {
    int type, which, rows;
    bool drawn;
  };
  const Case cases[] = {{5, 0, 50, true}, {0, 0, 49, false}, {1, 0, 54, false}, {2, 0, 49, false},
                        {2, 1, 9, true},  {2, 2, 10, true},  {3, 0, 64, false}, {4, 0, 63, false}};
  for (const Case& c : cases) {
    const PanelPopups::Row* row = PanelPopups::Table(c.type, c.which);
    int rows = 0;
    for (; row->helpId != -1; ++row, ++rows) {
      EXPECT_EQ(row->x1 <= row->x2 && row->y1 <= row->y2, c.drawn) << c.type << " " << rows;
      EXPECT_GE(row->helpId, 10000);
    }
    EXPECT_EQ(rows, c.rows) << c.type << " " << c.which;
  }
}

TEST(PanelPopupTables, SwappedBaronPanelShowsItsMetersNotTheRadios) {
  gSwapPanel = 1;
  PanelPopups popups;
  EXPECT_EQ(popups.ScanTable(PanelPopups::Table(2, 2), 500, 340), 10145);
  gSwapPanel = 0;
  EXPECT_EQ(popups.ScanTable(PanelPopups::Table(2, 1), 500, 380), 10154);
  EXPECT_EQ(popups.ScanTable(PanelPopups::Table(2, 1), 10, 10), 0);
}

// A right click on either single-engine panel finds a text with a topic to open for every spot,
// in every language's generated texts.
TEST(PanelPopupTables, EverySingleEngineSpotHasATextWithATopicInEveryLanguage) {
  for (char letter : {'e', 'f', 'g', 'i', 's'}) {
    std::string name = std::string(KESTRO_BINARY_DIR) + "/data/help/" + letter + "popups.bin";
    std::ifstream in(name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_TRUE(gContextHelp.UseTexts(std::move(bytes))) << name;
    for (int type : {5, 0}) {
      for (const PanelPopups::Row* row = PanelPopups::Table(type); row->helpId != -1; ++row) {
        int32_t topic = kNoTopic;
        std::string text = gContextHelp.Lookup(static_cast<uint32_t>(row->helpId), &topic);
        EXPECT_NE(topic, kNoTopic) << letter << " " << row->helpId << ": " << text;
        EXPECT_GT(text.size(), 20u) << letter << " " << row->helpId;
      }
    }
  }
  gContextHelp.Release();
}

}  // namespace
