// The controller's airport: runway designators, the runway chosen into the wind, the
// pattern built around it with its altitudes, the aircraft placed for each start position,
// and airports read from a facility file made here, damaged ones included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/resources/ResourceSet.h"
#include "atc/AirportData.h"
#include "atc/AtcState.h"
#include "atc/tests/FacilityFixture.h"
#include "atc/tests/ScriptedContext.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavAidDatabase.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace atc;
using namespace atctest;

// The airport, pilot and flight plan are globals that outlast a test, so they are reset both
// before and after each one; otherwise a plan left active would change which runway or start the
// next test gets.
void ClearState() {
  gAtc = AtcGlobals{};
  gAtcPilot = AtcPilotState{};
  gFlightPlan.Clear();
  gFlightPlan.SetActive(0);
}

// The reference is bound to a member of world, so world has to stay declared before it. GoogleTest
// builds a new fixture for each test, and with it a new scripted world.
class AirportDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearState(); }
  void TearDown() override { ClearState(); }
  atctest::ScriptedWorld world;
  atctest::ScriptedContext& c = world.context;
};

TEST_F(AirportDataTest, RunwayDesignators) {
  // The side sits in the top two bits and the number below them: 0x5B is 64 + 27, giving 27L, 0x9B
  // is 128 + 27, giving 27R, and 0xC9 is 192 + 9, giving 9C. Single digits get no leading zero.
  const struct {
    uint8_t id;
    const char* text;
  } cases[] = {{0xC9, "9C"}, {0x5B, "27L"}, {0x9B, "27R"}, {0x1B, "27"}, {0x01, "1"}};
  for (const auto& k : cases) {
    char out[5];
    FormatRunwayNumber(k.id, out);
    EXPECT_STREQ(out, k.text);
  }
}

TEST_F(AirportDataTest, RunwayChoice) {
  struct Runway {
    int heading, length, ils;
  };
  struct Case {
    const char* what;
    int type;
    std::vector<Runway> runways;
    int wind;
    bool ifrArrival;
    int excluded;
    int expected;
  };
  // An excluded index of 30 matches none of these short lists, so it excludes nothing. In the
  // first case the 270 runway faces the wind, but its 4950 feet rule it out for type 3 and index 1
  // wins, while type 0 accepts it. With nothing long enough for type 4, length decides and not
  // wind: 4950 beats the 3000 of the runway that faces 90. In the ILS case index 0 faces the wind
  // and still loses.
  const Case cases[] = {
      {"too short for the jet", 3, {{270, 4950, 0}, {90, 5000, 0}}, 270, false, 30, 1},
      {"every length for the Skyhawk", 0, {{270, 4950, 0}, {90, 5000, 0}}, 270, false, 30, 0},
      {"a tie goes to the first", 0, {{0, 3000, 0}, {180, 3000, 0}}, 90, false, 30, 0},
      {"none usable: the longest",
       4,
       {{90, 3000, 0}, {270, 4950, 0}, {0, 4000, 0}},
       90,
       false,
       30,
       1},
      {"the excluded index is skipped", 0, {{280, 5000, 0}, {100, 5000, 0}}, 280, false, 0, 1},
      {"an IFR arrival needs an ILS", 0, {{280, 5000, 0}, {100, 5000, 1234}}, 280, true, 30, 1},
      {"no runway with a length", 0, {{280, 0, 0}, {100, 0, 0}}, 280, false, 30, -1},
      {"no runways", 0, {}, 280, false, 30, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Runways and plan nodes from the previous case would otherwise remain, and an IFR plan would
    // leak into the VFR cases that follow.
    ClearState();
    c.type = k.type;
    c.weather.windDirection = k.wind;
    if (k.ifrArrival) {
      gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
      gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 1);
      gFlightPlan.SetActive(1);
      gFlightPlan.SetIFR(1);
      // The destination's wind picks the arrival's runway, not the departure's.
      gFlightPlan.GetEnviron().destination.wind[0][2] = k.wind * 182;
      gFlightPlan.GetEnviron().departure.wind[0][2] = 100 * 182;
    }
    for (size_t i = 0; i < k.runways.size(); ++i) {
      // Headings are stored with 65536 units to the circle, so one degree is about 182: 270
      // degrees becomes 49140, which still fits 16 bits.
      gAtc.runways[i].heading = static_cast<uint16_t>(k.runways[i].heading * 182);
      gAtc.runways[i].length = static_cast<uint16_t>(k.runways[i].length);
      gAtc.runways[i].ils = static_cast<int16_t>(k.runways[i].ils);
    }
    EXPECT_EQ(ChooseRunway(static_cast<int16_t>(k.runways.size()), k.ifrArrival ? 1 : 0,
                           static_cast<int16_t>(k.excluded)),
              k.expected);
  }
}

