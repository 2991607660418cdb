// The ATC state: the one transition with its waits and step targets, the start phases, the
// tuning handler's recognition of a controller's frequency, and [ATCComm] written and read
// back, missing, and damaged.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "atc/AtcController.h"
#include "atc/AtcSubsystem.h"
#include "atc/tests/ScriptedContext.h"
#include "atc/tests/SpeechFixture.h"

namespace {

using atctest::SpeechTest;
using namespace atc;

// Exercises the ATC state through its entry points: Issue, ChoosePhase, OnRadioTuned, Update and
// the pair SaveState and LoadState. Each test writes fields of the global gAtc and gAtcPilot or
// keys of a settings file, makes the call, and reads back the fields, the radio panel or a second
// file. SetUp gives every step target a position of its own, so a wrong row shows up as a wrong
// number. The save tests must wipe or overwrite the state between saving and loading, or values
// left in memory would pass for values read.
class AtcStateTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    for (int row = 0; row < kStepRows; ++row) {
      // The fraction makes truncation visible: row 3 stands at 3000.75 and must arrive as 3000,
      // both as a destination and after a save.
      gAtc.targets[static_cast<size_t>(row)].x = 1000.0 * row + 0.75;
      gAtc.targets[static_cast<size_t>(row)].z = -500.0 * row;
    }
    CopyText(gAtc.towerFreq, "118.30");
    CopyText(gAtc.groundFreq, "121.75");
    // Clearance and departure have no frequency on purpose; the tuning test relies on ground and
    // tower answering for them.
    CopyText(gAtc.clearFreq, kNone);
    CopyText(gAtc.atisFreq, "128.50");
    CopyText(gAtc.departFreq, kNone);
    CopyText(gAtc.approachFreq, "135.40");
    CopyText(gAtc.centerFreq, "132.40");
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      // Drops the carriage return, so files with either kind of line ending split into the same
      // lines.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  SettingsFile Flight(const char* name) {
    return SettingsFile(plat::GetFullPathName(WorkFile(name).c_str()).c_str());
  }
};

TEST_F(AtcStateTest, IssueStampsTheCommandAndAimsTheStepAtItsTarget) {
  struct Case {
    int16_t step;
    int32_t phase;
    int row;  // -1: the target stays
    uint32_t radius;
    int32_t flag;
  };
  // The row depends on phase and step together: departure step 2 and arrival step 9 both aim at
  // row 3, yet with radius 90 and 512. En-route step 20 has no row.
  const Case cases[] = {
      {0, kDeparture, 1, 525, 0}, {2, kDeparture, 3, 90, 0},   {6, kArrival, 8, 1000, 1},
      {9, kArrival, 3, 512, 1},   {19, kArrival, 12, 3000, 1}, {20, kEnroute, -1, 77, 0},
  };
  for (const Case& c : cases) {
    gAtcPilot.spSeq = c.phase;
    // No row's target truncates to 77 and none of the radii expected from a row is 77, so a value
    // left untouched can be told from one that was set.
    gAtcPilot.spDestX = 77;
    gAtcPilot.spDist = 77;
    gAtcPilot.spVFlag = 0;
    // Moves the clock for each case, so a stamp left by the case before cannot equal Now().
    plat::headless::AdvanceTime(100);
    Issue(c.step, 501, 20000);
    EXPECT_EQ(gAtcPilot.spPos, c.step);
    EXPECT_EQ(gAtcPilot.spCom, 501);
    EXPECT_EQ(gAtcPilot.spWait, 20000u);
    EXPECT_EQ(gAtcPilot.spTick, Now());
    const int32_t x =
        c.row < 0 ? 77 : static_cast<int32_t>(gAtc.targets[static_cast<size_t>(c.row)].x);
    EXPECT_EQ(gAtcPilot.spDestX, x) << c.step;
    EXPECT_EQ(gAtcPilot.spDist, c.radius) << c.step;
    EXPECT_EQ(gAtcPilot.spVFlag, c.flag) << c.step;
  }
  // The remembered command is overwritten by each Issue unless it holds 499: from kCmdNone it
  // stays, while from 501 it becomes 502.
  gAtcPilot.spPCom = kCmdNone;
  Issue(1, 502, 0);
  EXPECT_EQ(gAtcPilot.spPCom, kCmdNone) << "499 freezes the repeat";
  gAtcPilot.spPCom = 501;
  Issue(1, 502, 0);
  EXPECT_EQ(gAtcPilot.spPCom, 502);
}

