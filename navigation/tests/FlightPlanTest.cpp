/*
 * Tests the flight plan from its node list to its files, its progress in flight and its place in
 * the user interface. The fixture feeds a tiny database through the real parsers, and inserts look
 * idents up there, so expected positions and frequencies come from the records in SetUp. Progress
 * tests move a scripted aircraft and record which hooks run. File tests write plans into a scratch
 * folder and read them back. Several tests touch globals such as the fuel state, the region and
 * the world's plan, and set or clear them around their checks.
 */
#include "navigation/FlightPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/services/UiServices.h"
#include "navigation/MapProjection.h"
#include "navigation/NavigationSubsystem.h"
#include "navigation/PlanFiles.h"
#include "platform/kernel/Files.h"
#include "navigation/tests/FakeNavEnvironment.h"
#include "testsupport/ScopedService.h"
#include "platform/resources/Resources.h"
#include "platform/window/Messages.h"
#include "testsupport/ScratchFolder.h"
#include "app/tests/MessageBoxDriver.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/kernel/Paths.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "platform/kernel/System.h"

namespace {

// Builds the byte image the database parsers read: a 4-byte count, then the raw records back to
// back. With no records the second copy is skipped, since data() of an empty vector may be null.
template <class Record>
std::vector<uint8_t> Image(const std::vector<Record>& records) {
  int32_t count = static_cast<int32_t>(records.size());
  std::vector<uint8_t> out(4 + records.size() * sizeof(Record));
  std::memcpy(out.data(), &count, 4);
  if (!records.empty())
    std::memcpy(out.data() + 4, records.data(), records.size() * sizeof(Record));
  return out;
}

// Fields not named here are zero. An ident as long as the field fills it without a terminator; a
// longer one is cut.
template <class Record>
Record Named(const char* ident, int32_t x, int32_t z) {
  Record r{};
  std::memcpy(r.ident, ident, std::min(std::strlen(ident), sizeof r.ident));
  r.x = x;
  r.z = z;
  return r;
}

// Both hooks write to one list, so a test can check their order as well as their number.
class RecordingHooks : public FlightPlanHooks {
 public:
  void NextWaypoint() override { calls.push_back("atc"); }
  void ApplyLegWeather(FlightPlan&) override { calls.push_back("weather"); }
  std::vector<std::string> calls;
};

// A small region: two VORs, an NDB sharing an ident with one of them, two airports.
class FlightPlanTest : public testsupport::ScratchTest {
 protected:
  // The radios, the database and the chart limits are globals, so they are cleared before the
  // records go in; limits left from another test would change which NDB an insert picks.
  void SetUp() override {
    ScratchTest::SetUp();
    ResetRadios();
    gNdbSearchLimits = NdbSearchLimits();
    VorRecord sfo = Named<VorRecord>("SFO", 100000, 200000);
    sfo.key = 11580;
    sfo.elevation = 13;
    VorRecord oak = Named<VorRecord>("OAK", 300000, 400000);
    oak.key = 11690;
    // Two NDBs with one ident, far apart and told apart by their keys: 300 lies far to the west,
    // 301 close to the two VORs.
    NdbRecord ndbs[2] = {Named<NdbRecord>("SFO", -9000000, 0), Named<NdbRecord>("SFO", 310000, 0)};
    ndbs[0].key = 300;
    ndbs[1].key = 301;
    // The airports sit on whole multiples of 0x10000, so the route globals, which hold the part
    // above the low 16 bits, come out as round numbers: 0x30000 gives 3 and 0x70000 gives 7.
    AirportRecord ksfo = Named<AirportRecord>("KSFO", 0x30000, -0x30000);
    ksfo.elevation = 11;
    AirportRecord kjfk = Named<AirportRecord>("KOAK", 0x50000, 0x70000);
    std::vector<uint8_t> v = Image<VorRecord>({sfo, oak});
    std::vector<uint8_t> n = Image<NdbRecord>({ndbs[0], ndbs[1]});
    std::vector<uint8_t> a = Image<AirportRecord>({ksfo, kjfk});
    gNavAidDatabase.ParseVors(v.data(), v.size());
    gNavAidDatabase.ParseNdbs(n.data(), n.size());
    gNavAidDatabase.ParseAirports(a.data(), a.size());
  }
  void TearDown() override {
    ResetRadios();
    ScratchTest::TearDown();
  }

