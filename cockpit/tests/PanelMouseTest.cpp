/*
 * Sends mouse events to the cockpit panel and checks which actions run, by name, value and order.
 * The fixture loads an aircraft and installs a sink that appends each action it is given to
 * gHeard; a test then sets the shared PanelMouse::State() and calls either OnClick, which also
 * deals with the panel edge, the GPS and right clicks, or a hit tester directly. Lever and trim
 * drags outlive a single event and decide where the next one goes, so they are reset around each
 * test. The last tests look up the popup help tables and the texts behind them.
 */
#include "cockpit/PanelMouse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aircraft/tests/AircraftFixture.h"
#include "app/services/NavigationServices.h"
#include "aircraft/Autopilot.h"
#include "app/World.h"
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
// Global because the sink lambda captures nothing and has no other way to reach it; SetUp empties
// it before each test.
std::vector<Heard> gHeard;

class MouseScenery : public aircrafttest::FakeScenery {
 public:
  bool HaveCameraViews() override { return true; }
  void Apply() override { ++applied; }
  int applied = 0;
};

class GpsOver : public svc::NavigationService {
 public:
  // While open, the GPS covers x 0 to 99 from y 300 down, which takes in the master switch at (90,
  // 450).
  bool GpsHitTest(int x, int y) override { return open && x >= 0 && x < 100 && y >= 300; }
  bool open = false;
};

class PanelMouseTest : public aircrafttest::AircraftTestBase {
 protected:
  void SetUp() override {
    AircraftTestBase::SetUp();
    LoadAircraft();
    // Needs the loaded aircraft; the drag and click tests then count on a panel top of 171.
    GetAircraft()->UpdatePanelTop();
    gHeard.clear();
    panelmouse::SetActionSink([](const char* name, int value) {
      gHeard.push_back({name, value});
      // True means the setter accepted the value. A throttle setter that answers false ends its
      // drag, which a later test brings about on purpose.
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
    // Only the press records where it began and where the panel top was. The edge drag measures
    // the later holds from these, so a hold must not overwrite them.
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
    // OnClick has to see the release first; going idle before the call would lose the click.
    M().mode = panelmouse::kIdle;
  }
  // The actions one event at the point runs with the panel y offset given.
  static std::vector<std::string> ActionsAt(int x, int y, int mode, int panelY) {
    gHeard.clear();
    At(x, y + panelY, mode);
    // This goes round OnClick, so its checks for the panel edge and the GPS do not apply here.
    PanelMouse::DispatchByAircraft(panelY);
    std::vector<std::string> names;
    for (const Heard& h : gHeard) names.push_back(h.action);
    return names;
  }
  // One event on the hit tester of a type; held trims and levers stay held between events.
  static std::string EventOnType(int type, int x, int y, int mode, int panelY) {
    gHeard.clear();
    At(x, y + panelY, mode);
    M().panelY = panelY;
    PanelMouse::HitTestType(type);
    std::vector<std::string> names;
    for (const Heard& h : gHeard) names.push_back(h.action);
    return Joined(names);
  }
  static std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ",") + n;
    return s;
  }

  MouseScenery views;
  // Declared after the service it points to, so it is destroyed first and gives the slot up while
  // that object still lives.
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
  // y 100 is above the panel top of 171, so even a release does nothing.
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
  // A value is (479 - y) * 128 / 42, rounded down: 458 gives 64, 437 gives 128 and 400 gives 240.
  // The last is beyond the lever's 128 units and reaches the setter as it is.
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
  // The press alone already sets a value: (479 - 458) * 32 / 42 is 16.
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
  // The mouse is 60 below the press, so the height goes from 171 to 231. The next two holds would
  // give 469 and -10 and are held at 340 and 171.
  Hold(300, 241);
  EXPECT_EQ(aircraft.GetPanelHeightMode0(), 231);
  Hold(300, 479);
  EXPECT_EQ(aircraft.GetPanelHeightMode0(), 340);
  Hold(300, 0);
  EXPECT_EQ(aircraft.GetPanelHeightMode0(), 171);
  EXPECT_EQ(views.applied, 3);
  EXPECT_TRUE(gHeard.empty()) << "the drag clicks nothing under the mouse";
  // Cleared by hand, or the request left by the first drag would hide what the next press does.
  M().viewChangeRequest = 0;
  gCrashViewFlag = 1;
  Press(300, 181);
  EXPECT_EQ(M().viewChangeRequest, 0) << "not in the crash view";
}

