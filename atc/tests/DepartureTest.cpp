// The departure dialogue as scripted flights: the commands issued from the first call to the
// hand-off, the traffic that holds the take-off, auto-taxi's limit and the non-towered
// hand-over to center.
#include <vector>

#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/CoPilot.h"
#include "atc/Guidance.h"
#include "atc/tests/ScriptedContext.h"
#include "atc/tests/SpeechFixture.h"
#include "navigation/FlightPlan.h"
#include "navigation/RadioGauges.h"

namespace {

using namespace atc;

// Drives the departure controller through a scripted clock and aircraft and compares the commands
// and state it leaves behind. The tests place the aircraft relative to a row of gAtc.targets, set
// tuned flags, requests or traffic as a pilot's actions would, then run a controller pass or the
// auto-taxi call. Controller state lives in the globals gAtc and gAtcPilot and carries over from
// pass to pass, so the order of position, tuning and pass is the script itself. The rows lie on
// one line going east, which makes a distance from a row a plain x offset.
class DepartureTest : public atctest::SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    // The co-pilot is a global too, so it starts and ends at its defaults; one left enabled would
    // act on the radios in the next test.
    gCoPilot = CoPilot();
    for (int row = 0; row < kStepRows; ++row) {
      StepTarget& t = gAtc.targets[static_cast<size_t>(row)];
      t = DefaultStepTarget(row);
      t.x = kWorldOffsetX + 3000.0 * row;
      t.z = kWorldOffsetZ;
    }
    CopyText(gAtc.towerFreq, "118.30");
    CopyText(gAtc.groundFreq, "121.75");
    // No clearance frequency by default, so the dialogue goes from first contact straight to taxi;
    // the plan test overrides it.
    CopyText(gAtc.clearFreq, kNone);
    CopyText(gAtc.atisFreq, "128.50");
    CopyText(gAtc.departFreq, "125.00");
    CopyText(gAtc.squawk, "4521");
    gAtc.autoTaxi = 0;
    gAtc.atcOn = 1;
    gAtc.atisHeard = 1;
    world.context.aircraft.onGround = true;
  }
  void TearDown() override {
    gCoPilot = CoPilot();
    SpeechTest::TearDown();
  }
  // The aircraft at a distance east of a row's point, in grid units.
  void At(int row, double east = 0) {
    // Targets are in world units with an offset, the aircraft in grid integers without it. The
    // offset is taken off before scaling, so At(0) gives x = 0 and z = 0.
    const StepTarget& t = gAtc.targets[static_cast<size_t>(row)];
    world.context.aircraft.x = static_cast<int32_t>((t.x + east - kWorldOffsetX) * kGridUnit);
    world.context.aircraft.z = static_cast<int32_t>((t.z - kWorldOffsetZ) * kGridUnit);
  }
  // Runs the pass after the wait and records a command each time one is issued.
  void Pass(std::vector<int>* issued, uint32_t advance = 60000) {
    world.context.now += advance;
    // Command and tick are read before the pass because a repeat of the same command leaves spCom
    // unchanged and shows only in a new spTick.
    const int16_t before = gAtcPilot.spCom;
    const uint32_t tick = gAtcPilot.spTick;
    RunDeparturePass();
    // Once control is switched off there is no command to record, so a pass that resets adds
    // nothing to the list.
    if (!gAtc.atcOn) return;
    // A changed command counts at once. An unchanged one counts only if the tick moved and the
    // wait is neither 5000 nor 3000; ticks restarted with those two waits are left out.
    if (gAtcPilot.spCom != before ||
        (gAtcPilot.spTick != tick && gAtcPilot.spWait != 5000 && gAtcPilot.spWait != 3000))
      issued->push_back(gAtcPilot.spCom);
  }
  // Reads the aircraft's position at the moment of the call, so At must come first or the distance
  // is measured from the old place.
  void SetTraffic(int index, int16_t leg, double east) {
    TrafficRecord& t = gAtc.traffic[static_cast<size_t>(index)];
    t.vpPos = leg;
    t.vpPLocX = static_cast<int32_t>(AircraftWorldX() + east);
    t.vpPLocY = static_cast<int32_t>(AircraftWorldZ());
  }
  atctest::ScriptedWorld world;
};

