// The pattern traffic: the choice of models and legs against a scripted generator, the
// steering across north, the climb and descent limits, the leg transitions at their
// thresholds with the calls heard only on the tower's frequency, and the legs the
// controller sees taken.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/PatternTraffic.h"
#include "atc/tests/ScriptedContext.h"
#include "app/services/WorldObjectServices.h"
#include "atc/tests/SpeechFixture.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "world/artifacts/ArtifactManager.h"

namespace {

using namespace atc;

// Tests the pattern aircraft in two layers. The first uses this recording context, whose handles
// are simply the order of creation, and checks how pilots choose models and legs, steer, climb,
// change legs and make calls through the shared gVirtualPilots and gAtc.traffic, where an index
// stands for the same aircraft in both. The second uses the real context with a counting shape
// service and follows handles from creation through movement to removal in the artifact manager.
// Random draws are scripted, so collisions between the two aircraft can be forced.
struct DrawingContext : atctest::ScriptedContext {
  std::vector<std::string> shapes;
  int moves = 0;
  int AddTrafficAircraft(const char* shape) override {
    shapes.push_back(shape);
    return static_cast<int>(shapes.size()) - 1;
  }
  void MoveTrafficAircraft(int, double, double, double, double, double, double) override {
    ++moves;
  }
};

class PatternTrafficTest : public atctest::SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    // Rows 10000 apart going east give every leg a target of its own and a length that is not
    // zero.
    for (int row = 0; row < kStepRows; ++row) {
      StepTarget& t = gAtc.targets[static_cast<size_t>(row)];
      t.x = kWorldOffsetX + 10000.0 * row;
      t.z = kWorldOffsetZ;
    }
    // Pattern altitude and field elevation are the upper and lower stops of the vertical tests,
    // 900 feet apart.
    gAtc.patAlt = 1000;
    gAtc.RwyElev = 100;
    // Rebuilds both pilots, the one at the first address with 0 and the other with 1, so no model,
    // altitude or climb state survives from an earlier test.
    for (VirtualPilot& v : gVirtualPilots) v = VirtualPilot(&v == &gVirtualPilots[0] ? 0 : 1);
  }
  DrawingContext context;
  // Declared after the context it points to, so it is destroyed first and the service slot does
  // not outlive the object.
  testsupport::ScopedService<AtcContext> slot{&context};
};

// The scripts make both aircraft draw alike: the lowest values, the highest, the same pair twice,
// and last a pair that repeats only its second value. A clash must be resolved without leaving
// legs 4 to 8.
TEST_F(PatternTrafficTest, TheTwoAircraftNeverShareAModelOrALeg) {
  const std::vector<std::vector<int>> scripts = {
      {0, 0}, {32767, 32767, 32767, 32767}, {6553, 8191, 6553, 8191}, {30000, 20000, 1, 20000}};
  for (const std::vector<int>& script : scripts) {
    context.randoms = script;
    context.nextRandom = 0;
    // Each start adds two shapes, so the list is emptied to hold just this round. Both aircraft
    // use the same shape even though their models differ.
    context.shapes.clear();
    StartTraffic();
    EXPECT_NE(gVirtualPilots[0].model, gVirtualPilots[1].model);
    EXPECT_NE(gAtc.traffic[0].vpPos, gAtc.traffic[1].vpPos);
    for (const TrafficRecord& r : gAtc.traffic) {
      EXPECT_GE(r.vpPos, 4);
      EXPECT_LE(r.vpPos, 8);
      EXPECT_EQ(r.vpActive, 1);
    }
    EXPECT_EQ(context.shapes, (std::vector<std::string>{"172r", "172r"}));
  }
}

TEST_F(PatternTrafficTest, SteeringAcrossNorthIsLimitedTo45Degrees) {
  // Runway course 355 and bearing 5 are 10 degrees apart across north, but 350 by plain
  // subtraction.
  gAtc.rwyAngle = 355;
  TrafficRecord& r = gAtc.traffic[0];
  r.vpPos = 3;
  // The target due north... of a bearing of 5 degrees: a small step east for a large north.
  r.vpPLocX = 0;
  r.vpPLocY = 0;
  // x is the sine and y the cosine, as bearings count clockwise from north: about 8716 east and
  // 99619 north.
  r.vpDestX = static_cast<int32_t>(std::lround(std::sin(5 * 3.14159265358979 / 180) * 100000));
  r.vpDestY = static_cast<int32_t>(std::lround(std::cos(5 * 3.14159265358979 / 180) * 100000));
  gVirtualPilots[0].Steer();
  // 50 is the bearing of 5 plus the full limit of 45. A difference taken as -350 would push the
  // aircraft to the other side.
  EXPECT_NEAR(r.vpAngle, 50.0, 0.2);
}

