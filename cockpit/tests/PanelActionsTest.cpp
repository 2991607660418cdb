/*
 * Runs cockpit actions by name, as a key press would, and checks the global gauges, the flight
 * model state and the clicks they leave behind. A recording click player stands in for the sound
 * output and appends each request to gHeard, so a test can check both what was heard and that
 * nothing was. Gauges, voices and fuel selection are process-wide, which is why the fixture resets
 * them before each test. Several tests depend on the order of their actions, since one switch's
 * state decides what the next one does.
 */
#include "cockpit/PanelActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aircraft/Aircraft.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/World.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyTables.h"
#include "app/services/SceneryServices.h"
#include "app/sound/SoundSystem.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace {

// One click request as the player received it, with the voice number kept beside the sound's own
// settings.
struct Heard {
  int voice;
  int wave, pan, volume, priority;
};
std::vector<Heard> gHeard;

// Stands in for the scenery service and notes what a repair asks of the view.
class RecordingViews : public svc::SceneryService {
 public:
  void Apply() override { ++applied; }
  // Mode and direction are packed into one number, so mode 2 with direction 3 would be stored as
  // 23 and one vector compare checks both.
  void SetMode(int mode, int direction) override { modes.push_back(mode * 10 + direction); }
  void SetLookDirection(int direction, int flag) override { looks.push_back(direction + flag); }
  int applied = 0;
  std::vector<int> modes, looks;
};

class PanelActionsTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    ResetFlightModelGlobals();
    gHeard.clear();
    // Installed before any action runs; TearDown passes nullptr to take it out again.
    PanelActions::SetClickPlayer(
        [](int voice, const PanelActions::ClickSound& s, int32_t pan, int32_t volume) {
          gHeard.push_back({voice, s.wave, pan, volume, s.priority});
        });
    for (int i = 0; i < gPanelGaugeCount; ++i) {
      PanelGauge& g = *gPanelGauges[i];
      g.switchState = 0, g.position = 0, g.dirty = 0;
      for (int& b : g.button) b = 0;
    }
    // An engine whose start voice runs without its running voice counts as starting and blocks the
    // ignition actions, so voices left on by another test would change the results.
    for (int v = 0; v < 4; ++v) gSoundSystem.GetVoice(v).engineOn = 0;
    gFuelSelection = gFuelSelectionLeft = gFuelSelectionRight = 0;
    gMagnetoDrop1 = 0;
  }
  void TearDown() override {
    PanelActions::SetClickPlayer(nullptr);
    for (int v = 0; v < 4; ++v) gSoundSystem.GetVoice(v).engineOn = 0;
    SetAircraft(nullptr);
    ResetFlightModelGlobals();
    gWorld.Reset();
    ScratchTest::TearDown();
  }
  // A failed assertion here returns from this helper only, so the calling test carries on; the
  // name is printed to show which action was unknown.
  static void Run(const char* name) { ASSERT_TRUE(PanelActions::Run(name)) << name; }
};

// The key table and the action table are parallel: entry i of both must carry the same name. The
// codes array fixes the order as well as the keys, so inserting or moving an action means changing
// it at the same position.
TEST_F(PanelActionsTest, KeyTableHoldsTheThirtyEightActionsByTheirKeys) {
  int count = 0;
  const KeyBinding* keys = GetPanelKeyBindings(&count);
  ASSERT_EQ(count, PanelActions::kActionCount);
  const uint32_t codes[] = {0xDC,    0x400DC, 0x1B,    0x10037, 0x100BC, 0x100BE, 0x10045, 0x09,
                            0x46,    0x40046, 0x31,    0x32,    0x33,    0x34,    0x35,    0x36,
                            0x37,    0x38,    0x39,    0x43,    0x48,    0x54,    0x58,    0x5A,
                            0x4F,    0x57,    0x53,    0x51,    0x45,    0x4004F, 0x40057, 0x40053,
                            0x40051, 0x40045, 0x4004C, 0x4004D, 0x4004E, 0x40052};
  std::set<std::string> names;
  std::set<int> strings;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(keys[i].code, codes[i]) << keys[i].name;
    EXPECT_NE(keys[i].handler, nullptr) << keys[i].name;
    EXPECT_STREQ(keys[i].name, PanelActions::kActions[i].name);
    EXPECT_NE(PanelActions::kActions[i].run, nullptr) << keys[i].name;
    names.insert(keys[i].name);
    strings.insert(PanelActions::kActions[i].nameStringId);
  }
  // A set drops duplicates, so a size equal to the count proves that no two entries share a name.
  EXPECT_EQ(names.size(), static_cast<size_t>(count));
  EXPECT_EQ(strings.size(), static_cast<size_t>(count));  // each action its own shown name
  EXPECT_FALSE(PanelActions::Run("NoSuchAction"));
}

