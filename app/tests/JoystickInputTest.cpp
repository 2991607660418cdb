// The joystick as flight input on a scripted stick of the headless host, and slew.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/input/JoystickInput.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyMap.h"
#include "app/input/KeyTables.h"
#include "app/input/Slew.h"
#include "app/services/AircraftServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/FlightInputServices.h"
#include "app/services/KeyActionServices.h"
#include "platform/backend/Headless.h"
#include "platform/input/Input.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"

namespace {

using svc::PanelGaugeId;

// Keeps the action names in the order they ran, so a test can check the sequence and the repeats,
// not just that something ran.
struct ActionRecorder : svc::KeyActionService {
  void Run(const char* action) override { runs.emplace_back(action); }
  std::vector<std::string> runs;
};

// The flight as the stick and the slew see it. Only the answers the tests need to steer are
// overridden; the pose and the control positions go through the base service's own setters and
// getters.
struct FakeFlight : svc::FlightInputService {
  bool IsAutopilotEngaged() override { return autopilot; }
  bool IsOnGround() override { return onGround_; }
  int32_t GetGroundHeight() override { return ground; }
  // Stands in for the scenery's edge on the east side alone: an x beyond wrapAt jumps to -wrapAt
  // and the caller is told so. With wrapAt 1500, an x of 2000 becomes -1500.
  bool WrapToSceneryArea(int32_t* x, int32_t* z) override {
    if (*x <= wrapAt) return false;
    *x = -wrapAt;
    (void)z;
    return true;
  }
  void SetOnGround(bool on) { onGround_ = on; }
  bool autopilot = false;
  int32_t ground = 0;
  // Far beyond the positions used here, so nothing wraps until a test lowers it.
  int32_t wrapAt = 1 << 30;
};

// The two ends of a signed 16-bit axis. They are not mirror images, which is why the expected
// values to the right and to the left often differ by one.
constexpr int32_t kFull = 32767, kLow = -32768;

class JoystickInputTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    // The backend is chosen through the environment, so this comes before the platform is
    // initialised.
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    // A settings file in the scratch folder, so that the values one test stores do not reach the
    // next or the user's own settings.
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::headless::Reset();
    svc::ServiceSlot<svc::KeyActionService>::Set(&actions_);
    svc::ServiceSlot<svc::FlightInputService>::Set(&flight_);
    svc::ServiceSlot<svc::CockpitService>::Set(&panel_);
    svc::ServiceSlot<svc::FlightModelService>::Set(&model_);
    RegisterKeyBindingTables(false);
    // These are globals that outlive the fixture. A poll compares the deflection with the last
    // one, so a leftover value could make a fresh stick look as if it were held still.
    gLastAileronDeflection = gLastElevatorDeflection = gLastRudderDeflection = 0;
  }
  void TearDown() override {
    UnregisterKeyBindingTables();
    gJoystickButtonMap.Clear();
    SlewControl::SetActive(0);
    // The services are members of the fixture and die with it, so the slots are emptied here;
    // otherwise they would point at destroyed objects.
    svc::ServiceSlot<svc::KeyActionService>::Set(nullptr);
    svc::ServiceSlot<svc::FlightInputService>::Set(nullptr);
    svc::ServiceSlot<svc::CockpitService>::Set(nullptr);
    svc::ServiceSlot<svc::FlightModelService>::Set(nullptr);
    plat::headless::Reset();
    ScratchTest::TearDown();
  }
  // A stick plugged in and opened as the flight input.
  void Open(int axes = 4, int buttons = 8, bool hat = true) {
    slot_ = plat::headless::PlugJoystick("Test Stick", axes, buttons, hat);
    ASSERT_GE(slot_, 0);
    // The stick takes its stored settings while it is opened, so a test that wants other values
    // writes them before calling Open().
    stick_.OpenDevice(nullptr);
    ASSERT_TRUE(stick_.IsOpen());
    stick_.Activate();
  }
  void Axis(int axis, int32_t value) { plat::headless::SetJoystickAxis(slot_, axis, value); }

  ActionRecorder actions_;
  FakeFlight flight_;
  svc::CockpitService panel_;
  svc::FlightModelService model_;
  JoystickInput stick_;
  int slot_ = -1;
};