  // KSFO, SFO (VOR), OAK, KOAK.
  void FourNodes() {
    // The two ends go in first and the VORs between them. SFO at 1 pushes KOAK to 2, then OAK at 2
    // pushes it to 3.
    plan.InsertNode(plannode::kAirport, "KSFO", 0);
    plan.InsertNode(plannode::kAirport, "KOAK", 1);
    plan.InsertNode(plannode::kVor, "SFO", 1);
    plan.InsertNode(plannode::kVor, "OAK", 2);
  }
  std::string Idents() const {
    std::string out;
    for (int i = 0; i < plan.GetNodeCount(); ++i) out += std::string(plan.GetNode(i).ident) + " ";
    return out;
  }
  // Spells the path with a backslash for the platform's file calls; the host helpers are given the
  // same folder with a forward slash.
  std::string PlanPath(const char* name) { return work_ + "\\" + name; }

  FakeNavEnvironment env;
  FlightPlan plan;
};

// The cases run in order on one plan, and a result of 0 means refused. Only the third one adds a
// node, which leaves five, and the last two are then checked against that longer list.
TEST_F(FlightPlanTest, InsertFillsFromTheDatabaseAndRefusesRepeats) {
  FourNodes();
  ASSERT_EQ(Idents(), "KSFO SFO OAK KOAK ");
  EXPECT_EQ(plan.GetNode(1).frequency, 11580);
  EXPECT_EQ(plan.GetNode(1).x, 100000);
  EXPECT_EQ(plan.GetNode(0).elevation, 11);
  EXPECT_EQ(gRouteDeparture.x, 3);
  EXPECT_EQ(gRouteDestination.z, 7);
  struct Case {
    int32_t type;
    const char* ident;
    int index;
    int result;
  } cases[] = {
      {plannode::kVor, "sfo", 2, 0},        // the node before, in other letter case
      {plannode::kVor, "Oak", 2, 0},        // the node at the index
      {plannode::kNdb, "sfo", 2, 1},        // the same ident as another kind is a new node
      {plannode::kAirport, "KOAK", 99, 0},  // an index past the end compares the last node only
      {plannode::kAirport, "KSFO", -5, 0},  // a negative index is the first place
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plan.InsertNode(c.type, c.ident, c.index), c.result) << c.ident << " at " << c.index;
  }
  EXPECT_EQ(Idents(), "KSFO SFO sfo OAK KOAK ");
  // No chart limits yet: the NDB nearest to the node before it.
  EXPECT_EQ(plan.GetNode(2).frequency, 301);
  // The current node stays where the last accepted insert went; the refused inserts at 99 and -5
  // did not move it.
  EXPECT_EQ(plan.GetCurrentNode(), 2);
}

// Slot 1 held the SFO VOR before the insert. An ident missing from the database must not inherit
// the position or frequency left in that slot.
TEST_F(FlightPlanTest, UnknownNodeStartsAtZeroNotAtTheMovedNode) {
  FourNodes();
  ASSERT_EQ(plan.InsertNode(plannode::kIntersection, "NOWHR", 1), 1);
  EXPECT_EQ(plan.GetNode(1).x, 0);
  EXPECT_EQ(plan.GetNode(1).z, 0);
  EXPECT_EQ(plan.GetNode(1).frequency, 0);
  EXPECT_EQ(plan.GetNode(2).x, 100000);  // the VOR moved up intact
}