// Runs each action once and expects exactly one click on voice 5. A null gauge marks an action
// that isn't a plain on and off switch; its effect is checked after the loop.
TEST_F(PanelActionsTest, SwitchesToggleAndClickFromTheClickTable) {
  struct Case {
    const char* action;
    PanelGauge* gauge;
    int wave, pan, volume, priority;
  };
  // Without an aircraft the panel is the 172R's.
  const Case cases[] = {
      {"TogglePitotHeat", &gPitotHeatSwitch, 10023, -6000, -50, 0},
      {"ToggleStrobeLight", &gStrobeSwitch, 10023, -5000, -50, 0},
      {"ToggleBeaconLight", &gBeaconSwitch, 10023, -4000, -50, 0},
      {"ToggleNavLight", &gNavLightsSwitch, 10023, -3000, -50, 0},
      {"ToggleTaxiLight", &gTaxiLightSwitch, 10023, -2000, -50, 0},
      {"ToggleLandingLight", &gLandingLightSwitch, 10023, -1000, -50, 0},
      {"ToggleLeftBoost", &gFuelBoostLeftSwitch, 10023, -300, -50, 0},
      {"ToggleBatteryPower", &gMasterSwitch, 10023, -8000, -50, 0},
      {"ToggleAvionicPower", &gAvionicsSwitch, 10023, -250, -50, 0},
      {"ToggleTemperature", nullptr, 10012, 500, -300, 0},
      {"CycleFuelSwitch", nullptr, 10014, -10000, -50, 0},
      {"SetIgnitionBothMag", nullptr, 10015, -9000, -50, 0},
  };
  for (const Case& c : cases) {
    gHeard.clear();
    // The battery case just before has turned the master on. With it on, the avionics switch would
    // add a second sound and break the count of one, so the master is forced off for that case
    // alone.
    gMasterSwitch.switchState = c.gauge == &gAvionicsSwitch ? 0 : gMasterSwitch.switchState;
    const int before = c.gauge ? c.gauge->IsOn() : 0;
    Run(c.action);
    if (c.gauge) {
      EXPECT_EQ(c.gauge->IsOn(), !before) << c.action;
    }
    ASSERT_EQ(gHeard.size(), 1u) << c.action;
    EXPECT_EQ(gHeard[0].voice, 5) << c.action;
    EXPECT_EQ(gHeard[0].wave, c.wave) << c.action;
    EXPECT_EQ(gHeard[0].pan, c.pan) << c.action;
    EXPECT_EQ(gHeard[0].volume, c.volume) << c.action;
    EXPECT_EQ(gHeard[0].priority, c.priority) << c.action;
  }
  EXPECT_EQ(gOutsideAirTempGauge.GetButton(1), 1);
  // The selector starts at 0 and one cycle moves it to 1.
  EXPECT_EQ(gFuelSelector.GetPosition(), 1);
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 3);
  // The 172R has no speed brake, prop sync or right pump.
  gHeard.clear();
  // Run still returns true for both names, so an action this panel lacks is accepted and simply
  // stays silent.
  Run("ToggleSpeedBrake");
  Run("ToggleRightBoost");
  EXPECT_TRUE(gHeard.empty());
}