TEST_F(JoystickInputTest, AxisArithmeticOfTheDefaults) {
  Open();
  // Opening stores the number of the stick it found. The fallback of -2 differs from both a real
  // stick and the -1 stored for no stick, so a missing key would show.
  EXPECT_EQ(gSettings.GetInt("Joysticks", "Device", -2), 0);
  EXPECT_EQ(stick_.GetAileronSensitivity(), 50);
  EXPECT_EQ(stick_.GetDeadZone(), 20);
  struct Case {
    int32_t raw;  // SDL's axis value; the reading is raw + 32768
    int32_t deflection;
    int16_t aileron;
  };
  // The centre is 32767 and the dead zone 4096 units either side.
  const Case cases[] = {{4095, 0, 0},   {4096, 1, 0},          {-4097, 0, 0},
                        {-4098, -1, 0}, {kFull, 28672, 14147}, {kLow, -28671, -14146}};
  // Raw 4096 reads as 36864, which is 4097 from the centre and so 1 past the dead zone. Full right
  // is 65535 - 32767 - 4096 = 28672, full left 0 - 32767 + 4096 = -28671.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    Axis(0, c.raw);
    stick_.Poll();
    EXPECT_EQ(gCurrentAileronDeflection, c.deflection);
    EXPECT_EQ(flight_.GetAileron(), c.aileron);
  }
}

TEST_F(JoystickInputTest, SensitivityAndDeadZoneSettings) {
  gSettings.PutInt("Joysticks", "AilSens", 7500);
  gSettings.PutInt("Joysticks", "DZone", 20000);
  gSettings.PutInt("Joysticks", "ElvSens", -1);
  Open();
  // The stored 7500 loses its fraction and counts as 7.0. On a scale where 16000 is 100 percent,
  // 7000 is 43.75, reported as 43.
  EXPECT_EQ(stick_.GetAileronSensitivityValue(), 7.0);
  EXPECT_EQ(stick_.GetAileronSensitivity(), 43);
  EXPECT_EQ(stick_.GetElevatorSensitivity(), 0);  // -1 left the first value, 0
  // Setting the percent just read does not restore the stored number: 43 x 160 is 6880.
  stick_.SetAileronSensitivity(43);
  EXPECT_EQ(gSettings.GetInt("Joysticks", "AilSens", 0), 6880);
  // The stored 20000 is held at 16383, which is still more than the 8192 units that 100 percent
  // gives.
  EXPECT_EQ(stick_.GetDeadZoneUnits(), 16383u);
  stick_.SetDeadZone(100);
  EXPECT_EQ(gSettings.GetInt("Joysticks", "DZone", 0), 8192);
  // A percent outside 0..100 is taken at its end.
  stick_.SetDeadZone(500);
  EXPECT_EQ(stick_.GetDeadZoneUnits(), 8192u);
  stick_.SetDeadZone(-20);
  // Zero percent still leaves 3072 units. Up to 8192 that is 51.2 units a percent, so the default
  // 20 percent comes to 3072 + 1024 = 4096.
  EXPECT_EQ(stick_.GetDeadZoneUnits(), 3072u);
}

TEST_F(JoystickInputTest, ASensitivityOutsideItsSpanIsTakenAtItsEnd) {
  // 375 percent: taken as it stands the exponent turns negative and full right wraps.
  gSettings.PutInt("Joysticks", "AilSens", 60000);
  Open();
  Axis(0, kFull);
  stick_.Poll();
  EXPECT_EQ(flight_.GetAileron(), 23579);
  Axis(0, kLow);
  stick_.Poll();
  EXPECT_EQ(flight_.GetAileron(), -23578);
}

TEST_F(JoystickInputTest, ThrottleWheel) {
  Open();
  Axis(3, kLow);  // the wheel at its minimum
  stick_.Poll();
  // The lever runs against the wheel: a reading of 0 gives 58982 / 460.8 = 128, held at the last
  // step, 127.
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever1), 127);
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever2), 0);  // engines not linked
  Axis(3, kFull - 3000);                                           // in the top tenth
  stick_.Poll();
  // The reading is 62535, above zTop, so the lever rests at 0 over that whole stretch of the
  // wheel.
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever1), 0);
  // zTop 58982, zSpan 58982: 460.8 units a step, lever 64 at 29491.
  Axis(3, 29491 - 32768);
  stick_.Poll();
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever1), 64);
  Axis(3, 29537 - 32768);  // 63.9: less than 0.2 below the lever
  stick_.Poll();
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever1), 64);
  Axis(3, 29629 - 32768);  // 63.7
  stick_.Poll();
  // At 0.3 below the lever the change counts, and the fraction is dropped. The small band before
  // that keeps a trembling wheel from flicking the lever between two steps.
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever1), 63);
  model_.SetEnginesLinked(1);
  Axis(3, 28991 - 32768);
  stick_.Poll();
  // (58982 - 28991) / 460.8 is 65.08. With the engines linked the second lever jumps from 0 to the
  // same position; it does not just move by the same amount.
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever1), 65);
  EXPECT_EQ(panel_.GetPosition(PanelGaugeId::ThrottleLever2), 65);
}

