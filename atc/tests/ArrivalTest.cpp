// The arrival and en-route dialogues as scripted flights: the nearest entry of the square,
// the tower hand-off with and without approach, the landing clearance, the touch-and-go and
// go-around, the end of the taxi to parking, and the radios preset for the next waypoint.
#include <vector>

#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/AtcSubsystem.h"
#include "atc/CoPilot.h"
#include "atc/Guidance.h"
#include "atc/tests/ScriptedContext.h"
#include "atc/tests/SpeechFixture.h"
#include "navigation/FlightPlan.h"
#include "navigation/RadioGauges.h"

namespace {

using namespace atc;

// Plays the arrival dialogue step by step against a scripted aircraft and clock. A typical test
// places the aircraft and the step targets, puts the dialogue at a step with Issue, lets time pass
// and runs RunArrivalPass or Update. It then reads the command, step and flags left in gAtcPilot
// and gAtc. Those records and the flight plan are globals shared by the tests, so SetUp rebuilds
// the fields used here after the base fixture's own setup, and TearDown empties the plan before
// the base's teardown.
class ArrivalTest : public atctest::SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    gCoPilot = CoPilot();
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    // Each row takes its default target and is then moved at least 50000 east of the world offset,
    // 3000 apart, so a test has to move just the rows it needs close to the aircraft.
    for (int row = 0; row < kStepRows; ++row) {
      StepTarget& t = gAtc.targets[static_cast<size_t>(row)];
      t = DefaultStepTarget(row);
      t.x = kWorldOffsetX + 50000.0 + 3000.0 * row;
      t.z = kWorldOffsetZ;
    }
    CopyText(gAtc.towerFreq, "118.30");
    CopyText(gAtc.groundFreq, "121.75");
    CopyText(gAtc.approachFreq, "135.40");
    CopyText(gAtc.squawk, "4521");
    gAtc.atcOn = gAtc.vPilots = 1;
    gAtc.atisHeard = 1;
    gAtcPilot.spSeq = kArrival;
    gAtcPilot.spActive = 1;
    // Airborne at 90 is the starting point for the flying tests; the taxi test overrides it.
    world.context.aircraft.onGround = false;
    world.context.aircraft.airspeed = 90;
  }
  void TearDown() override {
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    SpeechTest::TearDown();
  }
  // The aircraft at a world grid point.
  void AtWorld(double x, double z) {
    // The aircraft's coordinates leave out the world offset and count in finer units, so the
    // offset comes off before the scaling. The cast drops what is left of a fraction.
    world.context.aircraft.x = static_cast<int32_t>((x - kWorldOffsetX) * kGridUnit);
    world.context.aircraft.z = static_cast<int32_t>((z - kWorldOffsetZ) * kGridUnit);
  }
  // Unlike AtWorld, this takes distances without the world offset: Row(3, 0, 0) and
  // AtWorld(kWorldOffsetX, kWorldOffsetZ) name the same point. The row's radius stays as it was.
  void Row(int row, double x, double z) {
    gAtc.targets[static_cast<size_t>(row)].x = kWorldOffsetX + x;
    gAtc.targets[static_cast<size_t>(row)].z = kWorldOffsetZ + z;
  }
  void Later(uint32_t ms = 60000) { world.context.now += ms; }
  atctest::ScriptedWorld world;
};

TEST_F(ArrivalTest, TheNearestEntryOfTheSquareWinsAndTheFirstOnTies) {
  struct Case {
    double distances[8];  // rows 12 to 19, east of the aircraft
    int expected;
  } const cases[] = {{{900, 800, 700, 600, 500, 400, 300, 200}, 19},
                     {{100, 800, 700, 600, 500, 400, 300, 200}, 12},
                     {{900, 300, 700, 300, 500, 400, 300, 900}, 13},
                     {{500, 500, 500, 500, 500, 500, 500, 500}, 12}};
  AtWorld(kWorldOffsetX, kWorldOffsetZ);
  for (const Case& c : cases) {
    // With the aircraft on the world offset, the x given to a row is its distance. In the third
    // case 300 stands at rows 13, 15 and 18, and row 13 must win.
    for (int i = 0; i < 8; ++i) Row(12 + i, c.distances[i], 0);
    EXPECT_EQ(NearestPatternEntry(), c.expected);
  }
}

