/*
 * Checks how the flight model's global record travels to and from the [Aircraft] section of a
 * flight file, and what becomes of keys that are missing, too wide for their field or malformed.
 * Several tests write a small file into a scratch folder, load it into gFlightModelState and
 * compare fields with worked values; one saves first and reads its own output back. Loading also
 * reaches globals beside the record, such as the brakes, the pending pause, the goals and the fuel
 * tanks, so the fixture resets shared state before each test. The last tests reach the record
 * through the installed flight model service.
 */
#include "aircraft/flightmodel/FlightModelState.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelService.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "app/services/ShellServices.h"
#include "platform/kernel/Paths.h"

namespace {

// Records the projection's arguments and answers a fixed position.
class FakeProjection : public svc::NavigationService {
 public:
  // Latitude comes before longitude here, while the outputs are x and then z; keeping both
  // arguments lets a test tell whether the loader handed them over in the right order.
  void LatLongToWorld(int32_t& x, int32_t& z, double lat, double lon) override {
    latitude = lat;
    longitude = lon;
    x = 1234567;
    z = -7654321;
  }
  double latitude = 0, longitude = 0;
};

class FlightModelStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X's in place, so the pattern must be a writable string and holds
    // the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestro-fm-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    plat::SetUserFolder(root_ + "/user");
    // The flight is named with a backslash here and with a slash in WriteFlight; the tests depend
    // on SettingsFile resolving both to the same file.
    flight_ = root_ + "\\test.flt";
    ResetWorld();
    ResetFlightModelGlobals();
    // A zeroed parameter block means no aircraft is loaded, so the gear default cannot depend on a
    // table that an earlier test left behind.
    gAircraftParameters = AircraftParameterBlock{};
  }
  void TearDown() override {
    ResetWorld();
    // The slot may still point at a projection that lived on the test's stack, so it is emptied
    // before another test can follow the dead pointer.
    svc::ServiceSlot<svc::NavigationService>::Set(nullptr);
    std::error_code ignored;
    // The error_code overload reports a failed delete instead of throwing, so cleanup cannot fail
    // a test.
    std::filesystem::remove_all(root_, ignored);
  }
  // Pause, freeze, pending pause and slew live outside the record, so assigning a new
  // FlightModelState leaves them as they were and they need this separate reset.
  static void ResetWorld() {
    gWorld.SetFrozen(0);
    gWorld.SetPaused(0);
    gWorld.SetFrozen(0);
    gWorld.SetPendingPause(0);
    SlewControl::SetActive(0);
  }
  // Truncates, so a test can write a second flight over its first. Binary mode keeps the line
  // endings as given, and the text may open further sections of its own after [Aircraft].
  void WriteFlight(const std::string& aircraftSection) {
    std::ofstream out(root_ + "/test.flt", std::ios::binary | std::ios::trunc);
    out << "[Aircraft]\r\n" << aircraftSection;
  }

  std::string root_, flight_;
};

// Every saved key, as a saved flight names it.
const char* const kEveryKey[] = {"fmLatLong",   "fmPosX",    "fmPosY",         "fmPosZ",
                                 "fmPitch",     "fmBank",    "fmHead",         "fmHVel",
                                 "fmVVel",      "fmSVel",    "fmTAVel",        "fmYVel",
                                 "fmRVel",      "fmDeltaX",  "fmDeltaY",       "fmDeltaZ",
                                 "fmElvCur",    "fmWndANG",  "fmAllowWA",      "fmCNAdj",
                                 "fmDeltaH",    "fmOTG",     "fmInvert",       "fmEngines",
                                 "fmOGV",       "fmSpoil",   "fmElv",          "fmAil",
                                 "fmRud",       "fmThrot",   "fmFlaps",        "fmGear",
                                 "fmAfter",     "fmRBrake",  "fmLBrake",       "fmParkBrake",
                                 "fmHoldBrake", "fmRThrust", "fmFuel1",        "fmFuel2",
                                 "fmFuel3",     "fmPLoad",   "fmAdjustedTach", "fmMultiEngineSynch",
                                 "fmPaused",    "fmFrozen",  "fmSlewActive"};