TEST_F(JoystickInputTest, ButtonsAndHat) {
  Open(4, 8, true);
  plat::headless::SetJoystickButton(slot_, 3, true);  // TrimDown repeats
  for (int i = 0; i < 3; ++i) stick_.Poll();
  plat::headless::SetJoystickButton(slot_, 3, false);
  plat::headless::SetJoystickButton(slot_, 6, true);  // FlapsUp acts once per press
  for (int i = 0; i < 3; ++i) stick_.Poll();
  EXPECT_EQ(actions_.runs,
            (std::vector<std::string>{"TrimDown", "TrimDown", "TrimDown", "FlapsUp"}));
  actions_.runs.clear();
  // Button 9 of an 8-button stick: the whole reading is ignored, the stick's move too.
  plat::headless::SetJoystickButtons(slot_, 1u << 8);
  Axis(0, kFull);
  stick_.Poll();
  EXPECT_EQ(flight_.GetAileron(), 0);
  // The extra button has to go first, or the following readings would be ignored as well.
  plat::headless::SetJoystickButtons(slot_, 0);
  plat::headless::SetJoystickHat(slot_, 2250);
  stick_.Poll();
  EXPECT_TRUE(actions_.runs.empty());
  plat::headless::InjectKey(plat::kVkShift, true);
  // The injected key is worked off before the stick is polled, so the hat is read with Shift held.
  plat::headless::PumpUntilIdle();
  plat::headless::SetJoystickHat(slot_, 0);
  stick_.Poll();
  stick_.Poll();
  plat::headless::InjectKey(plat::kVkShift, false);
  // The hat repeats while held: two polls, two actions.
  EXPECT_EQ(actions_.runs, (std::vector<std::string>{"MoveSkyCamUp", "MoveSkyCamUp"}));
}

TEST_F(JoystickInputTest, AThirtyTwoButtonStickUsesAllItsButtons) {
  Open(4, 32, false);
  // The lowest and the highest bit of the mask. The top one must count as a real button here and
  // not cause the reading to be dropped, as a button beyond the stick's count does.
  plat::headless::SetJoystickButtons(slot_, 0x80000001u);
  stick_.Poll();
  ASSERT_FALSE(actions_.runs.empty());
  EXPECT_EQ(actions_.runs[0], "CockpitView");
  EXPECT_EQ(plat::headless::SetJoystickButtons(slot_, 0), true);
}

TEST_F(JoystickInputTest, AStickHeldStillLeavesTheAutopilotAlone) {
  Open();
  Axis(0, 10000);
  stick_.Poll();
  const int16_t first = flight_.GetAileron();
  ASSERT_GT(first, 0);
  flight_.autopilot = true;
  // Zero differs from what the held stick would give, so a write by the next poll would show.
  flight_.SetAileron(0);  // the autopilot flies
  stick_.Poll();          // deflection as before: nothing written
  EXPECT_EQ(flight_.GetAileron(), 0);
  // Moving the stick takes the aileron back even though the autopilot still reports itself
  // engaged.
  Axis(0, 12000);
  stick_.Poll();
  EXPECT_GT(flight_.GetAileron(), first);
  flight_.SetAileron(5);
  stick_.Poll();  // the last deflection was kept as 0, so a held deflection writes again
  EXPECT_NE(flight_.GetAileron(), 5);
}

TEST_F(JoystickInputTest, AutoCoordinationSteersWithTheRudderOnTheGroundOnly) {
  Open();
  model_.SetAutoCoordination(1);
  // Aileron and rudder axes are pushed opposite ways, so the rudder's sign tells which of them
  // drove it: negative on the ground from its own axis, equal to the aileron in the air.
  Axis(0, 20000);
  Axis(2, -20000);
  flight_.SetOnGround(true);
  stick_.Poll();
  EXPECT_LT(flight_.GetRudder(), 0);
  flight_.SetOnGround(false);
  stick_.Poll();
  EXPECT_EQ(flight_.GetRudder(), flight_.GetAileron());
}