TEST_F(PanelActionsTest, AvionicsBusHumsOnTheLastVoiceAndRedrawsEveryBuffer) {
  // The avionics bus is live only with both switches on, so the master is set first and the next
  // action completes the pair.
  gMasterSwitch.switchState = 1;
  gPanelRefreshCountdown = 0;
  Run("ToggleAvionicPower");
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[1].voice, 6);
  EXPECT_EQ(gHeard[1].wave, 10007);
  EXPECT_EQ(gHeard[1].pan, 8000);
  EXPECT_EQ(gHeard[1].volume, -2600);
  EXPECT_EQ(gHeard[1].priority, 20);
  // The countdown is loaded with the number of buffers, so that each of them is repainted with the
  // changed instruments.
  EXPECT_EQ(gPanelRefreshCountdown, gPanelBufferCount);
  gHeard.clear();
  Run("ToggleBatteryPower");  // master off under powered avionics
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[1].wave, 10006);
  EXPECT_EQ(gHeard[1].volume, -3000);
  gHeard.clear();
  Run("ToggleAvionicPower");  // with the master off: only the switch
  EXPECT_EQ(gHeard.size(), 1u);
}

// Turning to the position already held makes no second click but still recomputes the drop. The
// expected drops are proportional to FME1n1: the right magneto loses 6.5 percent, 130 of 2000 or
// 65 of 1000, the left one 6 percent, 60 of 1000, and both together nothing.
TEST_F(PanelActionsTest, MagnetosClickOnceAndRecomputeTheDrop) {
  gFlightModelState.FME1n1 = 2000;
  Run("SetIgnitionRightMag");
  Run("SetIgnitionRightMag");
  EXPECT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 1);
  EXPECT_EQ(gMagnetoDrop1, 130);
  gFlightModelState.FME1n1 = 1000;
  Run("SetIgnitionRightMag");
  EXPECT_EQ(gMagnetoDrop1, 65);
  Run("SetIgnitionLeftMag");
  EXPECT_EQ(gMagnetoDrop1, 60);
  Run("SetIgnitionBothMag");
  EXPECT_EQ(gMagnetoDrop1, 0);
}

TEST_F(PanelActionsTest, IgnitionWaitsWhileTheEngineIsStarting) {
  gSoundSystem.GetVoice(0).engineOn = 1;  // start sound runs, running sound not yet
  // Checks the precondition itself, so that a change in how starting is detected isn't mistaken
  // for a fault in the ignition actions.
  ASSERT_TRUE(PanelActions::IsEngineStarting(1));
  for (const char* action : {"SetIgnitionOff", "SetIgnitionRightMag", "SetIgnitionLeftMag",
                             "SetIgnitionBothMag", "SetIgnitionStart"})
    Run(action);
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 0);
  EXPECT_TRUE(gHeard.empty());
  gSoundSystem.GetVoice(1).engineOn = 1;  // running
  Run("SetIgnitionBothMag");
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 3);
}

TEST_F(PanelActionsTest, StartNeedsFuelOnTheSelectedTank) {
  int started = 0;
  // The hook's lambda captures nothing, so it reaches the local count through a static pointer,
  // which needs no capture.
  static int* counter = nullptr;
  counter = &started;
  GetPanelActionHooks().startEngine1 = [] { ++*counter; };
  gFuelSelection = 1;  // left tank, empty
  // Only the second tank holds fuel, so the same start fails on selection 1 and succeeds on
  // selection 0.
  gFlightModelState.FMFuel1 = 0, gFlightModelState.FMFuel2 = 500;
  Run("SetIgnitionStart");
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 0);
  EXPECT_TRUE(gHeard.empty());
  EXPECT_EQ(started, 0);
  gFuelSelection = 0;  // both: fuel in one of them is enough
  Run("SetIgnitionStart");
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 4);
  EXPECT_EQ(started, 1);
  // Puts the key back to both magnetos, so that a start refused after the crash shows as 3 and not
  // as the 4 left by the start above.
  gIgnitionSwitch.position = 3;
  gAircraftCrashed = 1;
  Run("SetIgnitionStart");
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 3);
  // The hook writes through a pointer to this test's local count, so it must be gone before the
  // function returns.
  GetPanelActionHooks().startEngine1 = nullptr;
}

