/*
 * Feeds flight model values and saved settings into the panel controller and checks what the
 * gauges end up holding. The update tests set a few globals, call one group's update and read
 * needle angles in degrees or frame numbers. The settings tests write a small flight file, load
 * it, and in one case save and reload it. All of this goes through shared global state, so values
 * are set before the call that reads them, and some are put back at the end.
 */
#include "cockpit/PanelController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelGauge.h"
#include "testsupport/ScratchFolder.h"

namespace {

class PanelControllerTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    ResetFlightModelGlobals();
  }
  void TearDown() override {
    ResetFlightModelGlobals();
    ScratchTest::TearDown();
  }
  // Builds a flight file with a [Panel] section from the given lines, each of which must bring its
  // own line ending. An empty argument gives a section without keys, which makes LoadState fall
  // back to its defaults. The same file name is used each time.
  SettingsFile Flight(const std::string& panel) {
    const std::string path = WorkFile("flight.flt");
    WriteHost(path, "[Panel]\r\n" + panel);
    return SettingsFile(path.c_str());
  }
};

// Speeds are fixed point with 16 fraction bits, so 100 knots is 6,553,600. Values from 32768 knots
// up would overflow the 32-bit result.
constexpr int32_t Knots(int kt) { return kt * 65536; }

TEST_F(PanelControllerTest, TableLookupRunsThroughTheOriginBelowAndClampsAbove) {
  // Input and output alternate, and the count passed is of pairs, 3 here for six floats. Below the
  // first pair the line runs from the origin, so 10 gives 42 * 10 / 20 = 21; 22.5 lies halfway
  // between 42 and 62 and gives 52.
  const float pairs[] = {20 * 65536.0f, 42, 25 * 65536.0f, 62, 30 * 65536.0f, 87};
  EXPECT_EQ(PanelController::TableLookup(10 * 65536.0f, pairs, 3), 21);
  EXPECT_EQ(PanelController::TableLookup(100 * 65536.0f, pairs, 3), 87);
  EXPECT_EQ(PanelController::TableLookup(22.5f * 65536, pairs, 3), 52);
  const float zero[] = {0, 270, 500, 313};
  // With a first input of 0 there is no line from the origin to follow, so an input below it gets
  // the first output.
  EXPECT_EQ(PanelController::TableLookup(-3000, zero, 2), 270);
}

TEST_F(PanelControllerTest, AirspeedFollowsEachTypesDial) {
  struct Case {
    int type, knots, degrees;
  };
  // The same speed reads differently on each type's dial, so the type selects the table. Type 0 at
  // 10 knots gives 21 degrees.
  const Case cases[] = {{0, 10, 21}, {0, 100, 328}, {5, 20, 42}, {5, 105, 354}, {5, 62, 197}};
  for (const Case& c : cases) {
    gFlightModelState.FMIAS = Knots(c.knots);
    PanelController::UpdateAirspeed(c.type);
    EXPECT_EQ(gAirspeedGauge.value, c.degrees) << c.type << " " << c.knots;
  }
}

TEST_F(PanelControllerTest, AltimeterPointersAndTheirFoldBelowSeaLevel) {
  gAltimeterGauge.altimeterSetting = 2992;
  // 12,345 feet above the datum in 1/256 metre.
  auto at = [](double feet) {
    // The two constants together make 78.0288, which is 0.3048 metres per foot times 256.
    gFlightModelState.FMPosY = static_cast<int32_t>(std::lround(feet / 1.2890625 * 100.584));
    PanelController::UpdateAltimeter(5);
  };
  at(12345);
  // The three pointers turn once per 100,000, 10,000 and 1,000 feet. For 12,345 feet that gives
  // 44.4, then 2,345 / 10,000 * 360 = 84.4, then 345 / 1,000 * 360 = 124.2, each cut to whole
  // degrees. The transponder holds hundreds of feet, 123.
  EXPECT_EQ(gAltimeterGauge.value, 44);
  EXPECT_EQ(gAltimeterGauge.value2, 84);
  EXPECT_EQ(gAltimeterGauge.value3, 124);
  EXPECT_EQ(gTransponder.value, 123);
  at(-250);
  EXPECT_EQ(gAltimeterGauge.value, 0);
  EXPECT_GE(gAltimeterGauge.value2, 0);
  EXPECT_LT(gAltimeterGauge.value2, 360);
  EXPECT_NEAR(gAltimeterGauge.value3, 270, 1);  // 750 ft round the hundreds dial
  EXPECT_EQ(gTransponder.value, 0);
}