TEST_F(JoystickInputTest, SlewRatesFromTheStickAndButtonOne) {
  Open();
  SlewControl::SetActive(1);
  Axis(0, kFull);
  Axis(1, kLow);
  stick_.Poll();
  // d x m, m = 28672 / 28671 to the right, 1 back.
  EXPECT_EQ(SlewControl::GetRates().sideways, 28673);
  // The axis is turned round: pushed to its low end, the stick moves the aircraft forward.
  EXPECT_EQ(SlewControl::GetRates().forward, 28671);
  plat::headless::SetJoystickButton(slot_, 1, true);
  stick_.Poll();  // the press sets the mode for the next poll
  stick_.Poll();
  // (-28672 / 31) x m, m = 28672 / 28671.
  EXPECT_EQ(SlewControl::GetRates().bank, -924);
  EXPECT_EQ(SlewControl::GetRates().pitch, 924);
  plat::headless::SetJoystickButton(slot_, 1, false);
  stick_.Poll();
  stick_.Poll();
  // Releasing the button also takes effect one poll late. The turning rates then return to zero
  // and the same stick position drives the movement again.
  EXPECT_EQ(SlewControl::GetRates().bank, 0);
  EXPECT_EQ(SlewControl::GetRates().pitch, 0);
  EXPECT_EQ(SlewControl::GetRates().sideways, 28673);
}

TEST_F(JoystickInputTest, UnpluggingInFlightKeepsTheControlsAndPluggingBackResumes) {
  Open();
  Axis(0, kFull);
  stick_.Poll();
  ASSERT_EQ(flight_.GetAileron(), 14147);
  ASSERT_TRUE(plat::headless::UnplugJoystick(slot_));
  stick_.Poll();
  EXPECT_EQ(flight_.GetAileron(), 14147);
  // The stick comes back in the same slot and is read again without another OpenDevice().
  ASSERT_EQ(plat::headless::PlugJoystick("Test Stick", 4, 8, true), slot_);
  stick_.Poll();  // back centred
  EXPECT_EQ(flight_.GetAileron(), 0);
}

TEST_F(JoystickInputTest, TheNameNamesTheButtonMapSection) {
  ASSERT_EQ(plat::headless::PlugJoystick("Bad [name]=x;\tend", 2, 4, false), 0);
  ASSERT_EQ(plat::headless::PlugJoystick("", 2, 6, false), 1);
  // Each bracket, equals sign, semicolon and tab becomes one underscore, since they would upset a
  // section name in the settings file; spaces and the length stay.
  EXPECT_EQ(stick_.GetOemName(0), "Bad _name__x__end");
  EXPECT_EQ(stick_.GetOemName(1), "Generic 6-button");
  // No stick is in this slot, so there is no button count to add.
  EXPECT_EQ(stick_.GetOemName(7), "Generic");
  EXPECT_EQ(stick_.GetOemName(0).size(), 17u);
  ASSERT_EQ(plat::headless::PlugJoystick(std::string(100, 'n').c_str(), 2, 6, false), 2);
  EXPECT_EQ(stick_.GetOemName(2).size(), 64u);
}

TEST_F(JoystickInputTest, NoStickLeavesTheKeyboard) {
  stick_.OpenDevice(nullptr);
  EXPECT_FALSE(stick_.IsOpen());
  EXPECT_EQ(gSettings.GetInt("Joysticks", "Device", -2), -1);
}

// ---- Slew ----

