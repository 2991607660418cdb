// The co-pilot: [CoPilot] written and read back, the speed call-outs of a take-off roll, the
// altitude reminders and the guards on tuning COM1.
#include <vector>

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/AtcVoice.h"
#include "atc/CoPilot.h"
#include "atc/tests/ScriptedContext.h"
#include "atc/tests/SpeechFixture.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"

namespace {

using namespace atc;

// Runs the co-pilot with sound started and a scripted aircraft. Tests set the scripted state, call
// one co-pilot function and read the clips it left in the voice's queue.
class CoPilotTest : public atctest::SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    // The co-pilot is global, so assigning a fresh one drops options and pending call-outs of the
    // test before. It is then enabled by hand.
    gCoPilot = CoPilot();
    gCoPilot.enabled = 1;
    ASSERT_TRUE(StartSound());
  }
  void TearDown() override {
    gCoPilot = CoPilot();
    gSoundSystem.Shutdown();
    SpeechTest::TearDown();
  }
  atctest::ScriptedWorld world;
};

TEST_F(CoPilotTest, TheOptionsReadBackAndCoPilotOffClearsThemAll) {
  const SettingsFile file(plat::GetFullPathName(WorkFile("co.flt").c_str()).c_str());
  gCoPilot.takeoff = 1;
  gCoPilot.radios = 0;
  // Radios stays 0 among options set to 1, so a load that filled in the same value everywhere
  // would show.
  gCoPilot.navigation = gCoPilot.advice = gCoPilot.altitude = gCoPilot.heading = 1;
  ASSERT_TRUE(gCoPilot.SaveSettings(file));
  // Wiping the object proves that the values checked next come from the file.
  gCoPilot = CoPilot();
  ASSERT_TRUE(gCoPilot.LoadSettings(file));
  EXPECT_EQ(gCoPilot.IsEnabled(), 1);
  EXPECT_EQ(gCoPilot.takeoff, 1);
  EXPECT_EQ(gCoPilot.radios, 0);
  EXPECT_EQ(gCoPilot.heading, 1);
  // Only the main switch changes; the file still holds 1 for the other options saved as 1. The
  // zeros below therefore come from LoadSettings clearing them, not from the file.
  file.PutInt("CoPilot", "CoPilot", 0);
  ASSERT_TRUE(gCoPilot.LoadSettings(file));
  EXPECT_EQ(gCoPilot.IsEnabled(), 0);
  for (int32_t option : {gCoPilot.takeoff, gCoPilot.radios, gCoPilot.navigation, gCoPilot.advice,
                         gCoPilot.altitude, gCoPilot.heading})
    EXPECT_EQ(option, 0);
}

// Pilot in command (mode 0) silences the co-pilot; mode 2 brings it back; the ground
// lessons' mode 1 leaves it as it is.
TEST_F(CoPilotTest, TheWorldsCoPilotModeSwitchesTheCoPilot) {
  gCoPilot.SetEnabled(1);
  gWorld.SetCopilotMode(0);
  EXPECT_EQ(gCoPilot.IsEnabled(), 0);
  // Mode 1 is tried once with the co-pilot off and once with it on, since a single try could not
  // tell leaving the state alone from setting it.
  gWorld.SetCopilotMode(1);
  EXPECT_EQ(gCoPilot.IsEnabled(), 0);
  gWorld.SetCopilotMode(2);
  EXPECT_EQ(gCoPilot.IsEnabled(), 1);
  gWorld.SetCopilotMode(1);
  EXPECT_EQ(gCoPilot.IsEnabled(), 1);
  gWorld.SetCopilotMode(0);
}