TEST_F(AtcStateTest, AStartOnFinalGetsTheLandingClearancesStepAndCommand) {
  // Start position 9 leads to arrival step 9, which aims at row 3 with radius 512, the same pair
  // as in the Issue test.
  gAtc.startPos = 9;
  ChoosePhase(0);
  EXPECT_EQ(gAtcPilot.spSeq, kArrival);
  EXPECT_EQ(gAtcPilot.spPos, 9);
  EXPECT_EQ(gAtcPilot.spCom, kCmdLandingClearance);
  EXPECT_EQ(gAtcPilot.spDist, 512u);
  EXPECT_EQ(gAtcPilot.spDestX, static_cast<int32_t>(gAtc.targets[3].x));
  EXPECT_EQ(gAtc.fac, kTower);
  gAtc.startPos = 0;
  ChoosePhase(0);
  EXPECT_EQ(gAtcPilot.spSeq, kDeparture);
  EXPECT_EQ(gAtcPilot.spActive, 0);
  // The radio's whole part leaves out the leading 1, so the ATIS on 128.50 reads as 28 and 50.
  EXPECT_EQ(gRadioPanel.com1Radio.GetStandbyWhole(), 28) << "the ATIS is the first call";
  EXPECT_EQ(gRadioPanel.com1Radio.GetStandbyFraction(), 50);
  // With COM1 heard, the flight's start swaps the first call in.
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 1);
  ChoosePhase(0);
  EXPECT_EQ(gRadioPanel.com1Radio.GetActiveWhole(), 28);
  EXPECT_EQ(gRadioPanel.com1Radio.GetActiveFraction(), 50);
}

TEST_F(AtcStateTest, TuningAComRadioToAControllerIsRecognised) {
  RadioGauge& com1 = gRadioPanel.com1Radio;
  // A COM radio counts only while its audio button is on; the end of this test switches it off to
  // show that.
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 1);
  // 21 and 75 make 121.75, the ground frequency.
  com1.SetActiveWhole(21);
  com1.SetActiveFraction(75);
  OnRadioTuned();
  EXPECT_TRUE(gAtc.groundTuned);
  EXPECT_TRUE(gAtc.clearTuned) << "clearance has no frequency: ground stands in";
  EXPECT_FALSE(gAtc.towerTuned);
  EXPECT_FALSE(gAtc.departTuned);
  char text[8];
  ComText(1, text);
  EXPECT_STREQ(text, "121.75");
  // Tuning away while the ground controller speaks stops the speech at once.
  ASSERT_TRUE(StartSound());
  // The phase has to be departure for the taxi clearance spoken next, so that there is speech to
  // cut off.
  gAtcPilot.spSeq = kDeparture;
  gAtcVoice.SpeakDepartureCommand(kCmdTaxi);
  EXPECT_TRUE(gAtcVoice.IsSpeaking());
  com1.SetActiveWhole(18);
  com1.SetActiveFraction(30);
  OnRadioTuned();
  EXPECT_TRUE(gAtc.towerTuned);
  EXPECT_TRUE(gAtc.departTuned) << "departure has no frequency: tower stands in";
  EXPECT_FALSE(gAtc.groundTuned);
  EXPECT_FALSE(gAtcVoice.IsSpeaking());
  // The radio still holds 118.30, but with its audio off the COM text reads 000.00 and the tower
  // no longer counts as tuned.
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 0);
  OnRadioTuned();
  ComText(1, text);
  EXPECT_STREQ(text, "000.00");
  EXPECT_FALSE(gAtc.towerTuned);
}

TEST_F(AtcStateTest, TheComPresetTakesOnlyFrequencies) {
  RadioGauge& com1 = gRadioPanel.com1Radio;
  AtcVoice::PresetComStandby("124.35");
  EXPECT_EQ(com1.GetStandbyWhole(), 24);
  EXPECT_EQ(com1.GetStandbyFraction(), 35);
  EXPECT_EQ(com1.IsFrequencyChanged(), 1);
  // Refused for different reasons: no number at all, too short, a first digit other than 1, and a
  // letter among the digits.
  for (const char* bad : {"NONE", "", "12.5", "024.30", "1x4.30"}) {
    AtcVoice::PresetComStandby(bad);
    EXPECT_EQ(com1.GetStandbyWhole(), 24) << bad;
  }
  // With the preset option off even a good frequency is ignored; 119.10 would have put 19 in
  // standby.
  gAtc.presetCom = 0;
  AtcVoice::PresetComStandby("119.10");
  EXPECT_EQ(com1.GetStandbyWhole(), 24);
}

