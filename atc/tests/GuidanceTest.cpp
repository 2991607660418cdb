// The controller's working tools: altitudes rounded, chosen for the direction of flight
// and enforced, vectors with their spoken heading and wait, the step target reached or
// passed, the squawk code and the radio presets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "atc/AtcState.h"
#include "atc/AtcSubsystem.h"
#include "atc/Guidance.h"
#include "atc/tests/ScriptedContext.h"
#include "navigation/FlightPlan.h"
#include "navigation/RadioGauges.h"
#include "platform/kernel/System.h"

namespace {

using namespace atc;

// Checks the controller's helper functions one at a time by setting up the globals gAtc, gAtcPilot
// and the flight plan, calling one function and reading what it returned or left in the pilot
// state. A proposed command shows up in spPCom, with its heading, altitude and wait in
// neighbouring fields, so a zero there means nothing was said. Tables of cases sit on both sides
// of each limit. Cases share these globals and one scripted world, so state is cleared between
// them and the aircraft is placed after the clearing.
constexpr double kOffsetX = 9437184.0;
constexpr double kOffsetZ = 5242880.0;

// Resets the controller, the pilot state and the plan, but not the scripted world: aircraft
// position, heading, variation and random numbers survive it and have to be set by the case that
// depends on them.
void ClearState() {
  gAtc = AtcGlobals{};
  gAtcPilot = AtcPilotState{};
  gFlightPlan.Clear();
  gFlightPlan.SetActive(0);
  gFlightPlan.SetIFR(0);
}

class GuidanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearState(); }
  void TearDown() override {
    // The sink can hold a pointer to a test's local vector, which is gone by now; detaching it
    // stops later debug output from writing there.
    plat::SetDebugSink(nullptr, nullptr);
    ClearState();
  }
  // Activates the plan only after both airports are in. The ifr flag then decides which set of
  // cruising levels applies.
  void ActivePlan(bool ifr) {
    gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
    gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 1);
    gFlightPlan.SetActive(1);
    gFlightPlan.SetIFR(ifr ? 1 : 0);
  }
  // The aircraft at a grid offset from the world's origin point, where targets sit.
  void PutAircraft(double dx, double dz, double headingDeg) {
    // Multiplies by the grid scale and truncates; headings become fractions of a 65536 circle, so
    // 45 degrees gives 8191 and 180 gives 32767.
    c.aircraft.x = static_cast<int32_t>(dx * 100.584);
    c.aircraft.z = static_cast<int32_t>(dz * 100.584);
    c.aircraft.heading = static_cast<uint16_t>(headingDeg * 182.04444);
  }
  atctest::ScriptedWorld world;
  atctest::ScriptedContext& c = world.context;
};

TEST_F(GuidanceTest, RoundAltitude) {
  // Just above a multiple of 500 goes down, 120 above goes up: 3020 gives 3000, 3120 gives 3500.
  // Values under 1000, negative ones included, give 500, so 999 does not become 1000.
  const int cases[][2] = {{3020, 3000}, {3120, 3500}, {3520, 3500},  {3620, 4000},
                          {999, 500},   {1000, 1000}, {9950, 10000}, {-40, 500}};
  for (const auto& k : cases) EXPECT_EQ(RoundAltitude(k[0]), k[1]) << k[0];
}

TEST_F(GuidanceTest, CruisingAltitude) {
  // Without a plan the levels are VFR: thousands plus 500, the next one above the input, and whole
  // thousands for the two inputs over 18000.
  const int vfr[][2] = {{4000, 4500}, {4200, 4500}, {4600, 5500}, {18200, 19000}, {30000, 31000}};
  for (const auto& k : vfr) EXPECT_EQ(CruisingAltitude(k[0]), k[1]) << k[0];
  ActivePlan(true);
  // Under IFR the levels are whole thousands and strictly higher than the input, so 5000 gives
  // 6000 and not itself.
  const int ifr[][2] = {{4200, 5000}, {5000, 6000}, {28500, 29000}};
  for (const auto& k : ifr) EXPECT_EQ(CruisingAltitude(k[0]), k[1]) << k[0];
}