TEST_F(JoystickInputTest, SlewKeyStepsStopAtTheirLimits) {
  SlewControl::SetActive(1);
  struct Case {
    void (*step)();
    int presses;
    int16_t SlewRates::*rate;
    int16_t expected;
  };
  // A press adds 64 to the vertical, bank and sideways rates and 32 to pitch. 511 x 64 = 32704 and
  // 1023 x 32 = 32736 are the last steps that fit in 16 bits; one more would be 32768, so further
  // presses change nothing.
  const Case cases[] = {
      {SlewControl::MoveUp, 511, &SlewRates::vertical, 32704},
      {SlewControl::MoveUp, 600, &SlewRates::vertical, 32704},
      {SlewControl::PitchUp, 1023, &SlewRates::pitch, -32736},
      {SlewControl::PitchUp, 1100, &SlewRates::pitch, -32736},
      {SlewControl::PitchDown, 1100, &SlewRates::pitch, 32736},
      {SlewControl::BankLeft, 511, &SlewRates::bank, 32704},
      {SlewControl::BankLeft, 2000, &SlewRates::bank, 32704},
      {SlewControl::MoveLeft, 2000, &SlewRates::sideways, -32704},
  };
  for (const Case& c : cases) {
    // Without this the rate would carry over from the case before.
    SlewControl::StopMotion();
    for (int i = 0; i < c.presses; ++i) c.step();
    EXPECT_EQ(SlewControl::GetRates().*c.rate, c.expected) << c.presses;
  }
  SlewControl::SetBankRate(100);
  SlewControl::SetBankRate(32768);
  SlewControl::SetBankRate(-32768);
  // Both values outside -32767..32767 are ignored, not clamped, so the 100 stays.
  EXPECT_EQ(SlewControl::GetRates().bank, 100);
  SlewControl::SetBankRate(-32767);
  EXPECT_EQ(SlewControl::GetRates().bank, -32767);
  SlewControl::SetJoystickAltMode(1);
  // Activating again while already active still clears the rates and the stick's alternate mode.
  SlewControl::SetActive(1);
  EXPECT_FALSE(SlewControl::IsJoystickAltMode());
  EXPECT_EQ(SlewControl::GetRates().bank, 0);
}

TEST_F(JoystickInputTest, SlewGoesOverTheTop) {
  SlewControl::SetActive(1);
  for (int sign : {1, -1}) {
    flight_.SetPose({0, 1000, 0, static_cast<uint16_t>(sign * 16000), 0, 100});
    SlewControl::StopMotion();
    SlewControl::SetPitchRate(sign * 1000);
    SlewControl::Update();
    const svc::FlightPose p = flight_.GetPose();
    // A quarter turn is 16384. 16000 + 1000 = 17000 passes it, so the pitch becomes 32768 - 17000
    // = 15768 while bank and heading turn by half a circle: 0 to 32768 and 100 to 32868. Nose down
    // mirrors this.
    EXPECT_EQ(static_cast<int16_t>(p.pitch), sign * 15768);
    EXPECT_EQ(p.bank, 32768);
    EXPECT_EQ(p.heading, 32868);
  }
}

TEST_F(JoystickInputTest, SlewMovesAndIsHeldBetweenGroundAndCeiling) {
  SlewControl::SetActive(1);
  flight_.ground = 500;
  flight_.SetPose({0, 1000, 0, 0, 0, 16384});  // heading east
  SlewControl::SetForwardRate(1000);
  SlewControl::SetSidewaysRate(-200);  // heading east: to the left is north
  // Ten steps make a rate of -640, enough to pass the ground at 500 from 1000. The height stops
  // there and the rate is cleared.
  for (int i = 0; i < 10; ++i) SlewControl::MoveDown();
  SlewControl::Update();
  svc::FlightPose p = flight_.GetPose();
  EXPECT_EQ(p.x, 1000);
  EXPECT_EQ(p.z, 200);
  EXPECT_EQ(p.y, 500);
  EXPECT_EQ(SlewControl::GetRates().vertical, 0);
  // Only 296 below the ceiling, less than the ten steps up.
  flight_.SetPose({0, 3511000, 0, 0, 0, 0});
  SlewControl::StopMotion();
  for (int i = 0; i < 10; ++i) SlewControl::MoveUp();
  SlewControl::Update();
  EXPECT_EQ(flight_.GetPose().y, 3511296);
  EXPECT_EQ(SlewControl::GetRates().vertical, 0);
  // Frozen: only the attitude changes.
  gWorld.SetFrozen(1);
  flight_.SetPose({0, 1000, 0, 0, 0, 0});
  SlewControl::SetForwardRate(1000);
  SlewControl::SetHeadingRate(50);
  SlewControl::MoveUp();
  SlewControl::Update();
  p = flight_.GetPose();
  // The world is global, so it is released before the checks; the last part below needs movement
  // again.
  gWorld.SetFrozen(0);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.z, 0);
  EXPECT_EQ(p.y, 1000);
  EXPECT_EQ(p.heading, 50);
  // Past the scenery area's edge the position wraps.
  flight_.wrapAt = 1500;
  flight_.SetPose({1000, 1000, 0, 0, 0, 16384});
  SlewControl::StopMotion();
  SlewControl::SetForwardRate(1000);
  SlewControl::Update();
  // 1000 + 1000 passes the edge at 1500, and the position the service put in its place is the one
  // stored.
  EXPECT_EQ(flight_.GetPose().x, -1500);
}

}  // namespace