TEST_F(FlightPlanTest, NdbInsideTheChartLimitsWins) {
  double lat = 0, lon = 0;
  WorldToLatLong(&lat, &lon, -9000000, 0);
  // A box of 0.1 degree to each side of NDB 300. Without it the insert would pick 301, the one
  // nearest to the node before, as the insert test shows.
  gNdbSearchLimits = {true, lat + 0.1, lat - 0.1, lon + 0.1, lon - 0.1};
  FourNodes();
  ASSERT_EQ(plan.InsertNode(plannode::kNdb, "SFO", 2), 1);
  EXPECT_EQ(plan.GetNode(2).frequency, 300);
}

// The departure and the destination cannot be deleted, nor can an index below zero; these return
// -1 and change nothing.
TEST_F(FlightPlanTest, DeletesRefuseTheEndsAndAFullPlanRefusesInserts) {
  FourNodes();
  EXPECT_EQ(plan.DeleteNode(0), -1);
  EXPECT_EQ(plan.DeleteNode(3), -1);
  EXPECT_EQ(plan.DeleteNode(-1), -1);
  EXPECT_EQ(Idents(), "KSFO SFO OAK KOAK ");
  EXPECT_EQ(plan.DeleteNode(2), 1);
  EXPECT_EQ(Idents(), "KSFO SFO KOAK ");

  char ident[16];
  // Fills up from 3 nodes with W3 to W63. Going in at index 1, each new ident differs from its
  // neighbours and pushes KOAK along until it sits in slot 63, the last one.
  while (plan.GetNodeCount() < FlightPlan::kMaxNodes) {
    std::snprintf(ident, sizeof ident, "W%d", plan.GetNodeCount());
    ASSERT_EQ(plan.InsertNode(plannode::kIntersection, ident, 1), 1);
  }
  EXPECT_EQ(plan.InsertNode(plannode::kIntersection, "LAST", 1), 0);
  EXPECT_EQ(plan.GetNodeCount(), 64);
  EXPECT_STREQ(plan.GetNode(63).ident, "KOAK");
}

// A run shrinks to one node however long it is, but the plan does not fall below two nodes. Idents
// are compared with their case here, whereas InsertNode treats "sfo" and "SFO" as the same.
TEST_F(FlightPlanTest, RemoveRepeatedNodesTakesWholeRuns) {
  struct Case {
    std::vector<const char*> idents;
    const char* left;
  } cases[] = {
      {{"A", "B", "B", "C"}, "A B C "}, {{"A", "B", "B", "B", "C"}, "A B C "},
      {{"A", "B", "C", "C"}, "A B C "},  // a repeat of the last node drops the one before
      {{"A", "A", "A", "B"}, "A B "},   {{"A", "A"}, "A A "},  // two nodes stay as they are
      {{"A", "a", "B"}, "A a B "},                             // case counts here
  };
  for (const Case& c : cases) {
    FlightPlan p;
    // Straight into the slots: inserting refuses the neighbours these runs need.
    SettingsFile file(PlanPath("runs.pln").c_str());
    for (size_t i = 0; i < c.idents.size(); ++i) {
      std::string key = "ptIdent" + std::to_string(i);
      file.PutString("Points", key.c_str(), c.idents[i]);
      key = "ptType" + std::to_string(i);
      file.PutInt("Points", key.c_str(), plannode::kIntersection);
    }
    file.PutInt("Settings", "stCount", static_cast<int32_t>(c.idents.size()));
    ASSERT_EQ(plan.LoadFile(PlanPath("runs.pln").c_str()), PlanLoadResult::kLoaded);
    plan.RemoveRepeatedNodes();
    EXPECT_EQ(Idents(), c.left) << c.idents.size();
    // The next case has to start from no file: a shorter plan written over a longer one would
    // still hold the old ptIdent keys.
    std::remove((work_ + "/runs.pln").c_str());
  }
}