TEST_F(PanelControllerTest, HeadingTurnAndVerticalSpeedGroups) {
  gMagneticVariation = 0;
  // A full circle is 65536 units, so 65530 is 359.97 degrees. The card expects 360 for north and
  // not 0, while 16384 is a quarter circle, 90.
  gFlightModelState.FMHead = 65530;  // rounds to 0 degrees
  PanelController::UpdateHeading(5);
  EXPECT_EQ(gMagneticCompass.cardHeading, 360);
  gFlightModelState.FMHead = 16384;
  PanelController::UpdateHeading(5);
  EXPECT_EQ(gMagneticCompass.cardHeading, 90);

  gTurnRate = 0;
  PanelController::UpdateTurn();
  // Frame 1 is wings level. A right turn uses frames from 14 up, and a hard left one is held at
  // 13, so it can't run on into the right-hand frames.
  EXPECT_EQ(gTurnCoordinatorGauge.value, 1);
  gTurnRate = 3;  // one frame of right bank
  PanelController::UpdateTurn();
  EXPECT_GE(gTurnCoordinatorGauge.value, 14);
  gTurnRate = -100;
  PanelController::UpdateTurn();
  EXPECT_EQ(gTurnCoordinatorGauge.value, 13);
  gFlightModelState.FMTAVel = 100;
  gFlightModelState.FMSlpSkdPos = 32 * 40;  // a target past the tube's end
  // The ball is already at 53, and a target beyond the tube must leave it there.
  gTurnCoordinatorGauge.value2 = 53;
  PanelController::UpdateTurn();
  EXPECT_EQ(gTurnCoordinatorGauge.value2, 53);

  gVerticalSpeedGauge.value = 270;
  gAverageVerticalSpeed = 0;
  PanelController::UpdateVerticalSpeed(5);
  EXPECT_EQ(gVerticalSpeedGauge.value, 270);
  gAverageVerticalSpeed = -1e9;  // far below the dial: held at its stop
  // Repeated updates give the needle time to settle, and the tolerance allows for where exactly it
  // comes to rest.
  for (int i = 0; i < 100; ++i) PanelController::UpdateVerticalSpeed(5);
  EXPECT_NEAR(gVerticalSpeedGauge.value, 97, 8);
}

TEST_F(PanelControllerTest, PanelSectionDefaultsAndHostileValuesHeldToTheirControls) {
  PanelController::LoadState(Flight(""));
  EXPECT_EQ(gThrottleLever1.position, 0);
  EXPECT_EQ(gPropLever1.position, 31);
  EXPECT_EQ(gMixtureLever1.position, 31);
  EXPECT_EQ(gCarbHeatKnob.displayValue, 15);
  EXPECT_EQ(gDmeIndicator.button[0], 1);

  gFlightModelState.FMElvTrimFac = 0;  // cleared with the record: no division by it
  // The flap limit must be set before loading, because flaps=40 is cut down to it.
  gFlightModelState.FMFlpMax = 3;
  PanelController::LoadState(
      Flight("throttle=500\r\nfuelSel=9\r\nignition=-3\r\nmixture=99\r\nflaps=40\r\n"
             "tachometer1NeedlePos=5000\r\nmaster=7\r\nelevatorTrim=300\r\n"
             "swapPanel=1\r\nC172navCompass=1\r\n"));
  // Values outside a control's range are held at its nearest end, so 500 becomes 127 and -3
  // becomes 0. For the master switch any 7 simply means on.
  EXPECT_EQ(gThrottleLever1.position, 127);
  EXPECT_EQ(gFuelSelector.position, 3);
  EXPECT_EQ(gIgnitionSwitch.position, 0);
  EXPECT_EQ(gMixtureLever1.position, 31);
  EXPECT_EQ(gFlightModelState.FMFlaps, 3);
  EXPECT_LE(gTachometer1.needle1, 720);
  EXPECT_EQ(gMasterSwitch.IsOn(), 1);
  EXPECT_EQ(gElevatorTrim, 300);
  // The indicator runs opposite to the trim, so 300 shows as -300.
  EXPECT_EQ(gElevatorTrimIndicator.value, -300);
  EXPECT_EQ(gSwapPanel, 1);
  EXPECT_EQ(gNav2Cdi.adfNavToggle, 1);
  gNav2Cdi.adfNavToggle = 0;
  gSwapPanel = 0;
}