TEST_F(PatternTrafficTest, TheClimbStopsAtPatternAltitudeAndTheDescentAtTheField) {
  VirtualPilot& v = gVirtualPilots[0];
  TrafficRecord& r = gAtc.traffic[0];
  r.vpPos = 3;
  r.vpPLocX = r.vpPLocY = 0;
  r.vpDestX = 1000;
  r.vpDestY = 0;
  // Ten feet below pattern altitude and level: the first step has to start the climb, and the
  // following ones end it at exactly 1000 with no overshoot.
  v.altitude = 990;
  v.vertical = VirtualPilot::kLevel;
  v.Advance();
  EXPECT_EQ(v.vertical, VirtualPilot::kClimbing);
  // At most ten further steps, so a climb that never levels off fails the checks below instead of
  // looping forever.
  for (int i = 0; i < 10 && v.vertical == VirtualPilot::kClimbing; ++i) v.Advance();
  EXPECT_EQ(v.altitude, 1000.0f);
  EXPECT_EQ(v.vertical, VirtualPilot::kLevel);
  r.vpPos = 9;
  // Leg 9 descends, here from three feet above the field, and must stop at the elevation of 100
  // and not go below it.
  v.altitude = 103;
  v.Advance();
  for (int i = 0; i < 10 && v.vertical == VirtualPilot::kDescending; ++i) v.Advance();
  EXPECT_EQ(v.altitude, 100.0f);
  EXPECT_EQ(v.vertical, VirtualPilot::kLevel);
}

TEST_F(PatternTrafficTest, LegsChangeJustBelowTheirThresholdsAndCallOnlyOnTheTower) {
  const TrafficPerformance& p = VirtualPilot::Performance(0);
  struct Case {
    int16_t leg;
    double threshold;
    int16_t next, call;
    // Leg 6 leads to 8, not 7. The call number is stored on every change, but legs 10 and 4 stay
    // silent even on the tower's frequency.
    bool spoken;
  } const cases[] = {{3, p.climbDistance * 0.75, 10, 16, true}, {10, 512, 4, 7, false},
                     {4, p.turnDistance, 5, 10, false},         {5, p.turnDistance, 6, 11, true},
                     {6, p.turnDistance, 8, 12, true},          {8, p.turnDistance, 9, 0, true},
                     {9, p.descentDistance * 0.25, 3, 13, true}};
  ASSERT_TRUE(StartSound());
  // Model 0 matches the performance record from which the thresholds in the table were computed.
  gVirtualPilots[0].model = 0;
  gAtc.listenVP = 1;
  for (const Case& c : cases) {
    for (int tower : {0, 1}) {
      TrafficRecord& r = gAtc.traffic[0];
      gAtc.towerTuned = tower;
      r.vpPos = c.leg;
      // -1 is none of the expected calls, so the stored 0 after leg 8 proves that the change wrote
      // it.
      r.vpCom = -1;
      // The comparison is strictly below. Rounding up gives the smallest whole distance that is
      // not: 512 stays 512 and must not change the leg, while 511 does.
      r.vpD2D = static_cast<int32_t>(std::ceil(c.threshold));
      UpdateVirtualPilot(0);
      EXPECT_EQ(r.vpPos, c.leg) << c.leg;  // at the threshold: no change
      // Silences the voice just before the change, so that speaking afterwards can only stem from
      // this leg's call.
      gAtcVoice.ClearQueue();
      gAtcVoice.SetSpeaking(0);
      // Set again because the update before may have worked on the distance; one less than the
      // rounded value is just below the threshold.
      r.vpD2D = static_cast<int32_t>(std::ceil(c.threshold)) - 1;
      UpdateVirtualPilot(0);
      EXPECT_EQ(r.vpPos, c.next) << c.leg;
      EXPECT_EQ(r.vpCom, c.call) << c.leg;
      EXPECT_EQ(gAtcVoice.IsSpeaking(), c.spoken && tower) << c.leg << " tower " << tower;
    }
  }
  TrafficRecord& r = gAtc.traffic[0];
  // Leg 7 has no transition of its own here: even with no distance left the aircraft stays on it.
  r.vpPos = 7;
  r.vpD2D = 0;
  UpdateVirtualPilot(0);
  EXPECT_EQ(r.vpPos, 7);
}

TEST_F(PatternTrafficTest, EveryTrafficClipIsInTheSpeechSet) {
  // A clip missing from the set shows as an empty run of samples.
  for (int clip : {4050, 4051, 4052, 4053, 4054, 9000, 9001, 9002, 9003, 9004, 9050, 9051})
    EXPECT_FALSE(ClipSamples(gLanguageResources, clip).empty()) << clip;
}

TEST_F(PatternTrafficTest, WithBothTrafficOptionsOffEveryOtherLegIsFree) {
  gAtc.traffic[0].vpPos = 5;
  gAtc.traffic[1].vpPos = 9;
  // The own aircraft is on step 6, apart from both traffic legs, so its effect can be told from
  // theirs.
  gAtcPilot.spPos = 6;
  EXPECT_EQ(IsLegFree(5), 0);
  EXPECT_EQ(IsLegOccupied(9), 1);
  // The records stay on legs 5 and 9; only the two options change, so the new answers come from
  // ignoring the traffic.
  gAtc.listenVP = gAtc.seeVP = 0;
  EXPECT_EQ(IsLegFree(5), 1);
  EXPECT_EQ(IsLegFree(9), 1);
  EXPECT_EQ(IsLegOccupied(9), 0);
  EXPECT_EQ(IsLegFree(6), 0);  // the aircraft's own step
  EXPECT_EQ(IsLegOccupied(6), 1);
}