// SetCurrentNode accepts a number outside the array, so callers of GetCurrentNodeRecord have to
// expect null. The array has 64 slots, which makes 64 the first index past it.
TEST_F(FlightPlanTest, CurrentNodeRecordIsNullOutsideTheArray) {
  FourNodes();
  plan.SetCurrentNode(2);
  EXPECT_EQ(plan.GetCurrentNodeRecord(), &plan.GetNode(2));
  for (int index : {-1, 64, 1000}) {
    plan.SetCurrentNode(index);
    EXPECT_EQ(plan.GetCurrentNodeRecord(), nullptr) << index;
  }
  EXPECT_EQ(plan.SetChanged(1), &plan);
  EXPECT_EQ(plan.IsChanged(), 1u);
}

class FlightPlanProgressTest : public FlightPlanTest {
 protected:
  // Nodes along +z (north), each leg `nm` long.
  void Straight(int nodes, double nm) {
    for (int i = 0; i < nodes; ++i) {
      char ident[16];
      std::snprintf(ident, sizeof ident, "P%d", i % 100);
      plan.InsertNode(plannode::kIntersection, ident, i);
      plan.GetNode(i).x = 0;
      plan.GetNode(i).z = static_cast<int32_t>(i * nm * 6072.0 / 1.2890625 * 100.584);
    }
    plan.SetCurrentNode(0);
  }
  RecordingHooks hooks;
  // Declared after hooks, so the slot is released before the recorder is destroyed.
  testsupport::ScopedService<FlightPlanHooks> installed{&hooks};
};

// With a first leg of 5 miles the plan moves on to node 1 at the first call, though the aircraft
// has not been flown there. The arrival is stamped with the fuel of both tanks, 100 + 50 = 150,
// and the weather of the next leg is applied, but ATC is not told.
TEST_F(FlightPlanProgressTest, ShortFirstLegAdvancesAtOnceWithoutAtc) {
  Straight(3, 5.0);
  gFlightModelState.FMFuel1 = 100;
  gFlightModelState.FMFuel2 = 50;
  plan.TrackProgress();
  EXPECT_EQ(plan.GetCurrentNode(), 1);
  EXPECT_EQ(plan.GetNode(1).arrivalFuel, 150u);
  EXPECT_GE(plan.GetNode(1).arrivalTime, 0);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"weather"});
  gFlightModelState = FlightModelState();
}

// A node counts as reached once it lies behind the aircraft, judged by the angle to it and not by
// the distance. In the second step the aircraft is a whole leg off to the side, yet node 1 is
// still 1000 units ahead, so nothing happens; in the third it is 1000 units past.
TEST_F(FlightPlanProgressTest, NodeBehindTheAircraftIsReached) {
  Straight(3, 20.0);
  const int32_t z1 = plan.GetNode(1).z;
  struct Step {
    int32_t x, z;
    int current;
  } steps[] = {
      {0, z1 / 2, 0},        // short of node 1
      {z1, z1 - 1000, 0},    // wide of the track, node 1 still ahead (under 90 degrees)
      {5000, z1 + 1000, 1},  // abeam and past: reached
      {0, z1 * 3, 2},        // past the last: reached, then nothing more
      {0, z1 * 4, 2},
  };
  for (const Step& s : steps) {
    env.aircraft.x = s.x;
    env.aircraft.z = s.z;
    plan.TrackProgress();
    EXPECT_EQ(plan.GetCurrentNode(), s.current) << s.x << "," << s.z;
  }
  // Two arrivals give two pairs, ATC before weather. The last step adds none, because the plan is
  // already at its final node.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"atc", "weather", "atc", "weather"}));
}