// The speed climbs one knot at a time. Calls for the tens come at the first whole knot above them,
// so 40 is called at 41 and 50 at 51, while the rotate call, 5316, comes at 55 itself. A repeated
// call would add an extra entry to the list.
TEST_F(CoPilotTest, ATakeoffRollCallsEachSpeedOnceAndRotatesAt55) {
  world.context.type = 5;
  gCoPilot.ArmTakeoffCallouts();
  std::vector<int> clips;
  for (int knots = 35; knots <= 120; ++knots) {
    world.context.aircraft.airspeed = knots;
    // Emptied at each speed, so the clips read below were queued by this one call.
    gAtcVoice.ClearQueue();
    gCoPilot.SpeedCallouts();
    // Clip and speed are packed into one number, so 5319041 is clip 5319 at 41 knots. Clip 5306 is
    // left out of the comparison.
    for (int clip : Queued(gAtcVoice))
      if (clip != 5306) clips.push_back(clip * 1000 + knots);
  }
  // Each clip with the speed at which it came.
  EXPECT_EQ(clips, (std::vector<int>{5319041, 5320051, 5316055, 5321061, 5322071, 5323081, 5324091,
                                     5325101, 5326111}));
}

TEST_F(CoPilotTest, EveryCoPilotClipIsInTheSpeechSet) {
  // A failure prints the number of the clip without samples.
  for (int clip = 5300; clip <= 5343; ++clip)
    EXPECT_FALSE(ClipSamples(gLanguageResources, clip).empty()) << clip;
  for (int clip : {6201, 6211, 6237, 6249})
    EXPECT_FALSE(ClipSamples(gLanguageResources, clip).empty()) << clip;
}

TEST_F(CoPilotTest, BetweenTheWaypointsOfAVfrPlanTheCoPilotReadsTheHeading) {
  // Three nodes, so node 1 is the one with a neighbour on both sides. The plan is active and VFR,
  // and the text 270 is the proposed heading.
  gFlightPlan.Clear();
  gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
  gFlightPlan.InsertNode(plannode::kVor, "OAK", 1);
  gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 2);
  gFlightPlan.SetActive(1);
  gFlightPlan.SetIFR(0);
  CopyText(gAtcPilot.spPropHead, "270");
  // A first of 0 means any clip but 5338. The heading is expected first at node 1 with advice on;
  // the end nodes, or advice off, leave the instruction without it, though something is still
  // spoken.
  struct Case {
    int node, advice;
    int first;
  } const cases[] = {{1, 1, 5338}, {0, 1, 0}, {2, 1, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    gFlightPlan.SetCurrentNode(c.node);
    gCoPilot.advice = c.advice;
    gAtcVoice.ClearQueue();
    gAtcVoice.SpeakInstruction(515);
    const std::vector<int> q = Queued(gAtcVoice);
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0] == 5338, c.first == 5338) << c.node << " " << c.advice;
  }
  // The fixture does not reset the flight plan, so the test clears it itself.
  gFlightPlan.Clear();
  gFlightPlan.SetActive(0);
}

TEST_F(CoPilotTest, TypesWithoutKnownSpeedsMakeNoSpeedOrRotateCalls) {
  world.context.type = 2;
  gCoPilot.ArmTakeoffCallouts();
  // At zero airspeed no rotate call can be due, so a cleared pending flag means the call was
  // dropped for this type rather than spoken.
  world.context.aircraft.airspeed = 0;
  gCoPilot.SpeedCallouts();
  EXPECT_EQ(gCoPilot.pending[CoPilot::kRotateCallout], 0);
}

// Reminders come inside a band: 90 feet off is too little and 250 too much. Between them the
// advice steps up, with 110 giving 703, 130 giving 704 and 150 giving 705.
TEST_F(CoPilotTest, AnAltitudeOffTheProposalGivesItsReminder) {
  struct Case {
    int off;
    int16_t advice;  // 0: none
  } const cases[] = {{90, 0}, {110, 703}, {130, 704}, {150, 705}, {250, 0}};
  for (const Case& c : cases) {
    // The proposal, its timers and the last advice are set afresh, so no case depends on the one
    // before it.
    gAtcPilot.spPropAlt = 3000;
    gAtcPilot.spAltTick = 1;
    gAtcPilot.spAltWait = 0;
    gAtcPilot.lastAdvice = 0;
    world.context.aircraft.altitudeFeet = 3000 + c.off;
    gAtcVoice.ClearQueue();
    EXPECT_EQ(CheckAltitude(), c.advice ? 1 : 0) << c.off;
    const std::vector<int> q = Queued(gAtcVoice);
    if (c.advice) {
      ASSERT_GE(q.size(), 2u);
      EXPECT_EQ(q[1], 5304) << c.off;
      // The first clip tells the three reminders apart; the second, 5304, is common to them.
      EXPECT_EQ(q[0], c.advice == 703 ? 5300 : c.advice == 704 ? 5301 : 5302) << c.off;
    } else {
      EXPECT_TRUE(q.empty()) << c.off;
    }
  }
}