// The type-5 spots, each at panel offsets 0 and 37.
TEST_F(PanelMouseTest, Type5HitTableRunsTheActionUnderThePoint) {
  // Mode 1 is a press, 2 a release and 3 a hold tick. The actions are joined with commas in the
  // order they run, and an empty string means none.
  struct Case {
    int x, y, mode;
    const char* actions;
  };
  // On a radio head the select action comes first, and the button's own action follows in the
  // modes it answers to: (528, 272) gives Comm1 on the press and Comm1,CommFlipStandby on the
  // release. Neighbouring pixels, such as y 237 and 238 or x 78 and 79, pin down the edges of the
  // spots.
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
  // At offset 37 the same spot is clicked 37 pixels lower, y 237 at 274, and must answer the same.
  for (int panelY : {0, 37}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Joined(ActionsAt(c.x, c.y, c.mode, panelY)), c.actions)
          << "(" << c.x << ", " << c.y << ") mode " << c.mode << " panelY " << panelY;
    }
  }
}

// The other panels' spots, each at panel offsets 0 and 37, every case from a fresh start.
TEST_F(PanelMouseTest, HitTablesOfTheOtherTypesRunTheActionUnderThePoint) {
  struct Case {
    int type, x, y, mode;
    const char* actions;
  };
  // The type picks the table, so no aircraft of that type has to be loaded. A spot can move with
  // the mode: on type 4 the ADF steps at (555, 418) while held, but at (570, 418) on release.
  const Case cases[] = {
      // The 172: heads with their offsets, the NAV2 knob on the ADF card, the switch row's gaps.
      {0, 530, 220, 2, "ToggleAudioCom1"},
      {0, 520, 255, 2, "Comm1,CommFlipStandby"},
      {0, 520, 255, 1, "Comm1"},
      {0, 520, 280, 2, "Comm2,CommFlipStandby"},
      {0, 610, 255, 2, "Nav1,ToggleIDT"},
      {0, 625, 294, 3, "Transponder,CommKHzUp"},
      {0, 545, 294, 3, "ADF,NavKHzUp"},
      {0, 120, 410, 2, "PanelHsiCourseToObs"},
      {0, 365, 290, 2, "Nav1,OBSDown"},
      {0, 255, 290, 3, "AltimeterUp"},
      {0, 366, 410, 2, "ADF,OBSDown"},
      {0, 400, 445, 2, "TrimDown"},
      {0, 430, 470, 2, "FlapsDown"},
      {0, 40, 450, 2, "SetIgnitionOff"},
      {0, 70, 450, 2, "SetIgnitionStart"},
      {0, 75, 450, 2, ""},
      {0, 85, 450, 2, "ToggleBatteryPower"},
      {0, 245, 440, 2, ""},  // the switch row's entry covers the knob's left edge
      {0, 260, 440, 2, "CarbHeatOff"},
      {0, 260, 470, 2, "CarbHeatOn"},
      // The Bonanza: the pitch rocker acts at the press and springs back at the release.
      {1, 530, 310, 2, "ToggleAudioCom1"},
      {1, 490, 420, 1, "PanelAutopilotPitchUpper"},
      {1, 490, 430, 1, "PanelAutopilotPitchLower"},
      {1, 490, 420, 2, "PanelAutopilotRockerBack"},
      {1, 505, 420, 2, "AutoPilotAltHold"},
      {1, 535, 335, 2, "Comm1,CommMHzUp"},
      {1, 590, 380, 2, "Nav2,NavFlipStandby"},
      {1, 380, 415, 2, "Nav2,OBSDown"},
      {1, 392, 305, 3, "ADF,OBSUp"},
      {1, 410, 450, 2, ""},
      {1, 450, 440, 2, "FlapsUp"},
      {1, 380, 470, 2, "TrimUp"},
      {1, 60, 450, 2, "SetIgnitionStart"},
      {1, 67, 450, 2, ""},
      {1, 10, 440, 2, ""},  // above the row's entry
      {1, 10, 445, 2, "CycleFuelSwitch"},
      {1, 250, 440, 2, "CloseCowlFlaps"},
      {1, 250, 470, 2, "OpenCowlFlaps"},
      {1, 300, 470, 2, ""},  // a release on an undragged lever
      // The Baron.
      {2, 530, 350, 2, "ToggleAudioCom1"},
      {2, 520, 390, 2, "Comm1,CommFlipStandby"},
      {2, 580, 445, 2, "Transponder,ToggleIdent"},
      {2, 370, 385, 3, "Nav2,OBSDown"},
      {2, 250, 270, 2, "AltimeterDown"},
      {2, 460, 470, 2, "FlapsDown"},
      {2, 390, 420, 2, ""},  // a release on a trim wheel that was not pressed
      {2, 10, 460, 2, "CycleFuelSwitch"},
      {2, 30, 460, 2, "CycleFuelSwitchRight"},
      {2, 90, 460, 2, "SetIgnitionStart"},
      {2, 130, 460, 2, "SetIgnitionStartRight"},
      {2, 10, 420, 2, "ToggleBatteryPower"},
      {2, 2, 420, 2, ""},
      {2, 10, 445, 2, ""},
      {2, 190, 420, 2, "ToggleSpeedBrake"},
      {2, 140, 460, 2, "ToggleLeftBoost"},
      {2, 190, 460, 2, "ToggleCowlFlaps"},
      // The King Air: the RMI buttons repeat while held; the keys are start switches.
      {3, 525, 420, 2, "Comm2,CommFlipStandby"},
      {3, 240, 260, 2, "AltimeterDown"},
      {3, 10, 360, 2, "RMI1"},
      {3, 80, 360, 3, "RMI2"},
      {3, 50, 360, 2, ""},
      {3, 10, 360, 1, ""},
      {3, 5, 410, 2, "ToggleBatteryPower"},
      {3, 90, 410, 2, "CycleFuelSwitchRight"},
      {3, 5, 460, 2, "SetIgnitionStart"},
      {3, 200, 460, 2, "ToggleRightBoost"},
      {3, 420, 400, 2, ""},
      // The jet: the heads shift their spots.
      {4, 5, 390, 2, "ToggleAudioCom1"},
      {4, 100, 390, 2, "ToggleAudioADF"},
      {4, 555, 338, 2, "Comm1,CommMHzUp"},
      {4, 545, 338, 2, "Comm1"},
      {4, 600, 385, 2, "Nav1,ToggleIDT"},
      {4, 530, 450, 2, "Transponder,ToggleIdent"},  // the shifted buttons overlap, IDENT first
      {4, 540, 455, 2, "Transponder,ToggleVFR"},
      {4, 605, 425, 2, "ADF,ToggleIDT"},
      {4, 570, 418, 2, "ADF,NavKHzUp"},
      {4, 555, 418, 3, "ADF,NavKHzUp"},  // held: the fine knob where it is unshifted
      {4, 570, 418, 3, "ADF"},
      {4, 450, 465, 2, "ToggleTemperature"},
      {4, 79, 420, 2, "CycleFuelSwitch"},
      {4, 80, 420, 2, "CycleFuelSwitchRight"},
      {4, 5, 447, 2, "ToggleBatteryPower"},
      {4, 5, 449, 2, "SetIgnitionStart"},
      {4, 180, 460, 2, "ToggleSpeedBrake"},
  };
  // With the toggle off, the shared knob belongs to the ADF, which the type 0 case at (366, 410)
  // expects.
  gNav2Cdi.adfNavToggle = 0;
  for (int panelY : {0, 37}) {
    for (const Case& c : cases) {
      // A lever or trim wheel left held by one case would otherwise take the next case's event.
      PanelMouse::ResetDrags();
      EXPECT_EQ(EventOnType(c.type, c.x, c.y, c.mode, panelY), c.actions)
          << "type " << c.type << " (" << c.x << ", " << c.y << ") mode " << c.mode << " panelY "
          << panelY;
    }
  }
}