// Sets a value in many parts of the plan so that a key lost, swapped or misspelt between saving
// and loading shows up.
TEST_F(FlightPlanTest, PlnRoundTripKeepsEveryKey) {
  FourNodes();
  plan.SetIFR(1);
  plan.SetAircraftType(3);
  plan.SetCruiseAltitude(8500);
  plan.SetPower(2);
  plan.SetDepartureRadius(12);
  plan.SetDestinationRadius(9);
  PlanEnviron e;
  e.hour = 255;  // "enHour" -1
  e.minute = 30;
  e.day = 4;
  e.month = 7;
  e.enRouteStartX = -5;
  e.destinationStartZ = 77;
  e.course = 1234;
  e.departure.pressure = 1;
  e.enRoute.wind[3][3] = 42;
  e.destination.cloud2Cover = 8;
  plan.SetEnviron(e);
  ASSERT_TRUE(plan.SaveFile(PlanPath("trip.pln").c_str()));
  std::string text = ReadHost(work_ + "/trip.pln");
  // The file spells an hour of 255 as -1, and loading has to turn it back into 255 for the byte
  // comparison below to hold.
  EXPECT_NE(text.find("enHour=-1"), std::string::npos);
  EXPECT_NE(text.find("enErW3Vel=42"), std::string::npos);

  FlightPlan back;
  ASSERT_EQ(back.LoadFile(PlanPath("trip.pln").c_str()), PlanLoadResult::kLoaded);
  EXPECT_TRUE(back.IsActive());
  EXPECT_TRUE(back.IsSaved());
  ASSERT_EQ(back.GetNodeCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const FlightPlanNode &a = plan.GetNode(i), &b = back.GetNode(i);
    EXPECT_STREQ(a.ident, b.ident);
    EXPECT_EQ(std::make_tuple(a.type, a.frequency, a.x, a.z, a.elevation),
              std::make_tuple(b.type, b.frequency, b.x, b.z, b.elevation));
    // Arrival times are not part of a plan file: a loaded plan starts unflown, with -1 in each
    // node.
    EXPECT_EQ(b.arrivalTime, -1);
  }
  EXPECT_EQ(
      std::make_tuple(back.IsIfr(), back.GetAircraftType(), back.GetCruiseAltitude(),
                      back.GetPower(), back.GetDepartureRadius(), back.GetDestinationRadius()),
      std::make_tuple(true, int16_t(3), 8500, int16_t(2), 12, 9));
  EXPECT_EQ(std::memcmp(&back.GetEnviron(), &e, sizeof e), 0);
}

// A load that fails has to leave nodes and name untouched, so the file must be checked in full
// before the plan is replaced. The cases cover a file that is absent, a count below 2, a count
// above 64, and a count of 2 with a single node present.
TEST_F(FlightPlanTest, BadPlanFilesKeepTheOldPlan) {
  FourNodes();
  plan.SetName("old.pln");
  plan.SetActive(1);
  const std::string good =
      "[Settings]\nstCount=2\n[Points]\nptIdent0=KSFO\nptType0=1\nptIdent1=KOAK\nptType1=1\n";
  struct Case {
    const char* name;
    std::string content;  // empty: no file
    PlanLoadResult result;
  } cases[] = {
      {"missing.pln", "", PlanLoadResult::kMissing},
      {"one.pln", "[Settings]\nstCount=1\n[Points]\nptIdent0=KSFO\nptType0=1\n",
       PlanLoadResult::kBadCount},
      {"huge.pln", "[Settings]\nstCount=200\n[Points]\nptIdent0=KSFO\n", PlanLoadResult::kBadCount},
      {"cut.pln", good.substr(0, good.find("ptIdent1")), PlanLoadResult::kBadNodes},
  };
  for (const Case& c : cases) {
    if (!c.content.empty()) WriteHost(work_ + "/" + c.name, c.content);
    EXPECT_EQ(plan.LoadFile(PlanPath(c.name).c_str()), c.result) << c.name;
    EXPECT_EQ(Idents(), "KSFO SFO OAK KOAK ") << c.name;
    EXPECT_STREQ(plan.GetName(), "old.pln");
  }
  // An ident that is too long is cut, not refused: of ABCDEFGHIJ the first seven characters stay.
  std::string longIdent = good;
  longIdent.replace(longIdent.find("KOAK"), 4, "ABCDEFGHIJ");
  WriteHost(work_ + "/long.pln", longIdent);
  ASSERT_EQ(plan.LoadFile(PlanPath("long.pln").c_str()), PlanLoadResult::kLoaded);
  EXPECT_STREQ(plan.GetNode(1).ident, "ABCDEFG");
}