// The compared fields are nonzero, except FMMultiEngineSynch, whose default for a missing key is
// 1, so a field that a load leaves at zero shows up. Several values sit at the edge of their
// width, such as -32768 and 32767, to catch a lost sign or a narrow conversion.
FlightModelState DistinctState() {
  FlightModelState s;
  s.FMPosX = -2000000001;
  s.FMPosY = 123456;
  s.FMPosZ = 2000000002;
  s.FMPitch = 65436;
  s.FMBank = 40000;
  s.FMHead = 65535;
  s.FMHVel = -3;
  s.FMVVel = 4;
  s.FMSVel = -5;
  s.FMTAVel = 3300000;
  s.FMYVel = -32768;
  s.FMRVel = 32767;
  s.FMDeltaX = -7;
  s.FMDeltaY = 8;
  s.FMDeltaZ = -9;
  s.FMElvCur = -10;
  s.FMWndANG = 11;
  s.FMAllowWA = -12;
  s.FMCNAdj = 32767;
  s.FMDeltaH = -14;
  s.FMOTG = 1;
  s.FMInvert = 1;
  s.FMEngines = 3;
  s.FMOGV = 2;
  s.FMSpoil = -15;
  s.FMElv = -16;
  s.FMAil = 17;
  s.FMRud = -18;
  s.FMThrot = 32767;
  s.FMFlaps = 3;
  s.FMGear = 1;
  s.FMAfter = 1;
  s.FMRBrake = -1;
  s.FMLBrake = 127;
  s.FMRThrust = 1;
  s.FMFuel1 = 12345;
  s.FMFuel2 = 54321;
  s.FMFuel3 = 99;
  s.FMPLoad = 160;
  s.FMAdjTach = 2400;
  s.FMMultiEngineSynch = 0;
  return s;
}

// Expects two records named a and b in scope.
#define EXPECT_SAME_FIELD(field) EXPECT_EQ(a.field, b.field) << #field

// Compares field by field because the record also holds values that are not saved, such as FMAutoC
// and FMAdjThrust. A newly saved field has to be added here, in DistinctState and in kEveryKey, or
// the round trip does not cover it.
void ExpectSavedFieldsEqual(const FlightModelState& a, const FlightModelState& b) {
  EXPECT_SAME_FIELD(FMPosX);
  EXPECT_SAME_FIELD(FMPosY);
  EXPECT_SAME_FIELD(FMPosZ);
  EXPECT_SAME_FIELD(FMPitch);
  EXPECT_SAME_FIELD(FMBank);
  EXPECT_SAME_FIELD(FMHead);
  EXPECT_SAME_FIELD(FMHVel);
  EXPECT_SAME_FIELD(FMVVel);
  EXPECT_SAME_FIELD(FMSVel);
  EXPECT_SAME_FIELD(FMTAVel);
  EXPECT_SAME_FIELD(FMYVel);
  EXPECT_SAME_FIELD(FMRVel);
  EXPECT_SAME_FIELD(FMDeltaX);
  EXPECT_SAME_FIELD(FMDeltaY);
  EXPECT_SAME_FIELD(FMDeltaZ);
  EXPECT_SAME_FIELD(FMElvCur);
  EXPECT_SAME_FIELD(FMWndANG);
  EXPECT_SAME_FIELD(FMAllowWA);
  EXPECT_SAME_FIELD(FMCNAdj);
  EXPECT_SAME_FIELD(FMDeltaH);
  EXPECT_SAME_FIELD(FMOTG);
  EXPECT_SAME_FIELD(FMInvert);
  EXPECT_SAME_FIELD(FMEngines);
  EXPECT_SAME_FIELD(FMOGV);
  EXPECT_SAME_FIELD(FMSpoil);
  EXPECT_SAME_FIELD(FMElv);
  EXPECT_SAME_FIELD(FMAil);
  EXPECT_SAME_FIELD(FMRud);
  EXPECT_SAME_FIELD(FMThrot);
  EXPECT_SAME_FIELD(FMFlaps);
  EXPECT_SAME_FIELD(FMGear);
  EXPECT_SAME_FIELD(FMAfter);
  EXPECT_SAME_FIELD(FMRBrake);
  EXPECT_SAME_FIELD(FMLBrake);
  EXPECT_SAME_FIELD(FMRThrust);
  EXPECT_SAME_FIELD(FMFuel1);
  EXPECT_SAME_FIELD(FMFuel2);
  EXPECT_SAME_FIELD(FMFuel3);
  EXPECT_SAME_FIELD(FMPLoad);
  EXPECT_SAME_FIELD(FMAdjTach);
  EXPECT_SAME_FIELD(FMMultiEngineSynch);
}