TEST_F(GuidanceTest, EnrouteAltitudeByDirectionOfFlight) {
  struct Case {
    bool ifr;
    int initAlt;
    const char* heading;
    int expected;
  };
  // East takes odd thousands and west even ones, with 500 added for VFR. A level that already fits
  // stays, one that does not goes up by 1000: 6000 eastbound becomes 7000. The 2500 row stays put
  // even though 5500 on the same heading moves to 6500.
  const Case cases[] = {
      {true, 6000, "090", 7000},  {true, 6000, "270", 6000},   {true, 5000, "270", 6000},
      {true, 5000, "090", 5000},  {true, 17000, "270", 18000}, {false, 6500, "090", 7500},
      {false, 5500, "270", 6500}, {false, 5500, "090", 5500},  {false, 2500, "270", 2500},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.heading) + " " + std::to_string(k.initAlt));
    ClearState();
    ActivePlan(k.ifr);
    PutAircraft(2000000, 0, 0);  // far from the destination, on the ground's altitude
    gAtc.initAlt = k.initAlt;
    CopyText(gAtcPilot.spPropHead, k.heading);
    EXPECT_EQ(EnrouteAltitudeProposal(), k.expected);
  }
  ClearState();
  ActivePlan(false);
  PutAircraft(2000000, 0, 0);
  gAtc.initAlt = 5500;
  c.aircraft.altitudeFeet = 6000;  // within 1100 feet of the plan: nothing to propose
  EXPECT_EQ(EnrouteAltitudeProposal(), 0);
  // With no initial altitude there is no base for a proposal, so the answer is 0 as well.
  gAtc.initAlt = 0;
  EXPECT_EQ(EnrouteAltitudeProposal(), 0);
}

TEST_F(GuidanceTest, RevectorSpeaksTheTurnAndWaits) {
  std::vector<std::string> lines;
  // The lambda captures nothing, so it can be passed as a plain function pointer; the vector
  // travels through the second argument.
  plat::SetDebugSink(
      [](const char* text, void* out) {
        static_cast<std::vector<std::string>*>(out)->push_back(text);
      },
      &lines);
  struct Case {
    double heading;
    uint16_t hOff;
    int16_t command;  // 0: nothing said
    uint32_t wait;
    const char* proposed;
  };
  // hOff is relative to the nose, 65536 to the circle. 8192 is 45 degrees right, so heading 045 is
  // spoken as 050 and the wait is 45 times 600. The left turns wait 89 and 87 times 600. 4551 is
  // 25 degrees, which at that rate would be 15000, yet the wait is 20000.
  const Case cases[] = {
      {0, 8192, kCmdTurnRight, 27000, "050"},
      {0, 49152, kCmdTurnLeft, 53400, "270"},
      {0, 4551, kCmdFlyHeading, 20000, "030"},
      {90, 49516, kCmdTurnLeft, 52200, "360"},  // a heading of 0 to 4 is said as 360
      {0, 3000, 0, 0, ""},                      // within 20 degrees
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.proposed);
    ClearState();
    PutAircraft(0, 0, k.heading);
    gAtcPilot.spHOff = k.hOff;
    // Emptied for each case, so the last line found afterwards belongs to this call.
    lines.clear();
    Revector();
    EXPECT_EQ(gAtcPilot.spPCom, k.command);
    EXPECT_EQ(gAtcPilot.spWait, k.wait);
    EXPECT_STREQ(gAtcPilot.spPropHead, k.proposed);
    if (k.command) {
      EXPECT_EQ(gAtcPilot.spHdgWait, k.wait);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().rfind("Revector - nHeadingDiff: ", 0), 0u) << lines.back();
    }
  }
  // The same heading is not said twice unless the pilot asked to hear it again.
  ClearState();
  // The last case left the aircraft on heading 0, which the clearing does not undo, so 8192 leads
  // to 050 again, the heading already stored.
  gAtcPilot.spHOff = 8192;
  CopyText(gAtcPilot.spPropHead, "050");
  Revector();
  EXPECT_EQ(gAtcPilot.spPCom, 0);
  gAtc.repMsg = 1;
  Revector();
  EXPECT_EQ(gAtcPilot.spPCom, kCmdTurnRight);
}