TEST_F(AtcStateTest, EveryATCCommKeyIsWrittenAndReadBack) {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  CopyText(g.toRwy, "28R");
  CopyText(g.lndRwy, "30");
  g.atisLetter = 'D';
  g.atcOn = 1;
  g.lHand = 0;
  g.listen = 0;
  g.seeVP = 0;
  g.towerTuned = 1;
  g.towerNum = 3;
  g.fac = kTower;
  CopyText(g.squawk, "4521");
  // Negative here, and a heading above 32767 on the next line, so both the sign and the full
  // unsigned 16-bit range must survive the file.
  g.xRwy = -123456;
  g.headRwy = 50000;
  g.initAlt = 5000;
  // Bits 7, 15 and 16 are set. Bit 16 is lost on the way through the file, which leaves 0x8080.
  p.flags = 0x18080;
  p.spPos = 8;
  p.spCom = 511;
  p.spPCom = 510;
  p.spWait = 20000;
  // Above 2147483647, so the tick comes back right only if it is treated as unsigned.
  p.spTick = 4000000000u;
  p.spROC = 1000;
  p.spROD = 900;
  p.spPropAlt = 3500;
  CopyText(p.spPropHead, "090");
  p.spR2D = 60000;
  p.spSeq = kArrival;
  p.spTCon = 1;
  // Angles are kept as whole numbers with the fraction cut off, not rounded: 271.9 returns as 271,
  // and the runway angle 118.6 as 118.
  g.traffic[1].vpAngle = 271.9;
  g.traffic[1].vpActive = 1;
  g.numOfRwys = 4;
  g.selRwy = 2;
  g.startPos = 8;
  g.rwyAngle = 118.6;
  g.runways[29].heading = 65000;
  g.runways[29].ils = 10950;
  g.pilotNum = 4;
  // A copy from before the wipe, needed below because g refers to the global itself.
  const AtcGlobals savedG = g;
  const SettingsFile file = Flight("flight.flt");
  ASSERT_TRUE(SaveState(file));
  // Both records go back to their defaults, so whatever matches afterwards was read from the file.
  g = AtcGlobals();
  p = AtcPilotState();
  ASSERT_TRUE(LoadState(file));
  EXPECT_STREQ(g.toRwy, "28R");
  EXPECT_STREQ(g.lndRwy, "30");
  EXPECT_EQ(g.atisLetter, 'D');
  EXPECT_EQ(g.atcOn, 1);
  EXPECT_EQ(g.lHand, 0);
  EXPECT_EQ(g.listen, 0);
  EXPECT_EQ(g.seeVP, 0);
  EXPECT_EQ(g.towerTuned, 1);
  EXPECT_EQ(g.towerNum, 3);
  EXPECT_STREQ(g.towerFreq, "118.30");
  EXPECT_STREQ(g.clearFreq, "NONE");
  EXPECT_EQ(g.fac, kTower);
  EXPECT_STREQ(g.squawk, "4521");
  EXPECT_EQ(g.xRwy, -123456);
  EXPECT_EQ(g.headRwy, 50000);
  EXPECT_EQ(g.initAlt, 5000);
  EXPECT_EQ(p.flags, 0x8080u) << "the flags above bit 15 are not kept";
  EXPECT_EQ(p.spPos, 8);
  EXPECT_EQ(p.spCom, 511);
  EXPECT_EQ(p.spPCom, 510);
  EXPECT_EQ(p.spWait, 20000u);
  EXPECT_EQ(p.spTick, 4000000000u);
  EXPECT_EQ(p.spROC, 1000);
  EXPECT_EQ(p.spPropAlt, 3500);
  EXPECT_STREQ(p.spPropHead, "090");
  EXPECT_EQ(p.spR2D, 60000);
  EXPECT_EQ(p.spSeq, kArrival);
  EXPECT_EQ(p.spTCon, 1);
  EXPECT_EQ(g.traffic[1].vpAngle, 271.0);
  EXPECT_EQ(g.traffic[1].vpActive, 1);
  EXPECT_EQ(g.numOfRwys, 4);
  EXPECT_EQ(g.selRwy, 2);
  EXPECT_EQ(g.startPos, 8);
  EXPECT_EQ(g.rwyAngle, 118.0);
  EXPECT_EQ(g.runways[29].heading, 65000);
  EXPECT_EQ(g.runways[29].ils, 10950);
  EXPECT_EQ(g.pilotNum, 0) << "the pilot's voice is not read back";
  for (int row = 0; row < kStepRows; ++row)
    EXPECT_EQ(g.targets[static_cast<size_t>(row)].x,
              std::trunc(savedG.targets[static_cast<size_t>(row)].x));
}