TEST_F(ArrivalTest, WithoutApproachTheHandoffIsSilentWithin15000) {
  CopyText(gAtc.approachFreq, kNone);
  // The limit itself is outside: 14999 hands over and 15000 does not.
  for (uint32_t d : {14999u, 15000u}) {
    // Cleared for each distance, so the second call does not start from the marks of the first.
    gAtcPilot.spTHand = gAtcPilot.spTCon = 0;
    gAtcPilot.spD2D = d;
    const int16_t before = gAtcPilot.spCom;
    EXPECT_EQ(TowerHandoff(14), d < 15000 ? 1 : 0) << d;
    EXPECT_EQ(gAtcPilot.spCom, before);
  }
  // Read after both distances, so the refusal at 15000 must leave the tower in charge as well.
  EXPECT_EQ(gAtc.fac, kTower);
}

TEST_F(ArrivalTest, WithApproachTheHandoffComesAtTheFirstEntryStepEvenInside41000) {
  gAtc.approachTuned = 1;
  gAtcPilot.spTHand = gAtcPilot.spTCon = 0;
  AtWorld(gAtc.targets[3].x + 30000, gAtc.targets[3].z);  // inside 41000
  Issue(14, kCmdNone, 0);
  Later();
  RunArrivalPass();
  EXPECT_EQ(gAtcPilot.spCom, kCmdContactTower);
  EXPECT_EQ(gAtcPilot.spTHand, 1);
  // Raised by hand here; in flight OnRadioTuned sets it when a heard COM radio matches the tower's
  // frequency.
  gAtc.towerTuned = 1;
  Later();
  RunArrivalPass();  // the tower's first call, and with it the entry: leg 8 is free
  EXPECT_EQ(gAtcPilot.spTCon, 1);
  EXPECT_EQ(gAtc.fac, kTower);
  EXPECT_EQ(gAtcPilot.spPos, 8);
  EXPECT_EQ(gAtcPilot.spCom, kCmdEnterBase);
}

TEST_F(ArrivalTest, BaseGivesTheLandingClearanceWhenLinedUpWithTheRunway) {
  gAtc.towerTuned = 1;
  // Headings count 65536 to the circle. With the runway at 0, north, and a left-hand pattern, the
  // base leg flies east, which is 16384 or 90 degrees.
  gAtc.headRwy = 0;
  gAtc.lHand = 1;
  Row(3, 0, 0);
  Row(9, 0, -5000);
  struct Case {
    uint16_t heading;
    double x, z;
    bool cleared;
  } const cases[] = {
      {16384, 0, -10000, true},      // on the base heading, the runway straight ahead of north
      {16384, 4000, -10000, false},  // on the base heading, the runway well off the axis
      {0, 4000, -10000, false},      // off the base heading and short of the fix
  };
  for (const Case& c : cases) {
    AtWorld(kWorldOffsetX + c.x, kWorldOffsetZ + c.z);
    world.context.aircraft.heading = c.heading;
    // Issued anew for each case, so a clearance given in the case before cannot count for this
    // one.
    Issue(8, kCmdTurnBase, 0);
    gAtcPilot.spD2D = 5000;
    RunArrivalPass();
    EXPECT_EQ(gAtcPilot.spCom == kCmdLandingClearance, c.cleared) << c.heading << " " << c.x;
  }
}

TEST_F(ArrivalTest, FinalGoesBackToDepartureOnTouchAndGoAndAroundOnAMiss) {
  gAtc.towerTuned = 1;
  gAtc.tandgo = 1;
  AtWorld(kWorldOffsetX, kWorldOffsetZ - 90000);
  Issue(9, kCmdLandingClearance, 10000);
  // Exactly the wait issued with the clearance, so it has just run out when the pass runs.
  Later(10000);
  RunArrivalPass();
  EXPECT_EQ(gAtcPilot.spSeq, kDeparture);
  EXPECT_EQ(gAtcPilot.spPos, 3);
  EXPECT_EQ(gAtcPilot.spCom, kCmdTouchAndGo);
  EXPECT_EQ(gAtc.tandgo, 0);

  // The touch-and-go left the dialogue in departure. The phase goes back before Issue, which picks
  // the step's target by phase.
  gAtcPilot.spSeq = kArrival;
  gAtc.missed = 1;
  Issue(9, kCmdLandingClearance, 10000);
  // The clock has not moved since Issue, so the go-around comes while the wait of 10000 is still
  // running.
  RunArrivalPass();
  EXPECT_EQ(gAtcPilot.spPos, 4);
  EXPECT_EQ(gAtcPilot.spCom, kCmdGoAround);
  EXPECT_EQ(gAtc.missed, 0);
}