TEST_F(FlightPlanTest, SavedFlightProgress) {
  FourNodes();
  gNavAidDatabase.SetRegion(0);
  plan.SetName("FlightPlans\\USA\\bay.pln");
  std::string flight = PlanPath("a.flt");
  SettingsFile file(flight.c_str());
  // Inactive, or at the last node: no section.
  plan.SetCurrentNode(1);
  plan.WriteProgress(file);
  plan.SetActive(1);
  plan.SetCurrentNode(3);
  plan.WriteProgress(file);
  EXPECT_FALSE(ExistsHost(work_ + "/a.flt") &&
               ReadHost(work_ + "/a.flt").find("[flightPlan]") != std::string::npos);

  plan.SetCurrentNode(2);
  // Times 600 to 602 and fuels 900 down to 898, a different pair for each node, so that values
  // restored to the wrong node would be noticed.
  for (int i = 0; i <= 2; ++i) {
    plan.GetNode(i).arrivalTime = static_cast<int16_t>(600 + i);
    plan.GetNode(i).arrivalFuel = 900u - i;
  }
  gFlightModelState.FMFuel1 = 70;
  gFlightModelState.FMFuel2 = 80;
  plan.WriteProgress(file);
  EXPECT_EQ(ReadFlightPlanActiveFlag(file), 1);
  char name[64];
  // The flight names the plan inside the plan folder by its file name.
  EXPECT_EQ(file.GetString("flightPlan", "planname", ""), "bay.pln");
  ASSERT_TRUE(ReadFlightPlanName(file, name, sizeof name));
  EXPECT_STREQ(name, "FlightPlans\\USA\\bay.pln");

  // Clears the fuel state and sets the copy back to node 0, so what is checked next can only have
  // come from the file. Node 0's time of 600 returns as the departure time, and node 2's fuel as
  // 898.
  gFlightModelState = FlightModelState();
  FlightPlan back = plan;
  back.SetCurrentNode(0);
  ASSERT_EQ(back.ReadProgress(file), 1);
  EXPECT_EQ(back.GetCurrentNode(), 2);
  EXPECT_EQ(back.GetDepartureTime(), 600);
  EXPECT_EQ(back.GetNode(2).arrivalFuel, 898u);
  EXPECT_EQ(gFlightModelState.FMFuel1, 70);
  EXPECT_EQ(gFuelTank2, 80.0);

  // A node without its time stops the restore at the start of the route.
  file.PutInt("flightPlan", "node01ATA", -1);
  EXPECT_EQ(back.ReadProgress(file), 0);
  EXPECT_EQ(back.GetCurrentNode(), 0);
  gFlightModelState = FlightModelState();
  gFuelTank1 = gFuelTank2 = 0;
}

}  // namespace