// The program's own context draws the traffic as the scenery's aircraft: a removed one leaves
// the scenery at once and its handle serves the next.
class SceneryObjects : public svc::WorldObjectService {
 public:
  // Knows a single shape and hands out the same object each time; the count tells how many holders
  // there are, and an unknown name gives null.
  RKShape* AcquireShape(const char* name) override {
    if (std::strcmp(name, "172r") != 0) return nullptr;
    ++held;
    return &shape;
  }
  // Subtracts one only when the pointer is the shape lent out, so a foreign or null pointer leaves
  // the count alone.
  void ReleaseShape(RKShape* s) override { held -= s == &shape; }
  ObjShadow* CreateShadow(float, int) override { return nullptr; }
  void DestroyShadow(ObjShadow*) override {}
  RKShape shape;
  int held = 0;
};

TEST(TrafficDrawingTest, ARemovedAircraftLeavesTheSceneryAtOnce) {
  SceneryObjects objects;
  testsupport::ScopedService<svc::WorldObjectService> scoped(&objects);
  SetArtifactManager(std::make_unique<ArtifactManager>(RwysTables{}, std::vector<BuildingRecord>{},
                                                       std::vector<RunwayOffsetRecord>{}));
  AtcContext c;
  // A reference into the current manager: it follows additions and removals as they happen, but
  // must not be read once that manager is replaced further down.
  const std::vector<ArtifactAircraft*>& drawn = GetArtifactManager()->GetTraffic();
  // No shape, no aircraft: the failed call returns -1 and adds nothing, since the list holds just
  // two after the next line.
  EXPECT_EQ(c.AddTrafficAircraft("missing"), -1);
  const int first = c.AddTrafficAircraft("172r"), second = c.AddTrafficAircraft("172r");
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_NE(first, second);
  c.MoveTrafficAircraft(second, 1000.0, 2000.0, 300.0, 0.1, 0.2, 0.3);
  EXPECT_EQ(drawn[1]->GetPosition().x, 1000.0);
  EXPECT_EQ(drawn[1]->GetPosition().y, 2000.0);
  EXPECT_EQ(drawn[1]->GetPosition().z, 300.0);
  EXPECT_FLOAT_EQ(drawn[1]->GetAngles().z, 0.3f);
  // One leaves (a new model for it): gone from the scenery, the other stays where it flies.
  c.MoveTrafficAircraft(first, 10.0, 20.0, 30.0, 0.0, 0.0, 0.0);
  c.RemoveTrafficAircraft(second);
  ASSERT_EQ(drawn.size(), 1u);
  // Removal gives back the shape at once, so one of the two holders is left.
  EXPECT_EQ(objects.held, 1);
  EXPECT_EQ(drawn[0]->GetPosition().x, 10.0);
  c.MoveTrafficAircraft(second, 5.0, 5.0, 5.0, 0.0, 0.0, 0.0);  // a stale handle moves nothing
  c.RemoveTrafficAircraft(second);                              // nor removes anything
  EXPECT_EQ(drawn[0]->GetPosition().x, 10.0);
  ASSERT_EQ(drawn.size(), 1u);
  // The freed handle serves the next aircraft, which waits unseen for its first move.
  EXPECT_EQ(c.AddTrafficAircraft("172r"), second);
  ASSERT_EQ(drawn.size(), 2u);
  // Parked far below ground until it is given a position, so it does not show up at the origin.
  EXPECT_LT(drawn[1]->GetPosition().z, -1000.0);
  c.MoveTrafficAircraft(first, 11.0, 20.0, 30.0, 0.0, 0.0, 0.0);
  EXPECT_EQ(drawn[0]->GetPosition().x, 11.0);
  // Both go before the manager is replaced, so the shape count must be back at zero.
  c.RemoveTrafficAircraft(first);
  c.RemoveTrafficAircraft(second);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(objects.held, 0);
  // A new scenery starts a table of its own.
  SetArtifactManager(std::make_unique<ArtifactManager>(RwysTables{}, std::vector<BuildingRecord>{},
                                                       std::vector<RunwayOffsetRecord>{}));
  // Handle 0 again from the same context object: numbering belongs to the scenery and not to the
  // context.
  EXPECT_EQ(c.AddTrafficAircraft("172r"), 0);
  c.RemoveTrafficAircraft(0);
  // With no manager there is nothing to draw into, and creation fails with -1 just as for an
  // unknown shape.
  SetArtifactManager(nullptr);
  EXPECT_EQ(c.AddTrafficAircraft("172r"), -1);
}

}  // namespace