// Every key the save writes is read back into the field it came from: a file whose keys
// all hold values of their own, loaded and saved again, comes out the same but for the
// pilot's voice, which is not read.
TEST_F(AtcStateTest, EverySavedKeyReadsBackIntoItsOwnField) {
  const SettingsFile first = Flight("first.flt");
  ASSERT_TRUE(SaveState(first));
  std::vector<std::string> keys;
  // The keys are taken from a real save, so a key added to SaveState is covered without a list to
  // maintain here.
  for (const std::string& line : Lines(ReadHost(WorkFile("first.flt")))) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
  }
  // Guards against an empty or cut-off save, with which the loops below would have little or
  // nothing to compare.
  ASSERT_GT(keys.size(), 250u);
  // Keys that hold text, or an index or count that LoadState checks, need values it will accept; a
  // plain running number could be reset and come out different.
  const std::map<std::string, std::string> fixed = {{"spPos", "12"},
                                                    {"fac", "5"},
                                                    {"spSeq", "2"},
                                                    {"numOfRwys", "17"},
                                                    {"selRwy", "9"},
                                                    {"startPos", "6"},
                                                    {"atisLetter", "72"},
                                                    {"toRwy", "28L"},
                                                    {"lndRwy", "10R"},
                                                    {"squawk", "4712"},
                                                    {"spPropHead", "275"},
                                                    {"atisFreq", "128.50"},
                                                    {"clearFreq", "NONE"},
                                                    {"groundFreq", "121.75"},
                                                    {"towerFreq", "118.30"},
                                                    {"departFreq", "120.90"},
                                                    {"approachFreq", "135.40"},
                                                    {"centerFreq", "132.40"}};
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto f = fixed.find(keys[i]);
    // Runs from 1 to 90 and starts over, so keys near each other differ and none is 0. Two
    // neighbouring fields swapped on loading would show in the second file.
    const std::string value = f != fixed.end() ? f->second : std::to_string(1 + i % 90);
    first.PutString("ATCComm", keys[i].c_str(), value.c_str());
  }
  ASSERT_TRUE(LoadState(first));
  const SettingsFile second = Flight("second.flt");
  ASSERT_TRUE(SaveState(second));
  for (const std::string& key : keys) {
    const std::string was = first.GetString("ATCComm", key.c_str(), "?");
    // The question mark appears if the second save lacks the key, and it matches no value written
    // above.
    const std::string is = second.GetString("ATCComm", key.c_str(), "?");
    if (key == "pilotNum") {
      EXPECT_EQ(is, "0");
    } else {
      EXPECT_EQ(is, was) << key;
    }
  }
}

TEST_F(AtcStateTest, AFlightWithoutATCCommKeepsTheOptionsAndUsableRates) {
  gAtc.lHand = 0;
  gAtc.listen = 1;
  gAtc.autoTaxi = 0;
  gAtc.enabledATC = 1;
  aircraft.type = 3;
  const SettingsFile file = Flight("empty.flt");
  // Creates the file with an unrelated section, so it exists but has nothing for the ATC.
  file.PutInt("Other", "key", 1);
  // Blanked first, so the radii checked below can only come from LoadState filling in the
  // defaults.
  for (StepTarget& t : gAtc.targets) t = StepTarget();
  ASSERT_TRUE(LoadState(file));
  for (int row = 0; row < kStepRows; ++row)
    EXPECT_EQ(gAtc.targets[static_cast<size_t>(row)].radius, DefaultStepTarget(row).radius) << row;
  EXPECT_EQ(gAtc.targets[1].radius, 525u);
  EXPECT_EQ(gAtc.lHand, 0);
  EXPECT_EQ(gAtc.listen, 1);
  EXPECT_EQ(gAtc.autoTaxi, 0);
  EXPECT_EQ(gAtc.enabledATC, 1);
  EXPECT_EQ(gAtc.listenVP, 1);
  EXPECT_EQ(gAtc.atisLetter, 'A');
  // The rates follow from aircraft type 3: 2000 for the climb and 1200 for the descent.
  EXPECT_EQ(gAtcPilot.spROC, 2000) << "the type's own climb rate, never 0";
  EXPECT_EQ(gAtcPilot.spROD, 1200);
}