namespace {

// A plan inside the region's plan folder is named by its file name however its path was
// spelt; anything else keeps its whole path, and both read back to a path that opens.
TEST_F(FlightPlanTest, SavedFlightsNamePlansInsideThePlanFolderByFileName) {
  const std::string program = plat::GetFullPathName(plat::GetProgramFolder().c_str());
  std::string user = plat::GetUserFolder();
  std::replace(user.begin(), user.end(), '/', '\\');
  const std::tuple<int, std::string, std::string> cases[] = {
      {0, "FlightPlans\\USA\\KSFOtoKSTS.Pln", "KSFOtoKSTS.Pln"},
      {0, "flightplans/usa/a.pln", "a.pln"},
      {0, program + "\\FlightPlans\\USA\\b.Pln", "b.Pln"},
      {0, user + "\\FlightPlans\\USA\\c.Pln", "c.Pln"},
      {0, "FlightPlans\\USA\\sub\\d.Pln", "FlightPlans\\USA\\sub\\d.Pln"},
      {0, "\\elsewhere\\e.Pln", "\\elsewhere\\e.Pln"},
      {0, "FlightPlans\\Europe\\f.Pln", "FlightPlans\\Europe\\f.Pln"},
      {1, "FlightPlans\\Europe\\f.Pln", "f.Pln"},
      {0, "", ""},
  };
  for (const auto& [region, path, stored] : cases) {
    gNavAidDatabase.SetRegion(region);
    EXPECT_EQ(PlanNameInFolder(path.c_str()), stored) << path;
  }
  gNavAidDatabase.SetRegion(0);
  // A bare name is resolved against the folder of the current region, so the region has to be the
  // one the name was stored under.
  EXPECT_EQ(PlanPathOfName("g.Pln"), "FlightPlans\\USA\\g.Pln");
  EXPECT_EQ(PlanPathOfName("\\elsewhere\\e.Pln"), "\\elsewhere\\e.Pln");

  // A flight that holds a whole path still finds its plan.
  SettingsFile file(PlanPath("whole.flt").c_str());
  file.PutString("flightPlan", "planname", "\\elsewhere\\e.Pln");
  char name[64];
  ASSERT_TRUE(ReadFlightPlanName(file, name, sizeof name));
  EXPECT_STREQ(name, "\\elsewhere\\e.Pln");
  file.PutString("flightPlan", "planname", "BAD");
  EXPECT_FALSE(ReadFlightPlanName(file, name, sizeof name));
}

// The shell's open of a named plan: the world's plan stays, and the box names the file and
// the reason.
TEST_F(FlightPlanTest, ShellOpenNamesTheFileThatFailed) {
  ASSERT_TRUE(plat::InitPlatform(0, nullptr));
  plat::ForgetResourceLibraries();
  gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
  ASSERT_NE(gApplication.resourceLibrary, nullptr);
  msgbox::Reset();
  msgbox::Install();
  gFlightPlan = FlightPlan();
  gFlightPlan.SetName("kept.pln");
  NavigationSubsystem shell;
  WriteHost(work_ + "/huge.pln", "[Settings]\nstCount=200\n");
  EXPECT_FALSE(shell.OpenFlightPlanFile(PlanPath("gone.pln").c_str()));
  EXPECT_FALSE(shell.OpenFlightPlanFile(PlanPath("huge.pln").c_str()));
  // Undone before the ASSERT below, which would leave the test at once and pass the hook and the
  // library on to the next one.
  plat::headless::SetModalHook(nullptr, nullptr);
  gApplication.resourceLibrary = nullptr;
  ASSERT_EQ(msgbox::Recorded().size(), 2u);
  EXPECT_EQ(msgbox::Recorded()[0].text,
            "The flight plan " + PlanPath("gone.pln") + " could not be found.");
  EXPECT_NE(msgbox::Recorded()[1].text.find("huge.pln was not loaded: it must hold 2 to 64 points"),
            std::string::npos);
  EXPECT_STREQ(gFlightPlan.GetName(), "kept.pln");
  EXPECT_FALSE(shell.IsFlightPlanActive());
}

// SaveFile writes to a name with .tmp added and puts the result in place only when it is complete.
// A failure therefore leaves the old bytes alone and the plan still marked as unsaved.
TEST_F(FlightPlanTest, SaveThatFailsLeavesTheOldFileAsItWas) {
  FourNodes();
  const std::string old = "[Settings]\nstCount=2\nstStale=1\n";
  WriteHost(work_ + "/trip.pln", old);
  // A folder where the scratch file would go makes the write fail midway.
  ASSERT_TRUE(plat::CreateDirectory(PlanPath("trip.pln.tmp").c_str()));
  EXPECT_FALSE(plan.SaveFile(PlanPath("trip.pln").c_str()));
  EXPECT_FALSE(plan.IsSaved());
  EXPECT_EQ(ReadHost(work_ + "/trip.pln"), old);

  ASSERT_TRUE(plat::RemoveDirectory(PlanPath("trip.pln.tmp").c_str()));
  EXPECT_TRUE(plan.SaveFile(PlanPath("trip.pln").c_str()));
  EXPECT_TRUE(plan.IsSaved());
  const std::string text = ReadHost(work_ + "/trip.pln");
  // The new file is written from nothing and not merged into the old one, so the stale key is
  // gone; the .tmp file must not stay behind either.
  EXPECT_EQ(text.find("stStale"), std::string::npos);
  EXPECT_NE(text.find("ptIdent3=KOAK"), std::string::npos);
  EXPECT_EQ(plat::GetFileAttributes(PlanPath("trip.pln.tmp").c_str()),
            plat::kInvalidFileAttributes);
}

// A plan without nodes has no idents to build a name from and falls back to Untitled.
TEST_F(FlightPlanTest, ProposedNameRunsFromTheFirstToTheLastNode) {
  FourNodes();
  EXPECT_EQ(ProposedPlanFileName(plan), "KSFOtoKOAK.Pln");
  EXPECT_EQ(ProposedPlanFileName(FlightPlan()), "Untitled.Pln");
}

}  // namespace