TEST_F(PanelMouseTest, LowerControlsOfThe172CountOnlyBelowThePanelTop) {
  const int top = GetAircraft()->GetPanelTop();
  // The four points lie on the trim, the flaps, the ignition and the carb heat. With an offset
  // equal to the panel top they are silent; one pixel less and the ignition answers again. The OBS
  // knob higher up still works at the full offset.
  for (int x : {400, 430, 40, 260}) EXPECT_EQ(EventOnType(0, x, 450, 2, top), "") << x;
  EXPECT_EQ(EventOnType(0, 365, 290, 2, top), "Nav1,OBSDown");
  EXPECT_EQ(EventOnType(0, 40, 450, 2, top - 1), "SetIgnitionOff");
}

TEST_F(PanelMouseTest, SwappedLowerPanelSilencesOnlyTheRadioStack) {
  // For each of the three types one radio point goes silent, while a gauge or switch on the same
  // panel still answers.
  gSwapPanel = 1;
  EXPECT_EQ(EventOnType(2, 520, 390, 2, 0), "");
  EXPECT_EQ(EventOnType(3, 525, 420, 2, 0), "");
  EXPECT_EQ(EventOnType(4, 555, 338, 2, 0), "");
  EXPECT_EQ(EventOnType(2, 250, 270, 2, 0), "AltimeterDown");
  EXPECT_EQ(EventOnType(3, 10, 360, 2, 0), "RMI1");
  EXPECT_EQ(EventOnType(4, 180, 460, 2, 0), "ToggleSpeedBrake");
  gSwapPanel = 0;
  EXPECT_EQ(EventOnType(2, 520, 390, 2, 0), "Comm1,CommFlipStandby");
}

