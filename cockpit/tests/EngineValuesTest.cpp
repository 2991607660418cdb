/*
 * Calls PanelController's engine functions one at a time and checks what they leave in the gauges,
 * the flight model state and the engine voices. A test sets lever positions, switches and
 * gFlightModelState by hand, makes the call, then reads needles and flags, so neither drawing nor
 * a flight session takes part. Gauges and model are globals shared by the tests, which is why the
 * fixture clears them around each one. Sound requests go to a recorder installed as the engine
 * sound service for the life of the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircraft/flightmodel/AeroForces.h"
#include "aircraft/flightmodel/EngineModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/services/EngineSoundServices.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelEngines.h"
#include "cockpit/PanelGauge.h"
#include "testsupport/ScopedService.h"

namespace {

// The engine voices' flags as the sound system keeps them, with every tone and start sound
// recorded.
struct RecordingVoices : svc::EngineSoundService {
  void UpdateEngineTone(int voice, int16_t value, int16_t type, int engine) override {
    tones.push_back({voice, value, type, engine});
  }
  void StartEngineSound(int engine) override {
    starts.push_back(engine);
    // Passing the call on to the base keeps the service's own handling of the voices at work;
    // without it the tests would see the log but not the state that the panel code reads back.
    EngineSoundService::StartEngineSound(engine);
  }
  void RequestStop(int voice) override {
    stops.push_back(voice);
    EngineSoundService::RequestStop(voice);
  }
  struct Tone {
    int voice, value, type, engine;
  };
  std::vector<Tone> tones;
  std::vector<int> starts, stops;
};

class EngineValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFlightModelGlobals();
    for (int i = 0; i < gPanelGaugeCount; ++i) {
      PanelGauge& g = *gPanelGauges[i];
      g.position = g.needle1 = g.displayValue = g.value2 = 0;
      g.value = g.switchState = g.toggleState = g.forceRedraw = 0;
    }
    // The default is power on, because a dead master refuses the start and holds the fuel gauges
    // and load meters at 0.
    gMasterSwitch.TurnOn();
    gAircraftCrashed = 0;
  }
  void TearDown() override {
    ResetFlightModelGlobals();
    gAircraftCrashed = 0;
    PanelController::SetStarvationCount(0);
  }
  // A running engine is two things here, the voice flags and bit 0 of FMEngines. The panel code
  // reads both, so a test that sets just one gets a half-running engine.
  void Run() {
    voices.SetVoiceRunning(1, 1);
    voices.SetVoiceRunning(2, 1);
    Fm().FMEngines = 1;
  }
  static FlightModelState& Fm() { return gFlightModelState; }
  RecordingVoices voices;
  // Declared after voices so that it is destroyed first, while the object it points to still
  // exists.
  testsupport::ScopedService<svc::EngineSoundService> slot{&voices};
};

TEST_F(EngineValuesTest, ThrottleAndMixtureLevers) {
  Run();
  // 127 is the top of the throttle lever's travel and 31 of the mixture's; both come out as 15 on
  // the display scale.
  gThrottleLever1.position = 127;
  PanelController::ApplyThrottle1();
  EXPECT_EQ(Fm().FMThrot, 32767);
  EXPECT_EQ(gThrottleLever1.displayValue, 15);
  // A saved flight's lever far past the slot gives full throttle, not a wrapped word.
  gThrottleLever1.position = 900;
  PanelController::ApplyThrottle1();
  EXPECT_EQ(Fm().FMThrot, 32767);
  gAircraftCrashed = 1;
  gThrottleLever1.position = 0;
  PanelController::ApplyThrottle1();
  EXPECT_EQ(Fm().FMThrot, 32767) << "a crashed aircraft keeps its throttle";
  // The crash blocks only the way to the flight model: the lever on the panel still follows its
  // position down to 0.
  EXPECT_EQ(gThrottleLever1.displayValue, 0);

  gMixtureLever1.position = 31;
  PanelController::ApplyMixture1();
  EXPECT_EQ(gMixtureLever1.displayValue, 15);
  EXPECT_EQ(Fm().FMEngines, 1);
  gMixtureLever1.position = 0;
  PanelController::ApplyMixture1();
  EXPECT_EQ(Fm().FMEngines, 0);
  EXPECT_EQ(gOilPressureGauge1.needle1, 0);
  // Voice 2 is asked to stop once, by the cut-off; the earlier call at full mixture asked for
  // nothing.
  EXPECT_EQ(voices.stops, std::vector<int>{2});
}

TEST_F(EngineValuesTest, StartAndStopFromThePanel) {
  gMasterSwitch.TurnOff();
  PanelController::StartEngine1();
  EXPECT_TRUE(voices.starts.empty()) << "no start without the master";
  gMasterSwitch.TurnOn();
  gOilTempGauge.needle1 = 2;
  PanelController::StartEngine1();
  EXPECT_EQ(voices.starts, std::vector<int>{1});
  EXPECT_TRUE(voices.IsVoiceRunning(1));
  EXPECT_EQ(gOilPressureGauge1.needle1, 5);
  // Starting lifts a cold oil temperature needle from 2 to 5. The stop further down leaves a warm
  // one at 20 and drops just the pressure.
  EXPECT_EQ(gOilTempGauge.needle1, 5);
  PanelController::StartEngine1();
  EXPECT_EQ(voices.starts.size(), 1u) << "a started engine is not started again";

  Run();
  gOilTempGauge.needle1 = 20;
  // The return value tells whether anything was stopped: 0xFF for a real stop, 0 when the engine
  // was already off.
  EXPECT_EQ(PanelController::StopEngine1(), 0xFF);
  EXPECT_EQ(gOilPressureGauge1.needle1, 0);
  EXPECT_EQ(gOilTempGauge.needle1, 20);
  EXPECT_FALSE(voices.IsVoiceRunning(2));
  // Stopping a stopped engine changes nothing.
  gOilPressureGauge1.needle1 = 9;
  // The bit is put back by hand to show that the voices, not FMEngines, decide whether there is an
  // engine to stop, and that a refused stop leaves model and gauge alone.
  Fm().FMEngines = 1;
  EXPECT_EQ(PanelController::StopEngine1(), 0);
  EXPECT_EQ(gOilPressureGauge1.needle1, 9);
  EXPECT_EQ(Fm().FMEngines, 1);
  EXPECT_EQ(voices.stops.size(), 1u);
}

TEST_F(EngineValuesTest, TachometerTargetSmoothingAndTone) {
  Run();
  gTachometer1.value = 230;
  Fm().FMAdjTach = 100;
  PanelController::UpdateEngines(5);
  ASSERT_EQ(voices.tones.size(), 1u);
  EXPECT_EQ(voices.tones[0].voice, 2);
  EXPECT_EQ(voices.tones[0].value, 15) << "target 232 is raised to 260";
  // Each update covers a sixth of the remaining distance in whole numbers: from 230 to 260 that is
  // 30 / 6 = 5, and from 230 to 449 it is 219 / 6 = 36.
  EXPECT_EQ(gTachometer1.value, 230 + 30 / 6);

  gTachometer1.value = 230;
  Fm().FMAdjTach = 3000;
  PanelController::UpdateEngines(5);
  EXPECT_EQ(gTachometer1.value, 266) << "a sixth of 219 first";
  std::vector<int> steps;
  // The limit of 100 updates makes a needle that never arrives fail the check below instead of
  // hanging the test.
  for (int i = 0; i < 100 && gTachometer1.value != 449; ++i) {
    const int before = gTachometer1.value;
    PanelController::UpdateEngines(5);
    steps.push_back(gTachometer1.value - before);
  }
  ASSERT_EQ(gTachometer1.value, 449);
  // Under six units away a sixth truncates to 0, so the needle must still move by one or it would
  // stick short of 449.
  EXPECT_EQ(steps.back(), 1);
  // A forced redraw skips the smoothing, so the needle falls from 449 to 230 in one update. With
  // FMAdjTach at 0 the target is 230 itself, not the raised 260.
  gTachometer1.SetForceRedraw(1);
  Fm().FMAdjTach = 0;
  PanelController::UpdateEngines(5);
  EXPECT_EQ(gTachometer1.value, 230);
  EXPECT_EQ(voices.tones.back().value, 0);
}

TEST_F(EngineValuesTest, FuelOilFlowAndExhaustValues) {
  Run();
  Fm().FMFuel1 = 18501;
  Fm().FMFuel2 = 9250;
  PanelController::UpdateFuelGauges(5);
  EXPECT_EQ(gFuelGaugeLeft.needle1, 40);
  // 9250 is a hair under half of 18501, and the scale truncates, so the needle shows 19 and not
  // 20.
  EXPECT_EQ(gFuelGaugeRight.needle1, 19);
  gMasterSwitch.TurnOff();
  PanelController::UpdateFuelGauges(5);
  EXPECT_EQ(gFuelGaugeLeft.needle1, 0);
  EXPECT_EQ(gFuelGaugeRight.needle1, 0);
  gMasterSwitch.TurnOn();

  Fm().FMThrot = 16384;
  gEnginePower1 = 120;
  PanelController::UpdateEngineGauges(5);
  EXPECT_EQ(gOilPressureGauge1.needle1, 3 + 16);
  // 120 * 2.1 * 2.2 / 60 is 9.24, stored as 9.
  EXPECT_EQ(gFuelFlowGauge1.needle1, static_cast<int>(120 * 2.1 * 2.2 / 60));

  // Before the engine model runs there is no full-rich flow: no division by it.
  gFuelFlowFull1 = gFuelFlowLean1 = 0;
  Fm().FME1n1 = 3000;
  gMixtureLever1.position = 4;
  PanelController::UpdateExhaustTemperature(5);
  EXPECT_EQ(gEgtGauge1.needle1, 26 - 4);
  gFuelFlowFull1 = 200;
  gFuelFlowLean1 = 150;
  gMixtureLever1.position = 24;
  PanelController::UpdateExhaustTemperature(5);
  EXPECT_EQ(gEgtGauge1.needle1, 26);
  Fm().FMEngines = 0;
  PanelController::UpdateExhaustTemperature(5);
  EXPECT_EQ(gEgtGauge1.needle1, 0);

  gAlphaDegrees = 30;
  PanelController::UpdateAngleOfAttack(4);
  EXPECT_EQ(gAngleOfAttackGauge.value, 100);
  EXPECT_EQ(gAttitudeGauge.value, 22);
}

TEST_F(EngineValuesTest, LoadMetersAndManifoldPressureByType) {
  // Bit 0 of engines is the first engine and bit 1 the second. A stopped engine's meter does not
  // fall to zero on types 1 to 4: on type 2 it reads 17 against 24 running, on type 3 21 against
  // 30. Type 5 shows nothing on either.
  struct Case {
    int type, engines, meter1, meter2;
  } cases[] = {{5, 1, 0, 0},   {1, 1, 17, 0},  {1, 0, 12, 0}, {2, 1, 24, 17},
               {2, 3, 24, 24}, {3, 2, 21, 30}, {4, 0, 12, 12}};
  for (const Case& c : cases) {
    Fm().FMEngines = static_cast<int8_t>(c.engines);
    PanelController::UpdateLoadMeters(c.type);
    EXPECT_EQ(gLoadMeter1.needle1, c.meter1) << c.type << " " << c.engines;
    EXPECT_EQ(gLoadMeter2.needle1, c.meter2) << c.type << " " << c.engines;
  }
  gMasterSwitch.TurnOff();
  PanelController::UpdateLoadMeters(2);
  EXPECT_EQ(gLoadMeter1.needle1, 0);
  gMasterSwitch.TurnOn();

  Fm().FMEngines = 0;
  PanelController::UpdateManifoldPressure(1);
  // Manifold pressure shares gFuelFlowGauge1 with the fuel flow: it goes to value, while the flow
  // uses needle1.
  EXPECT_EQ(gFuelFlowGauge1.value, 63 + 94 + 1);
  Fm().FMEngines = 1;
  Fm().FME1epr = 900;
  PanelController::UpdateManifoldPressure(1);
  EXPECT_EQ(gFuelFlowGauge1.value, 98);
  Fm().FME1epr = 2000;
  gManifoldPressure1 = 2000;
  PanelController::UpdateManifoldPressure(1);
  EXPECT_EQ(gFuelFlowGauge1.value, 32 + 94 + 1);
  // Below 100 with the gear up the warning horn's flag comes on.
  gGearLever.leverState = 1;
  gManifoldPressure1 = 1000;
  PanelController::UpdateManifoldPressure(1);
  EXPECT_EQ(gGearLever.toggleState, 1);
}

int gScriptedRandom = 0;
// A repeatable sequence in place of real chance. The largest product, 32767 * 1103 + 12345, fits
// in an int, so results stay within 0 to 32767.
int ScriptedRandom() { return gScriptedRandom = (gScriptedRandom * 1103 + 12345) % 32768; }

TEST_F(EngineValuesTest, SynchroscopeStaysWithinItsFrames) {
  PanelController::SetPropSyncRandom(ScriptedRandom);
  for (int rpmGap : {0, 3, 20, 40, 80, 400, -400}) {
    gEngineRpm1 = static_cast<int16_t>(2000 + rpmGap);
    gEngineRpm2 = 2000;
    for (int i = 0; i < 200; ++i) {
      PanelController::UpdatePropSync(2);
      ASSERT_GE(gPropSyncIndicator.position, -22) << rpmGap;
      ASSERT_LE(gPropSyncIndicator.position, 22) << rpmGap;
    }
  }
  gPropSyncIndicator.position = 22;
  gPropSyncIndicator.toggleState = 0;
  gEngineRpm1 = 2000, gEngineRpm2 = 1600;
  PanelController::UpdatePropSync(2);
  EXPECT_EQ(gPropSyncIndicator.toggleState, 1);
  // PanelController keeps the function pointer after the test, so it is handed back here.
  PanelController::SetPropSyncRandom(nullptr);
}

TEST_F(EngineValuesTest, StarvationStopsTheEngineOnTheSixthDrySecond) {
  // Selector 1 feeds from FMFuel1 and 3 from FMFuel2; 2 takes both and starves only when both are
  // empty. 0 starves with full tanks, and 4 does not starve even with empty ones.
  struct Case {
    int selector, fuel1, fuel2;
    bool starves;
  } cases[] = {{0, 100, 100, true}, {1, 0, 100, true}, {1, 100, 0, false}, {2, 0, 100, false},
               {2, 0, 0, true},     {3, 100, 0, true}, {3, 0, 100, false}, {4, 0, 0, false}};
  for (const Case& c : cases) {
    PanelController::SetStarvationCount(0);
    Run();
    gFuelSelector.position = static_cast<int16_t>(c.selector);
    Fm().FMFuel1 = c.fuel1, Fm().FMFuel2 = c.fuel2;
    for (int second = 1; second <= 5; ++second) PanelController::CheckFuelStarvation(5);
    EXPECT_TRUE(voices.IsVoiceRunning(2)) << c.selector;
    PanelController::CheckFuelStarvation(5);
    EXPECT_EQ(!voices.IsVoiceRunning(2), c.starves) << c.selector << " " << c.fuel1;
  }
  // The count is kept when fuel returns: the next dry spell stops the engine sooner.
  PanelController::SetStarvationCount(0);
  Run();
  gFuelSelector.position = 1;
  Fm().FMFuel1 = 0;
  for (int second = 0; second < 4; ++second) PanelController::CheckFuelStarvation(5);
  Fm().FMFuel1 = 100;
  for (int second = 0; second < 10; ++second) PanelController::CheckFuelStarvation(5);
  EXPECT_EQ(PanelController::GetStarvationCount(), 4);
  Fm().FMFuel1 = 0;
  // Four dry seconds are already counted, so this is the fifth and the next is the sixth, which
  // stops the engine.
  PanelController::CheckFuelStarvation(5);
  EXPECT_TRUE(voices.IsVoiceRunning(2));
  PanelController::CheckFuelStarvation(5);
  EXPECT_FALSE(voices.IsVoiceRunning(2));
}

TEST_F(EngineValuesTest, OilTemperatureDriftsEveryThirtySeconds) {
  Run();
  // Selector 2 with fuel in both tanks cannot starve, so the voice flag alone sets the direction
  // of the drift.
  gFuelSelector.position = 2;
  Fm().FMFuel1 = Fm().FMFuel2 = 100;
  gOilTempGauge.needle1 = 10;
  for (int second = 0; second < 29; ++second) PanelController::TickEngines(5);
  EXPECT_EQ(gOilTempGauge.needle1, 10);
  PanelController::TickEngines(5);
  EXPECT_EQ(gOilTempGauge.needle1, 11);
  // FMEngines stays 1; clearing voice 2 is enough to turn warming into cooling.
  voices.SetVoiceRunning(2, 0);
  for (int second = 0; second < 30; ++second) PanelController::TickEngines(5);
  EXPECT_EQ(gOilTempGauge.needle1, 10);
}

}  // namespace