namespace {

// Reads the rows back through messages, as the control holds them. The text message carries no
// buffer size, so a row has to be shorter than 16 characters.
std::string ComboRows(plat::Hwnd combo) {
  std::string out;
  const auto count = plat::SendMessage(combo, plat::kCbGetCount, 0, 0);
  for (plat::LResult i = 0; i < count; ++i) {
    char text[16] = "";
    plat::SendMessage(combo, plat::kCbGetLbText, static_cast<plat::WParam>(i),
                      reinterpret_cast<plat::LParam>(text));
    out += std::string(text) + " ";
  }
  return out;
}

// The wizard's route combo box follows inserts at the current index and removals.
TEST(FlightPlanCombo, RouteComboFollowsInsertsAndRemovals) {
  ASSERT_TRUE(plat::InitPlatform(0, nullptr));
  plat::RegisterListControls();
  plat::Hwnd page = plat::CreateWindowEx(0, plat::kStaticClass, "", plat::kWsPopup, 0, 0, 200, 200,
                                         nullptr, nullptr, nullptr, nullptr);
  // For a child window the menu argument carries the control id. The plan is handed only the page
  // and finds the combo box by this id.
  plat::Hwnd combo = plat::CreateWindowEx(
      0, plat::kComboBoxClass, "", plat::kWsChild | plat::kCbsDropDownList, 0, 0, 100, 100, page,
      reinterpret_cast<plat::Hmenu>(static_cast<uintptr_t>(IDC_PLAN_ROUTE)), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  FlightPlan plan;
  // AddNodeToCombo takes the row from the plan's current node, which the insert has just set, so
  // it has to follow each insert at once. BBB goes in at 1 and pushes CCC down to row 2.
  for (const auto& [ident, at] : {std::pair{"AAA", 0}, {"CCC", 1}, {"BBB", 1}}) {
    plan.InsertNode(plannode::kIntersection, ident, at);
    plan.AddNodeToCombo(page);
  }
  EXPECT_EQ(ComboRows(combo), "AAA BBB CCC ");
  EXPECT_EQ(plat::SendMessage(combo, plat::kCbGetCurSel, 0, 0), 1);
  plan.InsertNode(plannode::kIntersection, "DDD", 3);
  plan.AddNodeToCombo(page);
  // The plan does not update the combo box by itself: the node is deleted first, then the row with
  // the same index is removed. CCC leaves row 2, DDD moves up into it, and the selection lands on
  // row 1, the one before.
  ASSERT_EQ(plan.DeleteNode(2), 1);
  plan.RemoveNodeFromCombo(page, 2);
  EXPECT_EQ(ComboRows(combo), "AAA BBB DDD ");
  EXPECT_EQ(plat::SendMessage(combo, plat::kCbGetCurSel, 0, 0), 1);
  // Destroying the page also destroys the combo box, its child.
  plat::DestroyWindow(page);
}

}  // namespace