TEST_F(PanelMouseTest, HeldTrimKeepsTheEventsUntilItsRelease) {
  // The Baron's elevator trim: upper half y 409 .. 432.
  EXPECT_EQ(EventOnType(2, 390, 420, 1, 0), "");
  // The press only took hold of the wheel; the steps come from the hold ticks, one each.
  EXPECT_EQ(EventOnType(2, 390, 420, 3, 0), "TrimDown");
  EXPECT_EQ(EventOnType(2, 390, 420, 3, 0), "TrimDown");
  EXPECT_EQ(EventOnType(2, 10, 420, 3, 0), "") << "held over the master switch: no switch";
  // A release away from the wheel ends the hold and also works the switch under the mouse.
  EXPECT_EQ(EventOnType(2, 10, 420, 2, 0), "ToggleBatteryPower");
  EXPECT_EQ(EventOnType(2, 390, 420, 3, 0), "") << "the hold ended";
  // A release on the held control is its last event; the King Air's aileron trim splits.
  EXPECT_EQ(EventOnType(3, 390, 470, 1, 0), "");
  // Released on the control itself, the trim steps once more and then lets go, so the following
  // tick does nothing.
  EXPECT_EQ(EventOnType(3, 390, 470, 2, 0), "AileronTrimLeft");
  EXPECT_EQ(EventOnType(3, 390, 470, 3, 0), "");
  EXPECT_EQ(EventOnType(4, 370, 450, 1, 0), "");
  EXPECT_EQ(EventOnType(4, 370, 450, 3, 0), "RudderTrimRight");
}

TEST_F(PanelMouseTest, TwinLeversDragTheirOwnSideAndFollowTheLink) {
  // The Baron's second propeller (306, 408)-(328, 480): 32 units over 72 pixels.
  EXPECT_EQ(EventOnType(2, 310, 440, 1, 0), "SetPropLever2");
  // (480 - 440) * 32 / 72 is 17.8, cut to 17; at y 301 it is 179 * 32 / 72, cut to 79.
  EXPECT_EQ(gHeard[0].value, 17);
  EXPECT_EQ(PanelMouse::TwinLeverDrag(), 16);
  // x 100 is far from the lever, so only the drag begun by the press can send this event to it.
  EXPECT_EQ(EventOnType(2, 100, 301, 3, 0), "SetPropLever2");
  EXPECT_EQ(gHeard[0].value, 79);  // far above the lever: the setter clamps
  EXPECT_EQ(EventOnType(2, 100, 420, 2, 0), "ToggleBeaconLight");
  EXPECT_EQ(PanelMouse::TwinLeverDrag(), 0);
  gWorld.SetEnginesLinked(1);
  // With the engines linked, the lever under the mouse is set first and its partner follows.
  EXPECT_EQ(EventOnType(2, 360, 480, 1, 0), "SetMixtureLever2,SetMixtureLever1");
  gWorld.SetEnginesLinked(0);
  PanelMouse::ResetDrags();
  EXPECT_EQ(EventOnType(4, 320, 420, 1, 0), "SetThrottleLeversRight");
  EXPECT_EQ(gHeard[0].value, 94);
}