TEST_F(ArrivalTest, TheTaxiToParkingEndsOnceTheAircraftHasStopped) {
  gAtc.groundTuned = 1;
  world.context.aircraft.onGround = true;
  Issue(10, kCmdRollOut, 0);
  Update();
  EXPECT_EQ(gAtcPilot.spCom, kCmdTaxiToParking);
  // The first Update saw the aircraft still rolling at 90; only now does it stand.
  world.context.aircraft.airspeed = 0;
  Later(30000);
  Update();
  EXPECT_EQ(gAtc.atcOn, 0);
}

TEST_F(ArrivalTest, TheNextWaypointPresetsItsRadioAndEndsAtTheLastNode) {
  EXPECT_EQ(NextWaypoint(), 0);  // no plan
  gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
  gFlightPlan.InsertNode(plannode::kVor, "OAK", 1);
  gFlightPlan.InsertNode(plannode::kNdb, "LV", 2);
  gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 3);
  gFlightPlan.SetActive(1);
  // A VOR frequency is held in hundredths of a megahertz, and the radio leaves out the leading 1:
  // 11680 becomes 1680. The NDB's 374 goes to the ADF unchanged.
  gFlightPlan.GetNode(1).frequency = 11680;
  gFlightPlan.GetNode(2).frequency = 374;
  // Plan units shrink by 100.584 to world grid units, so 100584 gives 1000. The offset is then
  // added, and the half rounds to the nearest whole number.
  gFlightPlan.GetNode(1).x = 100584;
  gAtc.fac = kDepartureControl;
  gAtc.departTuned = 1;
  gFlightPlan.SetCurrentNode(0);
  const int16_t before = gAtcPilot.spCom;
  EXPECT_EQ(NextWaypoint(), 1);
  EXPECT_EQ(gAtcPilot.spCom, before);  // nothing said at the first node
  EXPECT_EQ(gAtcPilot.spDestX, static_cast<int32_t>(1000 + kWorldOffsetX + 0.5));
  EXPECT_EQ(gRadioPanel.nav1Radio.GetStandbyValue(), 1680);
  gFlightPlan.SetCurrentNode(1);
  EXPECT_EQ(NextWaypoint(), 1);
  EXPECT_EQ(gAtcPilot.spCom, kCmdNextWaypoint);
  EXPECT_EQ(gRadioPanel.adfRadio.GetStandbyValue(), 374);
  gFlightPlan.SetCurrentNode(3);
  // Kept from the call at node 1, to show that the last node leaves the target alone.
  const int32_t dest = gAtcPilot.spDestX;
  EXPECT_EQ(NextWaypoint(), 0);
  EXPECT_EQ(gAtcPilot.spDestX, dest);
}

// With the controller installed, a node the plan reaches makes the next one its target.
TEST_F(ArrivalTest, APlanNodeReachedGivesTheControllerTheNextNode) {
  // InstallAtcSubsystem fills these process-wide slots, so what they held is kept and put back at
  // the end for the tests that follow.
  auto* hooks = svc::ServiceSlot<FlightPlanHooks>::Installed();
  auto* service = svc::ServiceSlot<svc::AtcService>::Installed();
  auto* requests = svc::ServiceSlot<svc::AtcKeyService>::Installed();
  auto* keys = svc::ServiceSlot<svc::KeyActionService>::Installed();
  InstallAtcSubsystem();
  gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
  gFlightPlan.InsertNode(plannode::kVor, "OAK", 1);
  gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 2);
  gFlightPlan.SetActive(1);
  gFlightPlan.GetNode(2).x = 201168;
  gFlightPlan.SetCurrentNode(1);
  svc::ServiceSlot<FlightPlanHooks>::Get().NextWaypoint();  // what reaching node 1 calls
  EXPECT_EQ(gAtcPilot.spDestX, static_cast<int32_t>(2000 + kWorldOffsetX + 0.5));
  svc::ServiceSlot<FlightPlanHooks>::Set(hooks);
  svc::ServiceSlot<svc::AtcService>::Set(service);
  svc::ServiceSlot<svc::AtcKeyService>::Set(requests);
  svc::ServiceSlot<svc::KeyActionService>::Set(keys);
}

}  // namespace