TEST_F(AtcStateTest, DamagedIndexesAreBroughtBackIntoTheirTables) {
  const SettingsFile file = Flight("bad.flt");
  // Each number lies outside its table, except atcOn and spSeq, which describe a running dialogue.
  // An index out of range falls back to 0 and the facility to none, while the runway count is cut
  // to the table's size: 99 becomes kRunwayEntries.
  const std::pair<const char*, int32_t> keys[] = {
      {"atcOn", 1},   {"spPos", 40},     {"fac", 9},       {"spSeq", 1},
      {"selRwy", 77}, {"numOfRwys", 99}, {"startPos", 13}, {"towerNum", -5}};
  for (const auto& [key, value] : keys) file.PutInt("ATCComm", key, value);
  ASSERT_TRUE(LoadState(file));
  EXPECT_EQ(gAtcPilot.spPos, 0);
  EXPECT_EQ(gAtc.fac, kNoFacility);
  EXPECT_EQ(gAtc.atcOn, 0) << "a dialogue that cannot go on is not resumed";
  EXPECT_EQ(gAtc.numOfRwys, kRunwayEntries);
  EXPECT_EQ(gAtc.selRwy, 0);
  EXPECT_EQ(gAtc.startPos, 0);
  EXPECT_EQ(gAtc.towerNum, 0);
}

TEST_F(AtcStateTest, ACancelRequestResetsAtcAtTheNextUpdate) {
  gAtc.atcOn = 1;
  gAtc.atcCan = 1;
  gAtcPilot.spPos = 3;
  // The request only raises a flag; the reset happens here, inside Update. It also drops the
  // request, so it acts once, and empties the airport's frequencies.
  Update();
  EXPECT_EQ(gAtc.atcOn, 0);
  EXPECT_EQ(gAtc.atcCan, 0);
  EXPECT_EQ(gAtcPilot.spPos, 0);
  EXPECT_STREQ(gAtc.towerFreq, "");
}

TEST_F(AtcStateTest, AStartFromTheRadioTalksToGroundOnTheGroundAndApproachInTheAir) {
  atctest::ScriptedWorld world;
  for (const bool onGround : {true, false}) {
    gAtc.atcOn = 1;
    gAtc.vPilots = 0;
    gAtc.startPos = onGround ? 0 : 25;
    // Cleared for each pass, so the airborne start cannot inherit ground from the one before.
    gAtc.fac = kNoFacility;
    world.context.aircraft.onGround = onGround;
    world.context.aircraft.airspeed = 0;
    Update();
    EXPECT_EQ(gAtc.fac, onGround ? kGround : kApproach) << onGround;
    EXPECT_EQ(gAtcPilot.spSeq, onGround ? kDeparture : kArrival) << onGround;
    // Both flags are raised to show that the facility just chosen counts as tuned, and lowered
    // again before the next start.
    gAtc.groundTuned = gAtc.approachTuned = 1;
    EXPECT_TRUE(IsFacilityTuned()) << onGround;
    gAtc.groundTuned = gAtc.approachTuned = 0;
  }
}

TEST_F(AtcStateTest, TheRequestKeysRaiseTheControllersFlagsAndAutoTaxiToggles) {
  AtcRequestKeys keys;
  // Pairs each request with the field it must raise, through a pointer to member, so one loop
  // covers them all.
  const std::pair<svc::AtcRequest, int32_t AtcGlobals::*> cases[] = {
      {svc::AtcRequest::ClosedTraffic, &AtcGlobals::reqClosed},
      {svc::AtcRequest::MissedApproach, &AtcGlobals::missed},
      {svc::AtcRequest::Cancel, &AtcGlobals::atcCan},
      {svc::AtcRequest::Repeat, &AtcGlobals::repMsg},
      {svc::AtcRequest::TouchAndGo, &AtcGlobals::tandgo}};
  for (const auto& [request, flag] : cases) {
    // Lowered first, so the 1 read afterwards comes from this request.
    gAtc.*flag = 0;
    keys.Request(request);
    EXPECT_EQ(gAtc.*flag, 1) << static_cast<int>(request);
  }
  gAtc.autoTaxi = 0;
  keys.ToggleAutoTaxi();
  EXPECT_EQ(gAtc.autoTaxi, 1);
  EXPECT_EQ(keys.GetAutoTaxi(), 1);
  keys.ToggleAutoTaxi();
  EXPECT_EQ(keys.GetAutoTaxi(), 0);
}

}  // namespace