// Sets the knob on each limit and turns it outward, which must change nothing; a turn inward moves
// it by one, from 2810 to 2811.
TEST_F(PanelActionsTest, AltimeterKnobStopsAtItsLimits) {
  gAltimeterGauge.altimeterSetting = 3100;
  Run("AltimeterUp");
  EXPECT_EQ(gAltimeterGauge.GetAltimeterSetting(), 3100);
  gAltimeterGauge.altimeterSetting = 2810;
  Run("AltimeterDown");
  EXPECT_EQ(gAltimeterGauge.GetAltimeterSetting(), 2810);
  Run("AltimeterUp");
  EXPECT_EQ(gAltimeterGauge.GetAltimeterSetting(), 2811);
}

// Button 1 holds the clock's mode and button 2 whether the timer runs. The first press comes in
// the wrong mode and is ignored; the next one starts the timer and clears the world's elapsed
// seconds from 50 to 0, and another stops it.
TEST_F(PanelActionsTest, ElapsedTimerStartsOnlyInItsMode) {
  gWorld.SetElapsedSeconds(50);
  Run("CycleElapseTime");
  EXPECT_EQ(gClock.GetButton(2), 0);
  gClock.SetButton(1, 1);
  Run("CycleElapseTime");
  EXPECT_EQ(gClock.GetButton(2), 1);
  EXPECT_EQ(gWorld.GetElapsedSeconds(), 0);
  Run("CycleElapseTime");
  EXPECT_EQ(gClock.GetButton(2), 0);
}

TEST_F(PanelActionsTest, RepairWaitsForTheCrashPictureThenLeavesTheAircraftColdAndDark) {
  // Declared before the slot, so it is destroyed after it and outlives its registration as the
  // service.
  RecordingViews views;
  testsupport::ScopedService<svc::SceneryService> slot(&views);
  SetAircraft(std::make_unique<Aircraft>());
  // Borrowed pointer: ownership went to SetAircraft, and TearDown ends it by setting nullptr.
  Aircraft* aircraft = GetAircraft();
  gAircraftCrashed = 1;
  gCrashViewFlag = 1;
  gMasterSwitch.switchState = gAvionicsSwitch.switchState = gLandingLightSwitch.switchState = 1;
  gIgnitionSwitch.position = 3;
  gFlightModelState.FMIAS = 12345;
  gFlightModelState.FMGear = 0;
  gElevatorTrim = 40;
  Run("RepairPlane");
  EXPECT_EQ(gAircraftCrashed, 1);  // the crash picture is not drawn yet
  EXPECT_EQ(gMasterSwitch.IsOn(), 1);
  EXPECT_EQ(views.applied, 0);

  // Marks the crash picture as drawn, the one thing the first attempt lacked; everything else is
  // unchanged.
  aircraft->SetPanelDrawn(1);
  Run("RepairPlane");
  EXPECT_EQ(gAircraftCrashed, 0);
  EXPECT_EQ(gCrashViewFlag, 0);
  EXPECT_EQ(aircraft->IsPanelDrawn(), 0);
  EXPECT_EQ(gFlightModelState.FMGear, 1);
  EXPECT_EQ(gFlightModelState.FMOTG, 1);
  EXPECT_EQ(gFlightModelState.FMIAS, 0);
  EXPECT_EQ(gElevatorTrim, 0);
  for (PanelGauge* g : {&gMasterSwitch, &gAvionicsSwitch, &gLandingLightSwitch})
    EXPECT_EQ(g->IsOn(), 0);
  EXPECT_EQ(gIgnitionSwitch.GetPosition(), 0);
  EXPECT_EQ(views.applied, 1);
  // A single entry of 0 means SetMode was called exactly once, with mode 0 and direction 0.
  EXPECT_EQ(views.modes, std::vector<int>{0});
  EXPECT_EQ(views.looks, std::vector<int>{0});
}

}  // namespace