TEST_F(DepartureTest, ATowerDepartureWithoutPlanRunsFromFirstCallToTheResetAt1200) {
  std::vector<int> issued;
  Pass(&issued);  // first contact
  gAtc.groundTuned = 1;
  Pass(&issued);  // taxi
  At(1);
  Pass(&issued);  // squawk reminder
  // The assigned code 4521 is dialled as two halves, 45 and 21; with it set, the dialogue moves on
  // from reminder 524 to 502.
  gRadioPanel.transponder.SetActiveWhole(45);
  gRadioPanel.transponder.SetActiveFraction(21);
  Pass(&issued);  // contact tower
  gAtc.towerTuned = 1;
  At(2);
  Pass(&issued);  // ready
  Pass(&issued);  // cleared for take-off
  At(3);
  Pass(&issued);  // turn-out
  world.context.aircraft.onGround = false;
  At(3, 12310);
  Pass(&issued);  // contact departure
  gAtc.departTuned = 1;
  Pass(&issued);  // leaving
  // The co-pilot comes in only for the last pass, which switches control off and dials 1200. Ten
  // passes therefore give nine recorded commands.
  gCoPilot.enabled = gCoPilot.radios = 1;
  Pass(&issued, 30000);
  EXPECT_EQ(issued, (std::vector<int>{500, 501, 524, 502, 503, 505, 507, 508, 509}));
  EXPECT_EQ(gAtc.atcOn, 0);
  EXPECT_EQ(gRadioPanel.transponder.GetActiveWhole(), 12);
  EXPECT_EQ(gRadioPanel.transponder.GetActiveFraction(), 0);
}

TEST_F(DepartureTest, WithAPlanTheClearanceComesFirstAndCutsTheFirstWait) {
  gFlightPlan.Clear();
  gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
  gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 1);
  gFlightPlan.SetActive(1);
  CopyText(gAtc.clearFreq, "119.00");
  std::vector<int> issued;
  Pass(&issued);
  gAtc.clearTuned = 1;
  Pass(&issued, 1000);  // well inside the first contact's 40 s: the wait is cut
  EXPECT_EQ(gAtcPilot.spWait, 0u);
  // No time is added: with the wait already at 0, the dialogue needs no further clock to go on to
  // 537.
  Pass(&issued, 0);
  gAtc.groundTuned = 1;
  Pass(&issued);
  // The plan is global and this fixture's TearDown does not touch it, so it is emptied here,
  // before the comparison.
  gFlightPlan.Clear();
  gFlightPlan.SetActive(0);
  EXPECT_EQ(issued, (std::vector<int>{500, 537, 501}));
}

TEST_F(DepartureTest, TrafficOnTheTakeoffLegAlwaysHoldsAndOnFinalOnlyWhenClose) {
  struct Case {
    int16_t leg;
    double distance;
    int16_t expected;
  } const cases[] = {{3, 40000, kCmdHoldForTraffic},
                     {9, 6149, kCmdHoldForTraffic},
                     {9, 6150, kCmdClearedForTakeoff},
                     {5, 10, kCmdClearedForTakeoff}};
  for (const Case& c : cases) {
    gAtcPilot.spActive = 1;
    gAtc.towerTuned = 1;
    At(2);
    // Restarts each case from the ready call with no wait, so the hold or clearance of the
    // previous case has no effect on this one.
    Issue(1, kCmdReadyForDeparture, 0);
    SetTraffic(0, c.leg, c.distance);
    // The second aircraft is parked on leg 7, 90000 away, so that only the first decides. On leg 9
    // the limit is strict: 6149 holds, 6150 does not.
    SetTraffic(1, 7, 90000);
    std::vector<int> issued;
    Pass(&issued);
    EXPECT_EQ(gAtcPilot.spCom, c.expected) << c.leg << " " << c.distance;
  }
}