TEST_F(GuidanceTest, TargetReachedPassedOrVectored) {
  struct Case {
    const char* what;
    int step;
    double rowX, rowZ;  // the previous point, as the target's offset
    double ax, az, heading;
    bool reached, vectored;
  };
  // Rows with heading 90 fly across a leg that runs north, so only distance decides: a vector at
  // 13000 but not at 12000, and in the pattern at 2600 but not at 2400. In the last two the leg
  // runs at 60 degrees and the aircraft flies 50, close to the leg's course, while the target lies
  // due north; there the limit falls between 40000 and 42000.
  const Case cases[] = {
      {"within the radius", 2, 0, -50000, 0, -300, 0, true, false},
      {"passed abeam", 2, 0, -50000, 0, 10000, 0, true, false},
      {"on the leg", 2, 0, -50000, 0, -30000, 0, false, false},
      {"off the leg and far", 2, 0, -50000, 0, -13000, 90, false, true},
      {"off the leg and near", 2, 0, -50000, 0, -12000, 90, false, false},
      {"in the pattern, far enough", 5, 0, -50000, 0, -2600, 90, false, true},
      {"in the pattern, near", 5, 0, -50000, 0, -2400, 90, false, false},
      {"far from the target", 2, -43301, -25000, 0, -42000, 50, false, true},
      {"nearer, close to the leg", 2, -43301, -25000, 0, -40000, 50, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClearState();
    AtcPilotState& p = gAtcPilot;
    p.spPos = static_cast<int16_t>(k.step);
    p.spDestX = static_cast<int32_t>(kOffsetX);
    p.spDestY = static_cast<int32_t>(kOffsetZ);
    p.spDist = 500;
    p.spVFlag = 1;
    // The row of the current step holds the start of the leg; the point being flown to is in
    // spDestX and spDestY.
    gAtc.targets[static_cast<size_t>(k.step)].x = kOffsetX + k.rowX;
    gAtc.targets[static_cast<size_t>(k.step)].z = kOffsetZ + k.rowZ;
    PutAircraft(k.ax, k.az, k.heading);
    EXPECT_EQ(IsTargetReached(), k.reached);
    // The vector is a side effect of the call above, so it can only be checked afterwards.
    EXPECT_EQ(p.spPCom != 0, k.vectored);
  }
  // Bearings and the heading are held in the grid frame: 33.5 degrees between grid and
  // magnetic north (variation and convergence) turn no aircraft 20 degrees off its leg.
  ClearState();
  // 6103 is 33.5 degrees. Were it taken off heading 340 but not off the bearing, the aircraft
  // would seem 53.5 degrees off the leg, and at 30000 out that would bring a vector.
  c.variation = 6103;
  gAtcPilot.spPos = 2;
  gAtcPilot.spDestX = static_cast<int32_t>(kOffsetX);
  gAtcPilot.spDestY = static_cast<int32_t>(kOffsetZ);
  gAtcPilot.spDist = 500;
  gAtcPilot.spVFlag = 1;
  gAtc.targets[2].x = kOffsetX;
  gAtc.targets[2].z = kOffsetZ - 50000;
  PutAircraft(0, -30000, 340);
  EXPECT_FALSE(IsTargetReached());
  EXPECT_EQ(gAtcPilot.spPCom, 0);
  // Variation belongs to the scripted world, so ClearState would leave it in force for the checks
  // below.
  c.variation = 0;
  // No vector before the step's wait has passed, nor on a step without vectors.
  ClearState();
  gAtcPilot.spPos = 2;
  gAtcPilot.spDestX = static_cast<int32_t>(kOffsetX);
  gAtcPilot.spDestY = static_cast<int32_t>(kOffsetZ);
  gAtc.targets[2].z = kOffsetZ - 50000;
  gAtc.targets[2].x = kOffsetX;
  PutAircraft(0, -30000, 90);
  // The aircraft is 90 degrees off at 30000, enough for a vector. First the running wait alone
  // holds it back; then the wait is 0 and the flag alone does.
  gAtcPilot.spTick = c.now;
  gAtcPilot.spWait = 10000;
  gAtcPilot.spVFlag = 1;
  EXPECT_FALSE(IsTargetReached());
  EXPECT_EQ(gAtcPilot.spPCom, 0);
  gAtcPilot.spWait = 0;
  gAtcPilot.spVFlag = 0;
  EXPECT_FALSE(IsTargetReached());
  EXPECT_EQ(gAtcPilot.spPCom, 0);
}

TEST_F(GuidanceTest, AltitudeMonitorClimbsAndDescends) {
  struct Case {
    int altitude;
    int16_t climb, descent;
    int16_t command;
    uint32_t wait;
  };
  // Proposed is 3000: 400 off is tolerated, 600 is not. The wait is 60000 plus the time to fly the
  // difference: 600 feet at 500 a minute is 72000 ms, at 600 a minute 60000.
  const Case cases[] = {
      {3600, 600, 500, kCmdDescend, 60000 + 72000},
      {3400, 600, 500, 0, 0},
      {3600, 600, 0, kCmdDescend, 60000 + 72000},  // no rate: the type's 500
      {2400, 0, 500, kCmdClimb, 60000 + 60000},    // no rate: the type's 600
      {2600, 600, 500, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.altitude);
    ClearState();
    c.type = 0;
    c.aircraft.onGround = true;  // no new proposal
    c.terrainLoaded = false;
    c.aircraft.altitudeFeet = k.altitude;
    gAtc.fac = kGround;
    // The monitor speaks only when the frequency of the current facility is tuned, so ground is
    // both the facility and the tuned one.
    gAtc.groundTuned = 1;
    gAtc.altitudeWatchOff = 0;
    gAtcPilot.spPropAlt = 3000;
    gAtcPilot.spROC = k.climb;
    gAtcPilot.spROD = k.descent;
    MonitorAltitude();
    EXPECT_EQ(gAtcPilot.spPCom, k.command);
    EXPECT_EQ(gAtcPilot.spAltWait, k.wait);
    EXPECT_EQ(gAtcPilot.spROD, k.descent);  // the stand-in rate is not stored
  }
  // Not while the facility is not tuned, nor with the watch off.
  ClearState();
  c.aircraft.onGround = true;
  // 2000 feet above the proposal would normally bring a descent, so the silence comes from the
  // untuned ground first and from the switched-off watch second.
  c.aircraft.altitudeFeet = 5000;
  gAtcPilot.spPropAlt = 3000;
  gAtc.fac = kGround;
  gAtc.altitudeWatchOff = 0;
  MonitorAltitude();
  EXPECT_EQ(gAtcPilot.spPCom, 0);
  gAtc.groundTuned = 1;
  gAtc.altitudeWatchOff = 1;
  MonitorAltitude();
  EXPECT_EQ(gAtcPilot.spPCom, 0);
}

TEST_F(GuidanceTest, SquawkNeverVfrNorEmergency) {
  // Takes the first draw through its whole range 0 to 32767, while the multipliers scatter the
  // other draws. Assertions rather than expectations stop at the first bad code.
  for (int r = 0; r <= 32767; ++r) {
    c.randoms = {r, (r * 7) % 32768, (r * 13) % 32768, 32767 - r};
    // Rewinds the script, so that the first digit is drawn from r.
    c.nextRandom = 0;
    AssignSquawk();
    const std::string code = gAtc.squawk;
    ASSERT_EQ(code.size(), 4u);
    ASSERT_NE(code, "1200");
    ASSERT_NE(code[0], '0') << r;
    ASSERT_NE(code[0], '7') << r;
    for (char d : code) ASSERT_TRUE(d >= '0' && d <= '7') << code;
  }
  // 4681 and 9362 are one and two sevenths of 32767. The digits would spell 1200, the VFR code, so
  // 1400 is assigned instead.
  c.randoms = {4681, 9362, 0, 0};  // 1, 2, 0, 0
  c.nextRandom = 0;
  AssignSquawk();
  EXPECT_STREQ(gAtc.squawk, "1400");
}

TEST_F(GuidanceTest, RadioPresetsTakeOnlyTheirForms) {
  RadioGauge& nav1 = gRadioPanel.nav1Radio;
  RadioGauge& adf = gRadioPanel.adfRadio;
  // A known start of 108.00 with the changed flag down, so a rejected string shows as no change in
  // either.
  nav1.SetStandbyWhole(8);
  nav1.SetStandbyFraction(0);
  nav1.SetFrequencyChanged(0);
  for (const char* bad : {"NONE", "", "112.3", "11230", "1a2.30", "112.300"}) {
    PresetNavStandby(bad);
    EXPECT_EQ(nav1.GetStandbyWhole(), 8) << bad;
    EXPECT_EQ(nav1.IsFrequencyChanged(), 0) << bad;
  }
  PresetNavStandby(nullptr);
  PresetNavStandby("112.30");
  // The gauge keeps the whole part without its leading hundred: 112.30 is stored as 12 and 30.
  EXPECT_EQ(nav1.GetStandbyWhole(), 12);
  EXPECT_EQ(nav1.GetStandbyFraction(), 30);
  EXPECT_EQ(nav1.IsFrequencyChanged(), 1);
  adf.SetFrequencyChanged(0);
  // The ADF start value is not set here, so it is remembered for comparison after the rejected
  // strings.
  const int16_t whole = adf.GetStandbyWhole();
  for (const char* bad : {"NONE", "362", "03620", "3x62"}) PresetAdfStandby(bad);
  EXPECT_EQ(adf.GetStandbyWhole(), whole);
  EXPECT_EQ(adf.IsFrequencyChanged(), 0);
  // The ADF form is exactly four digits, split in the middle: 03 and 62.
  PresetAdfStandby("0362");
  EXPECT_EQ(adf.GetStandbyWhole(), 3);
  EXPECT_EQ(adf.GetStandbyFraction(), 62);
  EXPECT_EQ(adf.IsFrequencyChanged(), 1);
  // With the option off even a well-formed frequency is ignored, so 12 stays from the earlier
  // preset.
  gAtc.presetNav = 0;
  PresetNavStandby("113.90");
  EXPECT_EQ(nav1.GetStandbyWhole(), 12);
}

}  // namespace