// Speaking alone does not hold the tuning back: a phrase that has ended leaves that flag set with
// busy clear, and COM1 is still tuned.
TEST_F(CoPilotTest, COM1IsTunedOnlyWhenHeardPoweredAndQuiet) {
  struct Case {
    const char* name;
    bool soundMuted, speaking, busy, com1Audio;
    bool tuned;
  } const cases[] = {{"ready", false, false, false, true, true},
                     {"muted", true, false, false, true, false},
                     {"speaking", false, true, true, true, false},
                     {"a phrase that has ended", false, true, false, true, true},
                     {"COM1 audio off", false, false, false, false, false}};
  for (const Case& c : cases) {
    // A new panel per case keeps the frequency tuned by the previous case from passing for a
    // result of this one. The standby is set to 118.30, stored as 18 and 30.
    gRadioPanel = RadioPanel();
    gRadioPanel.com1Radio.SetStandbyWhole(18);
    gRadioPanel.com1Radio.SetStandbyFraction(30);
    gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, c.com1Audio ? 1 : 0);
    gSoundSystem.SetSoundMute(c.soundMuted ? 1 : 0);
    gAtcVoice.SetSpeaking(c.speaking ? 1 : 0);
    gAtcVoice.SetBusy(c.busy ? 1 : 0);
    // Zeroed so that 3000 afterwards shows that this call started the wait, which goes with a
    // successful tuning and with nothing else in the table.
    gAtcPilot.spWait = 0;
    CoPilotTuneCom();
    EXPECT_EQ(gRadioPanel.com1Radio.GetActiveWhole() == 18, c.tuned) << c.name;
    EXPECT_EQ(gAtcPilot.spWait == 3000, c.tuned) << c.name;
  }
  // The mute and voice flags are global and are not put back by TearDown.
  gSoundSystem.SetSoundMute(0);
  gAtcVoice.SetSpeaking(0);
  gAtcVoice.SetBusy(0);
}

// The GPS's course for a new leg: with the navigation option NAV1's course and card take
// it; without, only the pending flag clears.
TEST(CoPilotCourse, TheGpsCourseSetsNav1OnlyWithTheNavigationOption) {
  // This test has no fixture, so it resets the globals it uses here and again at the end.
  gCoPilot = CoPilot();
  gNavRadios.Reset();
  gNavRadios.SetObs1Degrees(90);
  gCoPilot.SetCoursePending(1);
  gCoPilot.SetNavCourse(273.6);
  EXPECT_EQ(gCoPilot.IsCoursePending(), 0);
  EXPECT_EQ(gNavRadios.GetObs1(), 90);
  gCoPilot.navigation = 1;
  gCoPilot.SetCoursePending(1);
  gCoPilot.SetNavCourse(273.6);
  EXPECT_EQ(gCoPilot.IsCoursePending(), 0);
  // The course is rounded to the whole degree, 273.6 to 274, and the card turns the opposite way:
  // 360 - 274 = 86.
  EXPECT_EQ(gNavRadios.GetObs1(), 274);
  EXPECT_EQ(gRadioPanel.nav1Cdi.GetCardHeading(), 360 - 274);
  gCoPilot = CoPilot();
  gNavRadios.Reset();
  gRadioPanel = RadioPanel();
}

}  // namespace