TEST_F(FlightModelStateTest, SaveAndLoadCarryEveryKey) {
  // Paused and frozen exclude each other, so each travels in its own round.
  struct Case {
    int paused, frozen, slew;
  } cases[] = {{1, 0, 1}, {0, 1, 0}};
  for (const Case& c : cases) {
    ResetWorld();
    // The second round must not find the first round's keys, or a key that Save skipped would
    // still read as written.
    std::filesystem::remove(root_ + "/test.flt");
    SettingsFile file(flight_.c_str());
    gFlightModelState = DistinctState();
    gParkingBrake = 1;
    gHoldBrake = -2;
    gWorld.SetPaused(c.paused);
    gWorld.SetFrozen(c.frozen);
    SlewControl::SetActive(c.slew);
    ASSERT_TRUE(gFlightModelState.Save(file));
    // The fallback text comes back when a key is absent. The list holds the 41 compared fields
    // plus fmLatLong, the two brake keys, pause, freeze and slew, 47 in all.
    for (const char* key : kEveryKey)
      EXPECT_NE(file.GetString("Aircraft", key, "vxirsnf"), "vxirsnf") << key << " not written";

    // The record and the world are reset between save and load, so the values checked below have
    // to come from the file.
    ResetWorld();
    ResetFlightModelGlobals();
    ASSERT_TRUE(gFlightModelState.Load(file));
    ExpectSavedFieldsEqual(gFlightModelState, DistinctState());
    EXPECT_EQ(gParkingBrake, 1);
    EXPECT_EQ(gHoldBrake, -2);
    EXPECT_EQ(gWorld.GetPendingPause(), c.paused);
    EXPECT_FALSE(gWorld.IsPaused());  // the situation loader applies the pause
    EXPECT_EQ(gWorld.IsFrozen(), c.frozen != 0);
    EXPECT_EQ(SlewControl::IsActive(), c.slew != 0);
    // Beside the record: the integrator's goals, the drained tanks, the thrust balance.
    EXPECT_EQ(gPitchGoal, -100);
    // The goals are signed where the record's angles are not: 40000 becomes -25536, just as a
    // pitch of 65436 becomes -100. The two rate goals below equal FMYVel and FMRVel unchanged.
    EXPECT_EQ(gBankGoal, 40000 - 65536);
    EXPECT_EQ(gYawRateGoal, -32768);
    EXPECT_EQ(gRollRateGoal, 32767);
    EXPECT_EQ(gFuelTank1, 12345.0);
    EXPECT_EQ(gFuelTank2, 54321.0);
    EXPECT_EQ(gFlightModelState.FMAdjThrust, 0);
  }
}

TEST_F(FlightModelStateTest, MissingKeysTakeTheirDefaults) {
  WriteFlight("type=5\r\n");
  // No key carries the thrust balance, so starting from 55 proves that Load itself clears it.
  gFlightModelState.FMAdjThrust = 55;
  ASSERT_TRUE(gFlightModelState.Load(SettingsFile(flight_.c_str())));
  // The first two tanks default to 13946 and the third to empty; the same default must also reach
  // gFuelTank1.
  EXPECT_EQ(gFlightModelState.FMFuel1, 13946);
  EXPECT_EQ(gFlightModelState.FMFuel2, 13946);
  EXPECT_EQ(gFlightModelState.FMFuel3, 0);
  EXPECT_EQ(gFuelTank1, 13946.0);
  EXPECT_EQ(gFlightModelState.FMMultiEngineSynch, 1);
  EXPECT_EQ(gFlightModelState.FMPosX, 0);
  EXPECT_EQ(gFlightModelState.FMThrot, 0);
  EXPECT_EQ(gFlightModelState.FMAdjThrust, 0);
  EXPECT_EQ(gFlightModelState.FMGear, 0);  // no aircraft loaded: model code 0
}