namespace {

// Stands behind the controller's key handler and notes the actions passed on to it.
struct Recorder : svc::KeyActionService {
  std::vector<std::string> ran;
  void Run(const char* action) override { ran.push_back(action); }
};

TEST_F(GuidanceTest, TheNewAltitudeKeyAsksForTheNextCruisingLevel) {
  Recorder rest;
  AtcKeyActions keys(&rest);
  gAtc.atcOn = 1;
  gAtcPilot.spSeq = kDeparture;
  gAtc.ceilAlt = 3300;
  keys.Run("AtcNewAltitude");
  EXPECT_EQ(gAtc.ceilAlt, 4500);  // 3300 + 1000 to the next VFR level
  // From 17500 another 1000 would lead to 19000, so the request keeps the altitude where it is.
  gAtcPilot.spPropAlt = 17500;
  keys.Run("AtcNewAltitude");
  EXPECT_EQ(gAtc.ceilAlt, 17500);  // never into the flight levels
  keys.Run("AtcNewRunway");        // no plan: no runway to choose
  keys.Run("ToggleGear");
  // The three controller keys are consumed, even the runway key that changes nothing; only the
  // foreign action reaches the next service.
  EXPECT_EQ(rest.ran, (std::vector<std::string>{"ToggleGear"}));
}

}  // namespace