TEST_F(DepartureTest, ClosedTrafficStaysInThePatternPast12300) {
  gAtc.towerTuned = 1;
  gAtc.reqClosed = 1;
  gAtc.patAlt = 1200;
  gAtcPilot.spActive = 1;
  world.context.aircraft.onGround = false;
  At(3, 12000);
  Issue(3, kCmdTurnOut, 0);
  std::vector<int> issued;
  Pass(&issued);
  // At 12000 from the row the departure is still running; at 12310 the sequence switches to
  // arrival at step 4, with the pattern altitude proposed and the closed-traffic request used up.
  EXPECT_EQ(gAtcPilot.spSeq, kDeparture);
  At(3, 12310);
  Pass(&issued);
  EXPECT_EQ(gAtcPilot.spSeq, kArrival);
  EXPECT_EQ(gAtcPilot.spPos, 4);
  EXPECT_EQ(gAtcPilot.spCom, kCmdClosedTraffic);
  EXPECT_EQ(gAtcPilot.spPropAlt, 1200);
  EXPECT_EQ(gAtc.reqClosed, 0);
}

TEST_F(DepartureTest, AutoTaxiPlacesOnTheRunwayWithinItsLimitAndResetsBeyond) {
  gAtc.autoTaxi = 1;
  gAtc.RwyElev = 500;
  gAtc.xRwy = 1234;
  gAtc.zRwy = 5678;
  gAtc.headRwy = 16384;
  for (int east : {16400, 16401}) {
    // Control is on before each call, so a 0 afterwards can only come from the call itself.
    gAtc.atcOn = 1;
    // The aircraft at the world's origin, the runway point exactly that far east of it.
    world.context.aircraft.x = world.context.aircraft.z = 0;
    gAtc.targets[3].x = kWorldOffsetX + east;
    gAtc.targets[3].z = kWorldOffsetZ;
    // Drops the placement made at 16400, which would otherwise be mistaken for one at 16401.
    world.context.placements.clear();
    AutoTaxiToRunway();
    if (east == 16400) {
      // Stops here if nothing was placed, since the next lines index the first placement.
      ASSERT_EQ(world.context.placements.size(), 1u);
      EXPECT_EQ(world.context.placements[0].x, 1234);
      EXPECT_EQ(world.context.placements[0].altitude, static_cast<int32_t>(500 * 78.03));
      EXPECT_EQ(gAtc.atcOn, 1);
    } else {
      EXPECT_TRUE(world.context.placements.empty());
      EXPECT_EQ(gAtc.atcOn, 0);
    }
  }
}

TEST_F(DepartureTest, WithoutTowerTheDepartureHandsOverToCenterAbove78000) {
  gAtc.nonTwrdDept = 1;
  CopyText(gAtc.centerFreq, "132.40");
  // Starts at step 2; the first pass moves on to step 3, from which the height is watched.
  gAtcPilot.spPos = 2;
  RunNonToweredDeparturePass();
  EXPECT_EQ(gAtcPilot.spPos, 3);
  world.context.aircraft.onGround = false;
  // The limit is exclusive: at 78000 the sequence is still departure, one unit higher it is en
  // route. The clock moves 20000 before each pass.
  for (int height : {78000, 78001}) {
    world.context.aircraft.aboveGround = height;
    world.context.now += 20000;
    RunNonToweredDeparturePass();
    EXPECT_EQ(gAtcPilot.spSeq, height == 78000 ? kDeparture : kEnroute) << height;
  }
  EXPECT_EQ(gAtc.fac, kCenter);
  EXPECT_EQ(gAtcPilot.spCom, kCmdContactCenter);
}

}  // namespace