// Model codes 4 and 5 have their gear put down by the kernel; a file without the key
// keeps it down, a file that says otherwise is obeyed.
TEST_F(FlightModelStateTest, GearDefaultFollowsTheModelCode) {
  // The table number is not the model code: without a key, tables 0 and 3 give gear down and
  // tables 1, 2 and 4 give gear up. The last two rows set fmGear against their table's default.
  struct Case {
    int table;
    const char* keys;
    int gear;
  } cases[] = {{0, "", 1},
               {3, "", 1},
               {1, "", 0},
               {2, "", 0},
               {4, "", 0},
               {0, "fmGear=0\r\n", 0},
               {1, "fmGear=1\r\n", 1}};
  for (const Case& c : cases) {
    WriteFlight(c.keys);
    // The table has to be in place before the load, because the default for a missing fmGear
    // depends on it.
    FlightKernel::LoadParameterTable(c.table);
    gFlightModelState.Load(SettingsFile(flight_.c_str()));
    EXPECT_EQ(gFlightModelState.FMGear, c.gear) << c.table << " " << c.keys;
  }
}

TEST_F(FlightModelStateTest, ValuesAreTruncatedToTheirFieldsWidth) {
  // Each number is parsed and then cut to its field: 65536 has no bits in the low 16 and becomes
  // 0, 40000 becomes -25536 in a signed 16-bit field, and 258 keeps its low byte, 2. Leading
  // blanks are skipped and parsing stops at the first character that does not belong to the
  // number.
  WriteFlight(
      "fmPitch=-100\r\nfmHead=65536\r\nfmYVel=40000\r\nfmFlaps=258\r\nfmOTG=abc\r\n"
      "fmPosY=  -42xyz\r\nfmThrot=\r\n");
  // Starting from 9 shows that an empty key really writes 0 rather than leaving the field alone.
  gFlightModelState.FMThrot = 9;
  gFlightModelState.Load(SettingsFile(flight_.c_str()));
  EXPECT_EQ(gFlightModelState.FMPitch, 65436);  // the same angle
  EXPECT_EQ(gFlightModelState.FMHead, 0);
  EXPECT_EQ(gFlightModelState.FMYVel, 40000 - 65536);
  EXPECT_EQ(gFlightModelState.FMFlaps, 2);
  EXPECT_EQ(gFlightModelState.FMOTG, 0);  // not a number
  EXPECT_EQ(gFlightModelState.FMPosY, -42);
  EXPECT_EQ(gFlightModelState.FMThrot, 0);  // present but empty
}

TEST_F(FlightModelStateTest, LatitudeAndLongitudeGoThroughTheMapProjection) {
  FakeProjection projection;
  svc::ServiceSlot<svc::NavigationService>::Set(&projection);
  // With fmLatLong set, fmPosX carries the longitude and fmPosZ the latitude, both in degrees,
  // while fmPosY still goes straight into the record.
  WriteFlight("fmLatLong=1\r\nfmPosX=-122.5\r\nfmPosZ=37.6\r\nfmPosY=496\r\n");
  gFlightModelState.Load(SettingsFile(flight_.c_str()));
  // 37.6 has no exact binary form, so the comparison is made in float with a small tolerance.
  EXPECT_FLOAT_EQ(projection.latitude, 37.6f);
  EXPECT_FLOAT_EQ(projection.longitude, -122.5f);
  EXPECT_EQ(gFlightModelState.FMPosX, 1234567);
  EXPECT_EQ(gFlightModelState.FMPosZ, -7654321);
  EXPECT_EQ(gFlightModelState.FMPosY, 496);

  // Each text is parsed as it is read; a missing or bad one is 0 degrees.
  WriteFlight("fmLatLong=1\r\nfmPosZ=north\r\n");
  gFlightModelState.Load(SettingsFile(flight_.c_str()));
  // The fake still held 37.6 and -122.5 from the first load, so zeros here prove that the
  // projection was called again with the new values.
  EXPECT_EQ(projection.latitude, 0.0);
  EXPECT_EQ(projection.longitude, 0.0);
}