TEST_F(PanelMouseTest, RefusingThrottleSetterEndsTheDrag) {
  panelmouse::SetActionSink([](const char* name, int value) {
    gHeard.push_back({name, value});
    return std::string(name) != "SetThrottleLevers";
  });
  Press(300, 479);
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(PanelMouse::SingleLeverDrag(), 0);
  gHeard.clear();
  // Were the drag still on, this hold would set the throttle to 128.
  Hold(100, 437);
  EXPECT_TRUE(gHeard.empty()) << "no lever is dragged any more";
  // The mixture's setter never refuses.
  Press(400, 458);
  EXPECT_EQ(PanelMouse::SingleLeverDrag(), 4);
}

TEST_F(PanelMouseTest, Type5Nav2KnobFollowsTheAdfNavToggle) {
  // The knob's spot is shared: the flag decides whether NAV2 or ADF is selected, and the side of
  // the knob whether OBS goes down or up.
  gNav2Cdi.adfNavToggle = 1;
  EXPECT_EQ(Joined(ActionsAt(385, 410, 2, 0)), "Nav2,OBSDown");
  gNav2Cdi.adfNavToggle = 0;
  EXPECT_EQ(Joined(ActionsAt(400, 410, 2, 0)), "ADF,OBSUp");
}

TEST_F(PanelMouseTest, HsiCourseKnobTurnsTheBugTheOtherWayAndTheAutopilotFollows) {
  // The course knob passes the heading bug on to the autopilot, so one must exist for that to be
  // seen.
  if (!AutopilotControl::Get()) AutopilotControl::Create();
  gHeadingCard.SetCourse(90);
  gHeadingCard.SetHeadingBug(200);
  EXPECT_EQ(Joined(ActionsAt(165, 410, 2, 0)), "PanelHsiCourseToObs");
  EXPECT_EQ(gHeadingCard.GetCourse(), 89);
  EXPECT_EQ(gHeadingCard.GetHeadingBug(), 201);
  ASSERT_NE(AutopilotControl::Get(), nullptr);
  EXPECT_EQ(AutopilotControl::Get()->GetHeadingBug(),
            static_cast<uint16_t>(gHeadingCard.GetHeadingBugAngle()));
  // The bug knob turns the card without going through the action sink, so nothing is heard
  // although the bug moves from 201 to 202.
  EXPECT_EQ(Joined(ActionsAt(270, 410, 3, 0)), "");  // the bug knob's right part
  EXPECT_EQ(gHeadingCard.GetHeadingBug(), 202);
  EXPECT_EQ(gHeadingCard.GetCourse(), 89);
  // The autopilot is a single shared object; left behind, it would still be there for the tests
  // that follow.
  AutopilotControl::Destroy();
}

TEST_F(PanelMouseTest, DmeButtonAlreadyOnOnlyMarksTheDisplay) {
  for (int b = 0; b < 3; ++b) gDmeIndicator.button[b] = b == 0;
  gDmeDisplay.dirty = 0;
  int clicks = 0;
  // The player lambda captures nothing, so the count is reached through a static pointer, aimed
  // anew at the local on each run.
  static int* counter = nullptr;
  counter = &clicks;
  PanelActions::SetClickPlayer([](int, const PanelActions::ClickSound& s, int32_t pan, int32_t) {
    if (s.wave == 10012 && pan == 9500) ++*counter;
  });
  // Button 0 is on already, so the display is marked for redrawing but no click sounds.
  EXPECT_EQ(Joined(ActionsAt(560, 212, 2, 0)), "DME");
  EXPECT_EQ(gDmeDisplay.dirty, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Joined(ActionsAt(580, 212, 2, 0)), "DME,PanelDmeHold");
  EXPECT_EQ(gDmeIndicator.GetButton(1), 0);
  EXPECT_EQ(gDmeIndicator.GetButton(2), 1);
  EXPECT_EQ(clicks, 1);
  // The static pointer refers to a local of this test, so the player has to go before the test
  // returns.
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
    // The panel offset is worked out from the height, so the height is set first; 171 + 37 gives
    // an offset of 37.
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
  // The loop left the panel at offset 37, so the spot listed at (113, 250) is now 37 lower.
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
    // The walk stops only at a row whose helpId is -1; the count then shows that the end is where
    // it belongs.
    for (; row->helpId != -1; ++row, ++rows) {
      // In a table not marked drawn, each row has a reversed pair of edges, so its rectangle holds
      // no point.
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
        // Starts as no topic, so a lookup that leaves it alone fails the check below.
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
