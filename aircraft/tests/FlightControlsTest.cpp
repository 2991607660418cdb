/*
 * Drives the cockpit's key actions and checks what they do to the stored inputs, the panel levers
 * and the flight model's control surfaces. An action is found by name through FindAction or called
 * directly; it changes an input or lever, and the result is then read from gFlightModelState or
 * the fixture's panel. Those globals outlive a single action, so the fixture loads one aircraft
 * and turns off linked engines and auto coordination before each test. The last test goes through
 * the key service, which runs the actions it knows and hands other names to the next service.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "aircraft/AircraftSubsystem.h"
#include "aircraft/FlightControls.h"
#include "aircraft/tests/AircraftFixture.h"
#include "app/World.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyTables.h"
#include "app/sound/SoundSystem.h"

namespace {

using svc::PanelGaugeId;

class FlightControlsTest : public aircrafttest::AircraftTestBase {
 protected:
  // Linked engines would move lever 2 together with lever 1, and auto coordination would move the
  // rudder with the ailerons. Both are off so that each action can be checked alone; tests that
  // want them turn them on.
  void SetUp() override {
    AircraftTestBase::SetUp();
    FlightModel::LoadAircraft(5);
    gWorld.SetEnginesLinked(0);
    gFlightModelState.FMAutoC = 0;
  }
  void TearDown() override {
    gSoundSystem.Shutdown();
    AircraftTestBase::TearDown();
  }
  int Lever(PanelGaugeId gauge) { return panel.GetPosition(gauge); }
};

// Finds a table by the name of its first entry, because the list gives no other handle here. Empty
// tables are skipped before entry 0 is read, and the result is null if no table matches or none
// are registered.
const KeyBindingTable* TableStartingWith(const char* first) {
  for (const KeyBindingTable* t = GetKeyBindingTables(); t; t = t->GetNext())
    if (t->GetCount() > 0 && std::strcmp(t->GetEntries()[0].name, first) == 0) return t;
  return nullptr;
}
const KeyBindingTable* FlightControlTable() { return TableStartingWith("ThrottleMin"); }

TEST_F(FlightControlsTest, EveryKeyOfTheDefaultTableReachesItsAction) {
  // The table list is empty until this call, and the matching unregister below empties it again
  // for later tests. FindAction does not need the list: other tests here use it without
  // registering anything.
  RegisterKeyBindingTables(false);
  const KeyBindingTable* table = FlightControlTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetCount(), 64);
  EXPECT_EQ(table->GetPriority(), 0);
  for (int i = 0; i < table->GetCount(); ++i)
    EXPECT_NE(FlightControls::FindAction(table->GetEntries()[i].name), nullptr)
        << table->GetEntries()[i].name;
  // The joystick's buttons for the trims, brakes, flaps and gear reach the same actions.
  const KeyBindingTable* joystick = TableStartingWith("AltJoySlew");
  ASSERT_NE(joystick, nullptr);
  // The entries are picked by position, so inserting a name near the start of the joystick table
  // shifts this range.
  for (int i = 3; i <= 8; ++i)
    EXPECT_NE(FlightControls::FindAction(joystick->GetEntries()[i].name), nullptr)
        << joystick->GetEntries()[i].name;
  // Two names for one action must give the same function pointer, not just two functions that act
  // alike.
  EXPECT_EQ(FlightControls::FindAction("Brakes"), FlightControls::FindAction("ApplyBrakes"));
  EXPECT_EQ(FlightControls::FindAction("Gear"), FlightControls::FindAction("ToggleGear"));
  UnregisterKeyBindingTables();
  EXPECT_EQ(FlightControls::FindAction("AutoPilotMaster"), nullptr);
  EXPECT_EQ(FlightControls::FindAction(nullptr), nullptr);
}

TEST_F(FlightControlsTest, KeysMoveTheInputsAsTheTableSays) {
  using Action = void (*)();
  struct Case {
    const char* name;
    int presses;
    // A pointer to member lets one loop check a different surface in each row.
    int16_t FlightModelState::*surface;
    int16_t expected;
  } cases[] = {
      {"ElevatorUp", 3, &FlightModelState::FMElv, 219},
      {"ElevatorDown", 3, &FlightModelState::FMElv, -216},
      {"AileronLeft", 2, &FlightModelState::FMAil, -512},
      {"AileronRight", 1, &FlightModelState::FMAil, 256},
      {"RudderLeft", 2, &FlightModelState::FMRud, -1024},
      {"RudderRight", 1, &FlightModelState::FMRud, 512},
      {"RudderTrimLeft", 1, &FlightModelState::FMRud, -64},
      {"RudderTrimRight", 2, &FlightModelState::FMRud, 128},
      {"AileronTrimLeft", 1, &FlightModelState::FMAil, 0},  // the 172R has no aileron trim
  };
  for (const Case& c : cases) {
    // Rows must not add up. RudderTrimRight expects 2 * 64 = 128, which would come out as 64 if
    // the -64 of the row before it were still in the trim.
    FlightControls::ResetInputs();
    gFlightModelState.FMElv = gFlightModelState.FMAil = gFlightModelState.FMRud = 0;
    Action action = FlightControls::FindAction(c.name);
    ASSERT_NE(action, nullptr) << c.name;
    for (int i = 0; i < c.presses; ++i) action();
    EXPECT_EQ(gFlightModelState.*c.surface, c.expected) << c.name;
  }
  // Centring clears the input but not the trim, so the rudder is expected to rest at the trim
  // value rather than at a fixed zero.
  FlightControls::RudderCenter();
  FlightControls::AileronCenter();
  EXPECT_EQ(gRudderInput, 0);
  EXPECT_EQ(gAileronInput, 0);
  EXPECT_EQ(gFlightModelState.FMRud, gRudderTrim);
}

// The two steps differ: up adds 73 (3 presses give 219) and down takes 72 (3 give -216). Ten of
// each leave 730 - 720 = 10.
TEST_F(FlightControlsTest, TheElevatorKeysDriftUpward) {
  for (int i = 0; i < 10; ++i) FlightControls::ElevatorUp();
  for (int i = 0; i < 10; ++i) FlightControls::ElevatorDown();
  EXPECT_EQ(gElevatorInput, 10);
  EXPECT_EQ(gFlightModelState.FMElv, 10);
  // An input at the end of its range keeps its value.
  gElevatorInput = 32700;
  // 32700 + 73 = 32773 would pass 32767, the largest int16_t, so the step is dropped whole instead
  // of being cut to the limit.
  FlightControls::ElevatorUp();
  EXPECT_EQ(gElevatorInput, 32700);
  // Nothing moves after a crash.
  gAircraftCrashed = 1;
  // Without the crash flag this press would take the input to 32628.
  FlightControls::ElevatorDown();
  FlightControls::AileronLeft();
  EXPECT_EQ(gElevatorInput, 32700);
  EXPECT_EQ(gAileronInput, 0);
}

TEST_F(FlightControlsTest, AutoCoordinationTakesTheRudderWithTheAilerons) {
  gFlightModelState.FMAutoC = 1;
  FlightControls::AileronLeft();
  FlightControls::AileronLeft();
  EXPECT_EQ(gFlightModelState.FMAil, -512);
  // The rudder takes the ailerons' value, 2 * -256, although no rudder key was pressed.
  EXPECT_EQ(gFlightModelState.FMRud, -512);
  FlightControls::AileronCenter();
  EXPECT_EQ(gFlightModelState.FMRud, 0);
}

TEST_F(FlightControlsTest, TheElevatorTrimStaysWithinItsRange) {
  const int16_t factor = gFlightModelState.FMElvTrimFac;
  ASSERT_GT(factor, 0);
  // One unit too high for a full step: adding factor gives 5461, past the limit of 5460, so TrimUp
  // must leave the trim alone.
  gElevatorTrim = static_cast<int16_t>(5460 - factor + 1);
  FlightControls::TrimUp();
  EXPECT_EQ(gElevatorTrim, 5460 - factor + 1);
  gElevatorTrim = 0;
  // Steps are whole multiples of factor from 0, so the trim stops at the last multiple that fits.
  // With a factor of 100 that would be 5400, which lies above 5460 - 100.
  for (int i = 0; i < 1000; ++i) FlightControls::TrimUp();
  EXPECT_LE(gElevatorTrim, 5460);
  EXPECT_GT(gElevatorTrim, 5460 - factor);
  // Twice as many presses as on the way up, because the trim now has to cross the whole range from
  // the top to the bottom.
  for (int i = 0; i < 2000; ++i) FlightControls::TrimDown();
  EXPECT_GE(gElevatorTrim, -5460);
  EXPECT_EQ(gFlightModelState.FMElv, gElevatorTrim + gElevatorInput);
}

// A key moves the lever by 4 and is ignored if the step would leave 0 to 127: 124 + 4 = 128 is
// refused while 123 reaches 127, and 3 stays while 4 reaches 0. Max and Min go straight to the
// ends.
TEST_F(FlightControlsTest, ThrottleStepsStopShortOfTheEnds) {
  struct Case {
    int from;
    void (*action)();
    int to;
  } cases[] = {{124, FlightControls::ThrottleUp, 124}, {123, FlightControls::ThrottleUp, 127},
               {3, FlightControls::ThrottleDown, 3},   {4, FlightControls::ThrottleDown, 0},
               {50, FlightControls::ThrottleMax, 127}, {50, FlightControls::ThrottleMin, 0}};
  for (const Case& c : cases) {
    panel.SetPosition(PanelGaugeId::ThrottleLever1, static_cast<int16_t>(c.from));
    c.action();
    EXPECT_EQ(Lever(PanelGaugeId::ThrottleLever1), c.to) << c.from;
    EXPECT_EQ(Lever(PanelGaugeId::ThrottleLever2), 0);  // not linked
  }
  // Setting a lever directly clamps the value to 127, unlike the step keys, which refuse to move.
  FlightControls::SetThrottleLevers(400);
  EXPECT_EQ(Lever(PanelGaugeId::ThrottleLever1), 127);
  // The Right keys move engine 2 alone; linked, both.
  FlightControls::ThrottleMaxRight();
  EXPECT_EQ(Lever(PanelGaugeId::ThrottleLever2), 127);
  gWorld.SetEnginesLinked(1);
  FlightControls::ThrottleMin();
  // ThrottleMin moved lever 1 alone in the table above; with the engines linked it also brings
  // lever 2 down from 127.
  EXPECT_EQ(Lever(PanelGaugeId::ThrottleLever1), 0);
  EXPECT_EQ(Lever(PanelGaugeId::ThrottleLever2), 0);
  gWorld.SetEnginesLinked(0);
}

TEST_F(FlightControlsTest, TheLeverReachesTheFlightModelWhileTheEngineRuns) {
  FlightControls::ThrottleMax();
  EXPECT_EQ(gFlightModelState.FMThrot, 0);  // a stopped engine takes no throttle
  // The running voice is what marks the engine as running here. The throttle is passed on at the
  // next lever action, hence the key press that follows.
  sound.SetVoiceRunning(2, 1);
  FlightControls::ThrottleDown();
  EXPECT_EQ(Lever(PanelGaugeId::ThrottleLever1), 123);
  // The lever's 0 to 127 is scaled to 0 to 32767, so 123 gives about 31735. The tolerance of 1
  // allows for rounding to an integer.
  EXPECT_NEAR(gFlightModelState.FMThrot, 123 * 32767.0 / 127, 1.0);
}

TEST_F(FlightControlsTest, PropellerAndMixtureLevers) {
  FlightControls::PropPitchUp();
  EXPECT_EQ(Lever(PanelGaugeId::PropLever1), 31);  // forward already
  FlightControls::PropPitchDown();
  EXPECT_EQ(Lever(PanelGaugeId::PropLever1), 30);
  EXPECT_EQ(Lever(PanelGaugeId::PropLever2), 31);
  FlightControls::SetMixtureLevers(40);
  // Propeller and mixture levers run to 31, so 40 is clamped.
  EXPECT_EQ(Lever(PanelGaugeId::MixtureLever1), 31);
  FlightControls::MixtureDown();
  EXPECT_EQ(Lever(PanelGaugeId::MixtureLever1), 30);
  EXPECT_EQ(panel.GetEngineInputs().mixture1, 30);
  // The King Air's condition levers have three places.
  FlightModel::LoadAircraft(3);
  struct Case {
    int value, expected;
  } cases[] = {{8, 15}, {24, 31}, {7, 0}, {23, 15}};
  // The places are 0, 15 and 31, and a value goes to the nearest: 7 falls to 0 and 8 rises to 15,
  // 23 falls to 15 and 24 rises to 31.
  for (const Case& c : cases) {
    FlightControls::SetMixtureLevers(c.value);
    EXPECT_EQ(Lever(PanelGaugeId::MixtureLever1), c.expected) << c.value;
  }
  // 20 is none of the three places, and the key leaves such a lever where it is. From 15, a proper
  // place, the key jumps to the next one instead of moving by 1.
  panel.SetPosition(PanelGaugeId::MixtureLever1, 20);
  FlightControls::MixtureDown();
  EXPECT_EQ(Lever(PanelGaugeId::MixtureLever1), 20);
  panel.SetPosition(PanelGaugeId::MixtureLever1, 15);
  FlightControls::MixtureUp();
  EXPECT_EQ(Lever(PanelGaugeId::MixtureLever1), 31);
}

TEST_F(FlightControlsTest, FlapsNeedTheMasterSwitch) {
  const int8_t top = gFlightModelState.FMFlpMax;
  ASSERT_GT(top, 0);
  panel.SetSwitch(PanelGaugeId::MasterSwitch, 0);
  FlightControls::FlapsDown();
  EXPECT_EQ(gFlightModelState.FMFlaps, 0);
  // The refused key must also not start wave 10013 on the effect voice.
  EXPECT_NE(gSoundSystem.GetEffectVoice().GetWaveId(), 10013);
  panel.SetSwitch(PanelGaugeId::MasterSwitch, 1);
  // Ten presses are meant to be more than the flaps have positions, so this also checks that they
  // stop at the top; the same goes for the way up.
  for (int i = 0; i < 10; ++i) FlightControls::FlapsDown();
  EXPECT_EQ(gFlightModelState.FMFlaps, top);
  FlightControls::FlapsUp();
  EXPECT_EQ(gFlightModelState.FMFlaps, top - 1);
  for (int i = 0; i < 10; ++i) FlightControls::FlapsUp();
  EXPECT_EQ(gFlightModelState.FMFlaps, 0);
}

TEST_F(FlightControlsTest, BrakesAndTheirTorque) {
  gFlightModelState.FMOTG = 1;
  gFlightModelState.FMThrot = 16384;
  gBrakeFactor = 2.0f;
  // Half throttle, 16384 / 32768, times the factor 2 gives 1 degree. Dividing by 57.29578 turns it
  // into radians, and the sign is negative, so the target is about -0.01745.
  const float torque = -(2.0f * 16384 / 32768.0f) / 57.29578f;
  FlightControls::ApplyLeftBrake();
  EXPECT_EQ(gFlightModelState.FMLBrake, 24);
  EXPECT_EQ(gFlightModelState.FMRBrake, 0);
  EXPECT_FLOAT_EQ(gBrakePitchTarget, torque);
  // One wheel's brake releases the other, so the 24 changes sides.
  FlightControls::ApplyRightBrake();
  EXPECT_EQ(gFlightModelState.FMLBrake, 0);
  EXPECT_EQ(gFlightModelState.FMRBrake, 24);
  FlightControls::ToggleParkingBrakes();
  EXPECT_EQ(gParkingBrake, 1);
  EXPECT_EQ(gFlightModelState.FMLBrake, 40);
  // The wheel brakes do nothing while the parking brake holds.
  FlightControls::ApplyBrakes();
  EXPECT_EQ(gFlightModelState.FMLBrake, 40);
  FlightControls::ToggleParkingBrakes();
  EXPECT_EQ(gParkingBrake, 0);
  EXPECT_EQ(gFlightModelState.FMRBrake, 0);
  EXPECT_FLOAT_EQ(gBrakePitchTarget, 0.0f);
  // The hold brake is a toggle too. It is switched off again so that the press in the air below
  // starts with no brake held.
  FlightControls::ToggleBrakes();
  EXPECT_EQ(gHoldBrake, 1);
  FlightControls::ToggleBrakes();
  gFlightModelState.FMOTG = 0;
  FlightControls::ApplyBrakes();
  EXPECT_EQ(gFlightModelState.FMLBrake, 13);
  EXPECT_FLOAT_EQ(gBrakePitchTarget, 0.0f);  // no torque in the air
}

TEST_F(FlightControlsTest, TheSimulationRateStaysWithinItsSteps) {
  gWorld.SetSimulationRate(0);
  // Six presses for four steps, in both directions, so the exponent has to stop at 4 and at 0.
  for (int i = 0; i < 6; ++i) FlightControls::IncreaseSpeedup();
  EXPECT_EQ(gWorld.GetSimRateExponent(), 4);
  for (int i = 0; i < 6; ++i) FlightControls::ReduceSpeedup();
  EXPECT_EQ(gWorld.GetSimRateExponent(), 0);
}

TEST_F(FlightControlsTest, TheKeyServiceRunsTheseActionsAndPassesTheRestOn) {
  // Stands in for the next service in the chain and keeps the last name passed to it.
  struct Recorder : svc::KeyActionService {
    void Run(const char* action) override { last = action; }
    std::string last;
  } next;
  FlightControlKeyActions keys(&next);
  keys.Run("AileronRight");
  EXPECT_EQ(gFlightModelState.FMAil, 256);
  // A name that was handled here must not be passed on as well, or the key would act twice.
  EXPECT_EQ(next.last, "");
  keys.Run("AutoPilotMaster");
  EXPECT_EQ(next.last, "AutoPilotMaster");
}

}  // namespace