TEST_F(AirportDataTest, OffsetByHeadingMovesAlongTheCompass) {
  // Heading 0 adds to z and heading 90 adds to x. Results are whole numbers, so they can be
  // compared exactly; in the last case 10.5 - 3.2 = 7.3 becomes 7.
  double x, z;
  OffsetByHeading(0, 0, 90, 100, &x, &z);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(z, 0);
  OffsetByHeading(0, 0, 0, 100, &x, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(z, 100);
  OffsetByHeading(10.5, 10.5, 180, 3.2, &x, &z);  // truncated towards zero
  EXPECT_EQ(x, 10);
  EXPECT_EQ(z, 7);
}

TEST_F(AirportDataTest, PatternSideFollowsTheTrafficHand) {
  gAtc.headRwy = 0;  // north: left of the runway is west (-x)
  gAtc.lenRwy = 5000;
  gAtc.finalLen = 20480;
  for (int left : {1, 0}) {
    SCOPED_TRACE(left);
    gAtc.lHand = left;
    BuildPatternPoints();
    const double rx = gAtc.targets[0].x;
    // The sign lets one set of checks serve both hands. For left traffic side is -1, so a negative
    // product means that the point has a smaller x than the runway, to the west; for right traffic
    // the same test asks for the east. Rows 15 to 17 must lie on the opposite side.
    const double side = left ? -1 : 1;
    EXPECT_LT(side * (rx - gAtc.targets[6].x), 0);  // crosswind end on the traffic side
    EXPECT_LT(side * (rx - gAtc.targets[8].x), 0);  // base leg too
    for (int row : {15, 16, 17}) EXPECT_GT(side * (rx - gAtc.targets[row].x), 0);
    EXPECT_GT(gAtc.targets[10].z, gAtc.targets[0].z);  // the far end lies ahead
    EXPECT_LT(gAtc.targets[9].z, gAtc.targets[0].z);   // the final fix behind
  }
}

TEST_F(AirportDataTest, PatternAndCeilingAltitudes) {
  gAtc.elev = 1250;
  SetPatternAltitude();
  // The field's 1250 feet plus 1000 make 2250, and the expected value is the next full hundred.
  // The ceiling below is 1000 higher again while the terrain is lower than the field.
  EXPECT_EQ(gAtc.patAlt, 2300);
  c.terrainFeet = 0;
  SetCeilingAltitude();
  EXPECT_EQ(gAtc.ceilAlt, 3300);
  c.terrainFeet = 2000;  // hills around the field raise it
  SetCeilingAltitude();
  // Here the terrain decides: 2000 feet of hills give 4000, more than the 3300 from the field.
  EXPECT_EQ(gAtc.ceilAlt, 4000);
  c.terrainLoaded = false;
  // terrainFeet still says 2000, but with the terrain not loaded it must be ignored and the
  // field's own value returns.
  SetCeilingAltitude();
  EXPECT_EQ(gAtc.ceilAlt, 3300);
}

TEST_F(AirportDataTest, PositionAircraftForEachStart) {
  gAtc.xRwy = 256000;
  gAtc.zRwy = -128000;
  gAtc.headRwy = 16384;
  gAtc.lenRwy = 5000;
  gAtc.finalLen = 20480;
  BuildPatternPoints();
  // Converts a coordinate of the step-target table into the units of a placement: the table's
  // origin is taken off and the rest scaled, so a point 1000 past the origin gives 100584. The
  // cast truncates, which is why positions are compared with a tolerance of 1.
  auto fm = [](double row, double offset) {
    return static_cast<int32_t>((row - offset) * 100.584);
  };
  const StepTarget* t = gAtc.targets.data();
  struct Case {
    int startPos;
    bool plan;
    int32_t x, z, altitude;
    uint16_t heading;
    int startPosAfter;
  };
  double bx, bz;
  OffsetByHeading(t[0].x, t[0].z, 0, 200, &bx, &bz);  // left of a runway heading east
  double fx, fz;
  OffsetByHeading(t[0].x, t[0].z, 90, 82000, &fx, &fz);
  // The runway heads east (16384), so 49152 is the way back west and 32768 is south. Start 3
  // without a plan is on the runway itself; with a plan the aircraft stands to the north of it,
  // facing south towards it, and startPos is changed to 0. Start 25 lies 82000 out along the
  // runway heading and points back at the field.
  const Case cases[] = {
      {3, false, 256000, -128000, 0, 16384, 3},
      {3, true, fm(bx, 9437184.0), fm(bz, 5242880.0), 0, 32768, 0},
      {6, false, fm(t[6].x, 9437184.0), fm(t[6].z, 5242880.0), 80000, 49152, 6},
      {8, false, fm(t[8].x, 9437184.0), fm(t[8].z, 5242880.0), 80000, 32768, 8},
      {9, false, fm(t[9].x, 9437184.0), fm(t[9].z, 5242880.0), 46829, 16384, 9},
      {25, false, fm(fx, 9437184.0), fm(fz, 5242880.0), 320000, 49152, 25},
      {1, false, 256000, -128000, 80000, 16384, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.startPos);
    // The plan is rebuilt for each case, because an active one moves start 3 off the runway.
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    if (k.plan) {
      gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
      gFlightPlan.SetActive(1);
    }
    c.placements.clear();
    gAtc.startPos = k.startPos;
    PositionAircraft();
    // An assertion rather than an expectation, as the next line reads the first element and must
    // not run on an empty list.
    ASSERT_EQ(c.placements.size(), 1u);
    const auto& p = c.placements[0];
    EXPECT_NEAR(p.x, k.x, 1);
    EXPECT_NEAR(p.z, k.z, 1);
    EXPECT_EQ(p.altitude, k.altitude);
    EXPECT_EQ(p.heading, k.heading);
    EXPECT_EQ(p.clearTerrainOffset, k.plan);
    EXPECT_EQ(gAtc.startPos, k.startPosAfter);
  }
  // At parking: beside the runway on the ground, as a departure with a plan starts.
  gFlightPlan.Clear();
  // Without a plan, start 0 must give the same place and heading as start 3 gave with one.
  gFlightPlan.SetActive(0);
  c.placements.clear();
  gAtc.startPos = 0;
  PositionAircraft();
  ASSERT_EQ(c.placements.size(), 1u);
  EXPECT_NEAR(c.placements[0].x, fm(bx, 9437184.0), 1);
  EXPECT_NEAR(c.placements[0].z, fm(bz, 5242880.0), 1);
  EXPECT_EQ(c.placements[0].altitude, 0);
  EXPECT_EQ(c.placements[0].heading, 32768);
  EXPECT_EQ(gAtc.startPos, 0);
  // Right-hand traffic turns base the other way.
  gAtc.lHand = 0;
  gAtc.startPos = 8;
  c.placements.clear();
  PositionAircraft();
  ASSERT_EQ(c.placements.size(), 1u);
  // With right-hand traffic the pattern lies south of this eastbound runway, so base is flown
  // north, 0 in place of 32768. The targets are not built again after the change of hand, so only
  // the heading is checked.
  EXPECT_EQ(c.placements[0].heading, 0);
}

TEST_F(AirportDataTest, RunwaysCanBeChosenOnlyWithAPlan) {
  gAtcPilot.spSeq = kDeparture;
  gAtcPilot.spPos = 0;
  c.aircraft.onGround = true;
  // On the ground at the first departure step the choice is still refused, so it is the missing
  // plan alone that blocks it; adding one is the only change before the next check.
  EXPECT_EQ(CanSelectRunway(), 0);
  gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
  gFlightPlan.SetActive(1);
  EXPECT_EQ(CanSelectRunway(), 1);
  gAtcPilot.spPos = 4;
  EXPECT_EQ(CanSelectRunway(), 0);
  gAtcPilot.spSeq = kArrival;
  // For an arrival it is the step that decides: these three allow a choice, step 5 does not. The
  // step is printed with a failure, since the loop would otherwise not show which one broke.
  for (int step : {25, 12, 19}) {
    gAtcPilot.spPos = static_cast<int16_t>(step);
    EXPECT_EQ(CanSelectRunway(), 1) << step;
  }
  gAtcPilot.spPos = 5;
  EXPECT_EQ(CanSelectRunway(), 0);
}

// ---- Airports read from a facility file ----

class AirportFileTest : public testsupport::ScratchTest {
 protected:
  // The base class must have run before program_ is used as the current directory. The assertions
  // end the set-up early, and GoogleTest then skips the test body.
  void SetUp() override {
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    ClearState();
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
  }
  void TearDown() override {
    // The region file is unmounted and both database tables are given empty input before the base
    // class finishes with the scratch folder, so that no airport of this test is found by the
    // next.
    gRegionResources.Unmount();
    gNavAidDatabase.ParseAirports(nullptr, 0);
    gNavAidDatabase.ParseIls(nullptr, 0);
    ClearState();
    ScratchTest::TearDown();
  }
  void Install(const std::vector<AirportEntry>& airports, const std::vector<IlsRecord>& ils = {},
               std::vector<uint32_t> offsets = {}) {
    // A failed assertion in a helper leaves only the helper: the test is marked as failed, but its
    // body runs on. The offsets argument lets a test put its own directory entry in place of the
    // real one.
    ASSERT_TRUE(InstallAirports(program_, airports, ils, std::move(offsets)));
  }
  static AirportDetailHead Head(int runways, int elevation) {
    // Zeroed first, so frequencies that a test does not set stay 0 and are read back as "NONE".
    // The runway count is taken as given and may differ from the number of records written, which
    // the damaged-file test uses.
    AirportDetailHead h{};
    h.runwayCount = static_cast<uint8_t>(runways);
    h.elevation = static_cast<int16_t>(elevation);
    return h;
  }
  atctest::ScriptedWorld world;
};

TEST_F(AirportFileTest, LoadsFrequenciesRunwaysAndTheIlsKey) {
  AirportDetailHead head = Head(3, 9);
  head.atis = Bcd(12850);
  head.ground = Bcd(12175);
  head.tower = Bcd(11830);
  IlsRecord ils{};
  // Five bytes take in the terminating zero of the four-letter ident.
  std::memcpy(ils.ident, "IINB", 5);
  ils.key = 10870;
  Install({{"KOAK",
            head,
            {Runway(0x1C, 1000, 2000, 280, 6000, "ZZZZZ"),
             Runway(0x5A, 3000, 4000, 100, 5000, "IINB"), Runway(0x0C, 0, 0, 120, 9000, "IXXX")}}},
          {ils});
  // Picks the second runway, heading 100. The third is far longer at 9000 feet but 20 degrees off
  // the wind, so this also shows that length does not outweigh direction.
  world.context.weather.windDirection = 100;
  ASSERT_TRUE(LoadAirport(0, "koak"));  // the ident ignores case
  EXPECT_EQ(gAtc.airportIndex, 0);
  EXPECT_EQ(gAtc.elev, 9);
  EXPECT_STREQ(gAtc.atisFreq, "128.50");
  EXPECT_STREQ(gAtc.groundFreq, "121.75");
  EXPECT_STREQ(gAtc.towerFreq, "118.30");
  for (const char* none : {gAtc.clearFreq, gAtc.approachFreq, gAtc.departFreq})
    EXPECT_STREQ(none, "NONE");
  EXPECT_EQ(gAtc.numOfRwys, 3);
  EXPECT_EQ(gAtc.runways[0].ils, 0);      // not an ILS ident
  EXPECT_EQ(gAtc.runways[1].ils, 10870);  // found in the database
  EXPECT_EQ(gAtc.runways[2].ils, 1);      // an ILS the database does not hold
  EXPECT_EQ(gAtc.selRwy, 1);
  // The designator comes from the id byte, not from the heading: 0x5A is 64 + 26, hence 26L,
  // though the record's heading is 100.
  EXPECT_STREQ(gAtc.toRwy, "26L");
  EXPECT_STREQ(gAtc.lndRwy, "26L");
  EXPECT_EQ(gAtc.xRwy, 3000);
  EXPECT_EQ(gAtc.zRwy, 4000);
  EXPECT_EQ(gAtc.lenRwy, 5000);
  // An unknown ident reads nothing.
  gAtc.elev = 77;
  EXPECT_FALSE(LoadAirport(0, "KXYZ"));
  // After the failed search the index is 1, one past the single airport installed, while the
  // airport's data stays untouched.
  EXPECT_EQ(gAtc.airportIndex, 1);
  EXPECT_EQ(gAtc.elev, 77);
}

TEST_F(AirportFileTest, KeepsTheFirstThirtyRunways) {
  std::vector<RunwayRecord> runways;
  // Headings run 0, 10, 20 and so on up to 300, so within the first thirty only index 0 faces the
  // wind from 0. Index 30 is then overwritten to face it as well.
  for (int i = 0; i < 31; ++i) runways.push_back(Runway(1, i, i, 10 * (i % 36), 3000, ""));
  runways[30].length = 9000;  // the longest and best, but past the list
  runways[30].heading = 0;
  Install({{"KBIG", Head(31, 100), runways}});
  world.context.weather.windDirection = 0;
  ASSERT_TRUE(LoadAirport(0, "KBIG"));
  EXPECT_EQ(gAtc.numOfRwys, 30);
  EXPECT_EQ(gAtc.selRwy, 0);
}

TEST_F(AirportFileTest, AnAirportWithoutAUsableRunwayIsRefused) {
  // Two ways of having nothing to land on: KNIL lists one runway of length 0, KNUL lists none at
  // all.
  Install({{"KNIL", Head(1, 100), {Runway(1, 1, 1, 10, 0, "")}}, {"KNUL", Head(0, 5), {}}});
  // A marker value that no runway here holds, so a field copied before the refusal would show.
  gAtc.xRwy = 4242;
  EXPECT_FALSE(LoadAirport(0, "KNIL"));
  EXPECT_FALSE(LoadAirport(0, "KNUL"));
  EXPECT_EQ(gAtc.xRwy, 4242);  // no runway field taken from a runway not chosen
}

TEST_F(AirportFileTest, OffsetsOutsideTheDirectoryOrTheFileAreRefused) {
  // The placeholder airport has offset 0: the file's header is no airport record.
  Install({{"ZERO", Head(1, 5), {Runway(1, 1, 1, 10, 3000, "")}}}, {}, {0});
  EXPECT_FALSE(LoadAirport(0, "ZERO"));
  // A head that lists more runways than the file holds.
  std::vector<uint32_t> offsets;
  // The head promises five runways while one record follows, so reading them all would run past
  // the end of the file.
  std::vector<uint8_t> file =
      FacilityFile({{"KCUT", Head(5, 5), {Runway(1, 1, 1, 10, 3000, "")}}}, &offsets);
  FacilityImage image;
  image.Assign(file);
  AirportDetailHead head{};
  std::vector<RunwayRecord> runways;
  EXPECT_FALSE(image.ReadAirport(offsets[0], &head, &runways));
  // Overwrites the 32-bit value one byte into the record with a position 10 bytes beyond the end
  // of the file; the image is then assigned again so that the altered bytes are the ones read.
  PutU32(file, offsets[0] + 1, static_cast<uint32_t>(file.size() + 10));
  image.Assign(file);
  EXPECT_FALSE(image.ReadAirport(offsets[0], &head, &runways));
  // An offset equal to the file size is the first one outside it, the edge that a "greater than"
  // check would let through.
  EXPECT_FALSE(image.ReadAirport(static_cast<uint32_t>(file.size()), &head, &runways));
}

TEST_F(AirportFileTest, ThePlansAirportsForTheDialogAndTheArrival) {
  AirportDetailHead departure = Head(2, 9);
  departure.tower = Bcd(11830);
  AirportDetailHead arrival = Head(1, 13);
  arrival.tower = Bcd(12050);
  arrival.approach = Bcd(13565);
  Install(
      {{"KOAK", departure, {Runway(0x1C, 1, 1, 280, 6000, ""), Runway(0x0A, 2, 2, 100, 6000, "")}},
       {"KSFO", arrival, {Runway(0x5C, 3, 3, 280, 11000, "")}}});
  ASSERT_TRUE(LoadAirport(0, "KOAK"));
  // Filled beforehand, so the empty string expected next must have been written by the call.
  char text[5] = "x";
  ReadAirportRecord(1, text);
  EXPECT_STREQ(text, "");  // no plan: the dialog lists nothing
  gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
  gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 1);
  gFlightPlan.SetActive(1);
  ReadAirportRecord(1, text);
  // Index 1 is the second runway of KOAK, id 0x0A, hence "10". Index 2 is past its two runways and
  // gives an empty text.
  EXPECT_STREQ(text, "10");
  ReadAirportRecord(2, text);
  EXPECT_STREQ(text, "");
  ReadAirportRecordAt(1);  // the destination's frequencies, the runways stay
  EXPECT_STREQ(gAtc.towerFreq, "120.50");
  EXPECT_STREQ(gAtc.approachFreq, "135.65");
  EXPECT_EQ(gAtc.numOfRwys, 2);
  EXPECT_EQ(gAtc.airportIndex, 0);
  // The plan has just two nodes, so node 5 does not exist and the frequencies read for KSFO must
  // survive the call.
  ReadAirportRecordAt(5);
  EXPECT_STREQ(gAtc.towerFreq, "120.50");
}

}  // namespace