TEST_F(FlightModelStateTest, ClearingForASituationKeepsAutoCoordination) {
  gFlightModelState = DistinctState();
  // FMAutoC is not among the fields compared below, so it needs its own check.
  gFlightModelState.FMAutoC = 1;
  gFlightModelState.ClearKeepingAutoCoordination();
  EXPECT_EQ(gFlightModelState.FMAutoC, 1);
  ExpectSavedFieldsEqual(gFlightModelState, FlightModelState{});
}

// What the shell asks of the record: the wreck's view after a crash, which a restart clears,
// and the linked engines' throttle.
TEST_F(FlightModelStateTest, TheShellSeesTheCrashStateAndLinksTheSecondThrottle) {
  // Must come before the calls through svc::FlightModel(), which rely on an installed service.
  FlightModelRecordService& service = InstallFlightModelService();
  gCrashViewFlag = 1;
  EXPECT_EQ(svc::FlightModel().GetCrashState(), 1);
  svc::FlightModel().ClearCrashState();
  EXPECT_EQ(gCrashViewFlag, 0);
  EXPECT_EQ(service.GetCrashState(), 0);
  gFlightModelState.FMThrot = 12345;
  gEngine2Throttle = 0;
  svc::FlightModel().CopyThrottleToSecondEngine();
  EXPECT_EQ(gEngine2Throttle, 12345);
  // The crash limits come from the settings' [Feq] section; a key left out keeps its limit.
  const CrashLimits kept = gCrashLimits;
  // WriteFlight has already opened [Aircraft], so the text starts a [Feq] section of its own and
  // leaves the first one empty.
  WriteFlight("[Feq]\r\nmaxCrashPitch=1234\r\nbouncePct=50\r\n");
  svc::FlightModel().LoadCrashLimits(SettingsFile(flight_.c_str()));
  EXPECT_EQ(gCrashLimits.maxCrashPitch, 1234);
  EXPECT_EQ(gCrashLimits.bouncePct, 50);
  EXPECT_EQ(gCrashLimits.maxCrashBank, kept.maxCrashBank);
  // The limits are global, so the saved copy goes back for the tests that follow.
  gCrashLimits = kept;
  // TearDown empties only the navigation slot, so a test that installs this service takes it out
  // itself.
  svc::ServiceSlot<svc::FlightModelService>::Set(nullptr);
}

// A saved flight holds no per-type constants: the world's load keeps those the aircraft set,
// so that the sections read after the fm keys (the panel divides by the trim factor) have them.
TEST_F(FlightModelStateTest, ASituationLoadKeepsTheAircraftTypesConstants) {
  InstallFlightModelService();
  FlightKernel::LoadParameterTable(0);
  FlightKernel::InitFromParameters();
  const FlightModelState before = gFlightModelState;
  // If the constant were zero to begin with, a load that wiped it would still pass the comparison
  // below.
  ASSERT_NE(before.FMElvTrimFac, 0);
  gFlightModelState.FMAutoC = 1;
  WriteFlight("fmPosX=100\r\nfmPosZ=200\r\nfmHead=16384\r\n");
  EXPECT_TRUE(gWorld.LoadSituation(SettingsFile(flight_.c_str()), 1));
  svc::ServiceSlot<svc::FlightModelService>::Set(nullptr);
  EXPECT_EQ(gFlightModelState.FMElvTrimFac, before.FMElvTrimFac);
  EXPECT_EQ(gFlightModelState.FMFlpMax, before.FMFlpMax);
  EXPECT_EQ(gFlightModelState.FMMXGW, before.FMMXGW);
  EXPECT_EQ(gFlightModelState.FMAutoC, 1);
  EXPECT_EQ(gFlightModelState.FMPosX, 100);
  EXPECT_EQ(gFlightModelState.FMHead, 16384);
  EXPECT_EQ(gFlightModelState.FMHVel, 0);  // the flight's own values were cleared first
}

}  // namespace