// A saved flight keeps what the pilot set: every key the reader takes comes back from the
// writer with the value it was read with (the 172R's keys, none at its default).
TEST_F(PanelControllerTest, PanelSectionRoundTripsEveryControl) {
  struct Key {
    const char* name;
    int value;
  };
  // Twin controls get different values, such as 101 and 99 for the throttles, so that a mix-up
  // between them shows. Numbers lie within their control's range, since a clamped one would not
  // come back equal. A new key belongs here as well as in the reader and writer.
  const Key keys[] = {
      {"swapPanel", 1},
      {"C172navCompass", 1},
      {"fuelSel", 2},
      {"fuelSel2", 1},
      {"cowlFlaps", 1},
      {"ignition", 3},
      {"ignition2", 2},
      {"master", 1},
      {"avionics", 1},
      {"pitot", 1},
      {"strobes", 1},
      {"beacon", 1},
      {"navLights", 1},
      {"taxiLights", 1},
      {"landingLights", 1},
      {"propSync", 1},
      {"speedBrake", 1},
      {"fuelBoostLeft", 1},
      {"fuelBoostRight", 1},
      {"carbHeat", 7},
      {"throttle", 101},
      {"throttle2", 99},
      {"propPitch", 20},
      {"propPitch2", 19},
      {"mixture", 25},
      {"mixture2", 24},
      {"flaps", 2},
      {"gear", 1},
      {"noseGearLight", 1},
      {"rightGearLight", 1},
      {"leftGearLight", 1},
      {"gearKnob", 9},
      {"oilTempIconNumber", 12},
      {"oilTemp2IconNumber", 13},
      {"oilTempNeedlePos", 140},
      {"oilTemp2NeedlePos", 141},
      {"tachometer1IconNum", 300},
      {"tachometer2IconNum", 301},
      {"tachometer1NeedlePos", 310},
      {"tachometer2NeedlePos", 311},
      {"elevatorTrim", -420},
      {"kbElevator", 55},
      {"aileronTrim", 128},
      {"rudderTrim", -192},
      {"kbRudder", -33},
      {"kbAileron", 44},
      {"dmeN1", 0},
      {"dmeHLD", 1},
      {"dmeN2", 1},
      {"APalt", 1},
      {"APhdg", 1},
      {"APnav", 1},
      {"APapr", 1},
      {"APbc", 1},
      {"APap", 1},
      {"APgs", 1},
      {"audioMixCom1", 1},
      {"audioMixCom2", 1},
      {"audioMixNav1", 1},
      {"audioMixNav2", 1},
      {"audioMixDME", 1},
      {"audioMixMKR", 1},
      {"audioMixADF", 1},
  };
  std::string text;
  for (const Key& k : keys) text += std::string(k.name) + "=" + std::to_string(k.value) + "\r\n";
  gFlightModelState.FMFlpMax = 3;
  ASSERT_EQ(PanelController::LoadState(Flight(text)), 1);

  const std::string path = WorkFile("saved.flt");
  // The target starts empty, so whatever is read back from it was put there by SaveState.
  WriteHost(path, "");
  const SettingsFile saved(path.c_str());
  ASSERT_TRUE(PanelController::SaveState(saved));
  const SettingsFile back(path.c_str());
  // No key uses -9999, so a key the writer left out shows up as a mismatch and not as a lucky
  // default.
  for (const Key& k : keys) EXPECT_EQ(back.GetInt("Panel", k.name, -9999), k.value) << k.name;

  // Read back over a cleared panel, the engine finds its tank, key and mixture again.
  PanelController::LoadState(Flight(""));
  PanelController::LoadState(back);
  EXPECT_EQ(gFuelSelection, 2);
  EXPECT_EQ(gIgnitionSwitch.position, 3);
  EXPECT_EQ(gMixtureLever1.position, 25);
  EXPECT_EQ(gElevatorTrimIndicator.value, 420);
  PanelController::LoadState(Flight(""));
}

// A full repaint has to reach each back buffer, so the request must last as many frames as there
// are buffers. Each pass clears the radio's dirty flag and calls InvalidateAll(0), which sets it
// again while the request lasts: 3 of the 6 passes here.
TEST_F(PanelControllerTest, InvalidateAllRepeatsOncePerBackBuffer) {
  gPanelBufferCount = 3;
  PanelController::InvalidateAll(1);
  int frames = 0;
  for (int i = 0; i < 6; ++i) {
    gNav1Radio.SetDirty(0);
    PanelController::InvalidateAll(0);
    frames += gNav1Radio.dirty;
  }
  EXPECT_EQ(frames, 3);
  // The buffer count is global, so it goes back to 1 for later tests.
  gPanelBufferCount = 1;
}

}  // namespace
