// The step's, the integration's, the aerodynamics' and the engine model's rules, each
// checked on a cleared record with the 172R loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/tests/FlightKernelTestFixture.h"
#include "app/SettingsFile.h"
#include "app/services/CockpitServices.h"
#include "app/services/UiServices.h"
#include "app/services/ShellServices.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace {

// Holds the text of the last crash message, since the handler that receives it is a plain function
// with no object to keep it in.
std::string gCrashMessage;

// Builds on the kernel fixture: its Reset comes first, then the motion state is cleared and the
// aircraft loaded on top. Default crash limits and enabled detection let the touchdown tests reach
// a verdict, and TearDown switches detection off again because gWorld is shared.
class FlightModelMotionTest : public FlightKernelTest {
 protected:
  void SetUp() override {
    FlightKernelTest::SetUp();
    ResetFlightModelMotion();
    FlightModel::LoadAircraft(5);
    gCrashLimits = CrashLimits{};
    gWorld.SetCrashDetection(1);
  }
  void TearDown() override {
    gWorld.SetCrashDetection(0);
    FlightKernelTest::TearDown();
  }
  // Speeds count 32768 to a knot, so their upper 16 bits hold half knots: 80 knots is 40 * 65536.
  // This is why the tests pair 80 knots with an FMVSquared of 1600, and 200 knots with 100 * 100.
  static constexpr int32_t kKnot = 32768;
};

TEST_F(FlightModelMotionTest, ApproachTakesTheGoalWhenTheStepTruncatesToNothing) {
  // A quarter of 3 is 0.75, which truncates to no step, so the goal itself is returned; without
  // that rule the value would stay short of it for good. In the third row the difference of -65535
  // is 1 in 16 bits, so its step also truncates to 0 and the goal comes back. An unwrapped
  // difference would give 16384.
  struct Case {
    int16_t goal, current;
    double factor;
    int16_t expected;
  } cases[] = {
      {100, 0, 0.25, 25}, {3, 0, 0.25, 3}, {-32768, 32767, 0.25, -32768}, {0, 100, 0.5, 50}};
  for (const Case& c : cases)
    EXPECT_EQ(FlightModel::Approach(c.goal, c.current, c.factor), c.expected)
        << c.goal << " from " << c.current;
}

// The turn rate follows the bank's angle from the nearer horizontal: it falls again past
// 45 degrees, and 100 and 170 degrees turn as 10 do.
TEST_F(FlightModelMotionTest, BankTurnFoldsBanksBeyondFortyFiveDegrees) {
  // Runs BankTurn alone for one bank and returns the size of the turn rate. The ground flag is
  // left as the caller set it, which the last check uses.
  auto rate = [](double degrees) {
    Fm().FMTAVel = 100 * kKnot;
    // The value goes through a signed type first, because converting a negative double straight to
    // an unsigned one is undefined.
    Fm().FMBank = static_cast<uint16_t>(static_cast<int16_t>(-degrees * 182.04));
    // BankTurn is called without Attitude, which is what sets this flag during a step, so it has
    // to match the bank by hand.
    Fm().FMInvert = degrees > 90 ? 1 : 0;
    Fm().FMHead = 0;
    FlightModel::BankTurn();
    return std::abs(gTurnRate);
  };
  double ten = rate(10), thirty = rate(30), fortyFive = rate(45), sixty = rate(60);
  EXPECT_GT(ten, 0);
  // One percent leaves room for the rounding of the bank to whole angle units.
  EXPECT_NEAR(rate(100), ten, ten * 0.01);
  EXPECT_NEAR(rate(170), ten, ten * 0.01);
  EXPECT_NEAR(rate(90), 0, ten * 0.01);
  EXPECT_GT(fortyFive, thirty);
  EXPECT_LT(sixty, fortyFive);
  // A negative bank turns toward growing headings.
  rate(10);
  EXPECT_GT(Fm().FMHead, 0);
  EXPECT_LT(Fm().FMHead, 1000);
  Fm().FMOTG = 1;
  EXPECT_EQ(rate(30), 0);
}

TEST_F(FlightModelMotionTest, BrakeSteeringTurnsByTheSpeedBand) {
  struct Case {
    double knots;
    int left, right;
    // Left brake lowers the heading and right brake raises it. The same brake turns more at lower
    // speed, 56 at 40 knots, 84 at 20 and 169 at 3, and equal brakes cancel.
    int expected;  // change of the steering heading
  } cases[] = {
      {40, 20, 0, -56}, {40, 0, 20, 56}, {20, 20, 0, -84}, {3, 20, 0, -169}, {40, 20, 20, 0}};
  for (const Case& c : cases) {
    Fm().FMTAVel = static_cast<int32_t>(c.knots * kKnot);
    Fm().FMLBrake = static_cast<int8_t>(c.left);
    Fm().FMRBrake = static_cast<int8_t>(c.right);
    Fm().FMHead = 1000;
    gBrakeSteerHeading = 1000;
    FlightModel::BrakeSteering();
    // The 16-bit cast turns the difference into a signed change that stays right across north.
    EXPECT_EQ(static_cast<int16_t>(Fm().FMHead - 1000), c.expected) << c.knots << " knots";
  }
}

TEST_F(FlightModelMotionTest, StepHoldAndFrozenWorld) {
  Fm().FMPosY = 300 * kMetre;
  Fm().FMHVel = 90 * kKnot;
  Fm().FMTAVel = 90 * kKnot;
  // With the hold on, the step must return before doing anything: the height stays, and the
  // force-update count is still at its starting 11.
  gFlightStepHold = 1;
  FlightModel::Step();
  EXPECT_EQ(Fm().FMPosY, 300 * kMetre);
  EXPECT_EQ(Fm().FMDoCtrlCnt, 11);
  gFlightStepHold = 0;
  gWorld.SetFrozen(1);
  int32_t z = Fm().FMPosZ;
  // A frozen world stops the position but not the flight model, so the speed has to change over
  // these steps while FMPosZ stands still.
  for (int i = 0; i < 20; ++i) FlightModel::Step();
  EXPECT_EQ(Fm().FMPosZ, z);
  EXPECT_NE(Fm().FMHVel, 90 * kKnot);
  gWorld.SetFrozen(0);
  FlightModel::Step();
  EXPECT_GT(Fm().FMPosZ, z);
}

// Leftover velocities are planted on an aircraft standing at 496 with no forward speed, and one
// step has to clear them.
TEST_F(FlightModelMotionTest, AtRestOnTheGroundWorldVelocitiesAreZeroed) {
  Fm().FMPosY = 496;
  Fm().FMOTG = 1;
  Fm().FMDeltaX = Fm().FMDeltaZ = 500;
  Fm().FMYVel = 40;
  FlightModel::Step();
  EXPECT_EQ(Fm().FMDeltaX, 0);
  EXPECT_EQ(Fm().FMDeltaZ, 0);
  EXPECT_EQ(Fm().FMYVel, 0);
  EXPECT_GE(Fm().FMVVel, 0);
  EXPECT_GE(Fm().FMHVel, 0);
}

// The accelerations come out as 0 when there is no mass to divide by, so the speed stays at
// exactly 50 knots.
TEST_F(FlightModelMotionTest, ZeroMassLeavesTheVelocities) {
  Fm().FMPosY = 300 * kMetre;
  Fm().FMHVel = 50 * kKnot;
  Fm().FMVVel = 1000;
  Fm().FMMass = 0;
  Fm().FMLWt = 5000;
  FlightModel::Attitude();
  EXPECT_EQ(Fm().FMVAccel, 0);
  EXPECT_EQ(Fm().FMHAccel, 0);
  EXPECT_EQ(Fm().FMHVel, 50 * kKnot);
}

TEST_F(FlightModelMotionTest, BankBeyondAQuarterTurnInverts) {
  for (auto [bank, inverted] : {std::pair{16384, 0}, std::pair{16385, 1}, std::pair{-16385, 1}}) {
    Fm().FMPosY = 300 * kMetre;
    // Goal and bank start equal and the roll rates at 0, so Attitude has no reason to roll the
    // aircraft off the value under test. Exactly a quarter turn, 16384, still counts as upright.
    gBankGoal = static_cast<int16_t>(bank);
    Fm().FMBank = static_cast<uint16_t>(bank);
    gRollRateGoal = Fm().FMRVel = 0;
    FlightModel::Attitude();
    EXPECT_EQ(Fm().FMInvert, inverted) << bank;
  }
}

// While the rudder is held, the recovery goal is minus half the yaw: 400 gives -200. Once the
// rudder is released and the yaw has reached that goal, the next one is minus a quarter of it, so
// -200 gives 50 and the swing shrinks as it changes side.
TEST_F(FlightModelMotionTest, ReleasedRudderSteersTheYawBackPastZero) {
  Fm().FMPosY = 300 * kMetre;
  Fm().FMRud = 100;
  Fm().FMYVel = 400;
  FlightModel::Attitude();
  EXPECT_EQ(gYawRecover, -200);
  Fm().FMRud = 0;
  Fm().FMYVel = -200;
  gYawRecover = -200;
  FlightModel::Attitude();
  EXPECT_EQ(gYawRecover, 50);
}

// Control authority below 1.5 times the minimum control speed jumps to about 2.25 times
// just below it, and the aileron drops to an eighth at it: kept as it stands.
TEST_F(FlightModelMotionTest, LowSpeedAuthorityIsDiscontinuous) {
  Fm().FMPosY = 300 * kMetre;
  // The limit compares with the upper half of FMTAVel, so 1.5 times 40 is reached at 60 * 65536.
  Fm().FMMinCtrlSP = 40;
  Fm().FMElv = Fm().FMElvCur = 1000;
  auto elevatorAt = [](int32_t tas) {
    Fm().FMTAVel = tas;
    Fm().FMAlpha = 12345;
    FlightModel::ControlSurfaces();
    return Fm().FMVAlpha;
  };
  int16_t above = elevatorAt(60 * 65536);
  // One unit lower is 59, or 1.475 times the minimum control speed. That small loss of speed more
  // than doubles the elevator's effect.
  int16_t below = elevatorAt(60 * 65536 - 65536);
  EXPECT_EQ(above, 468);
  EXPECT_NEAR(below, 468 * 2.2, 468 * 0.1);
  Fm().FMAil = 8000;
  // 39 lies just under the minimum control speed of 40, where an eighth of 8000 leaves an aileron
  // of about 1000.
  Fm().FMTAVel = 40 * 65536 - 65536;
  FlightModel::ControlSurfaces();
  EXPECT_NEAR(Fm().FMCurAil, 8000 / 8, 60);
}

TEST_F(FlightModelMotionTest, AirfoilRowsPassThroughEveryQuotedRow) {
  struct Row {
    double alpha, lift, drag;
  };
  const Row a[] = {{-15, -1.1, 0.01865},   {-5, -0.26, 0.00686}, {0, 0.25, 0.00601},
                   {5, 0.76, 0.00735},     {10, 1.27, 0.012},    {14.9, 1.59862, 0.02049},
                   {16, 1.41595, 0.02298}, {20, 0.7, 0.03398},   {30, 0.6, 0.21199},
                   {-90, 0.0, 1.28},       {90, 0.0, 1.28}};
  const Row b[] = {{-16, -0.9, 0.02827}, {0, 0.35, 0.00299},     {5, 0.84, 0.00474},
                   {10, 1.33, 0.016},    {15, 1.57435, 0.04111}, {18, 1.6, 0.06761},
                   {20, 1.5, 0.09137},   {30, 1.28571, 0.26117}, {-90, 0.0, 1.28},
                   {90, 0.0, 1.28}};
  // Looks up the quoted angles and requires the row's own alpha to match, so that a neighbouring
  // row with similar values cannot pass.
  auto check = [](const AirfoilTable& table, const auto& rows, double minimum, double maximum) {
    for (const Row& r : rows) {
      const AirfoilRow& row = FlightModel::AirfoilRowFor(table, r.alpha);
      EXPECT_DOUBLE_EQ(row.alpha, r.alpha);
      EXPECT_DOUBLE_EQ(row.lift, r.lift) << r.alpha;
      EXPECT_DOUBLE_EQ(row.drag, r.drag) << r.alpha;
    }
    // Both start outside the range of the lifts, so the first row replaces them. Matching the
    // quoted extremes shows that no row filled in between overshoots them.
    double low = 10, high = -10;
    for (const AirfoilRow& row : table) {
      low = std::min(low, row.lift);
      high = std::max(high, row.lift);
    }
    EXPECT_DOUBLE_EQ(low, minimum);
    EXPECT_DOUBLE_EQ(high, maximum);
    EXPECT_EQ(table[kAirfoilZeroRow].alpha, 0.0);
  };
  check(kAirfoilTableA, a, -1.1, 1.59862);
  check(kAirfoilTableB, b, -0.9, 1.6);
  // A straight lift slope below the stall, and the stall's fall after the top.
  double slope1 = FlightModel::AirfoilRowFor(kAirfoilTableA, -2.5).lift - -0.26;
  // The quoted rows rise by 0.51 from -5 to 0 degrees and again from 0 to 5. Half of either span
  // should therefore add 0.255.
  double slope2 = FlightModel::AirfoilRowFor(kAirfoilTableA, 2.5).lift - 0.25;
  EXPECT_NEAR(slope1, slope2, 1e-9);
  EXPECT_LT(FlightModel::AirfoilRowFor(kAirfoilTableA, 15.5).lift, 1.59862);
}

TEST_F(FlightModelMotionTest, AirfoilSearchMeetsItsBoundaries) {
  // An angle between two rows takes the one farther from zero: 0.31 gives 0.4 although 0.3 is
  // nearer, and -20.5 gives -21. Beyond 90 degrees either way the end rows answer.
  struct Case {
    double alpha, row;
  } cases[] = {{0.0, 0.0},   {-0.05, -0.1}, {0.3, 0.3}, {0.31, 0.4},
               {-20.5, -21}, {95, 90},      {-95, -90}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(FlightModel::AirfoilRowFor(kAirfoilTableA, c.alpha).alpha, c.row) << c.alpha;
}

TEST_F(FlightModelMotionTest, AirDensityHasAValueAtEveryHeight) {
  // The heights run from below sea level to far above the atmosphere. A density formula can turn
  // negative or stop being a number up there, so finiteness is checked along with the sign, and
  // 200000 feet has to give exactly 0.
  for (double feet : {-2000.0, 0.0, 35000.0, 142247.0, 150000.0, 1e7}) {
    EXPECT_TRUE(std::isfinite(FlightModel::AirDensity(feet))) << feet;
    EXPECT_GE(FlightModel::AirDensity(feet), 0) << feet;
    FlightModel::AirData air = FlightModel::JetAirData(400, feet);
    EXPECT_TRUE(std::isfinite(air.mach) && std::isfinite(air.dynamicPressure)) << feet;
  }
  EXPECT_DOUBLE_EQ(FlightModel::AirDensity(0), 0.002377);
  EXPECT_EQ(FlightModel::AirDensity(200000), 0);
}

TEST_F(FlightModelMotionTest, AeroForcesAtTheEdges) {
  // No airspeed: only the terms that need none.
  Fm().FMPosY = 300 * kMetre;
  Fm().FMWeight = 2000;
  FlightModel::AeroForces();
  EXPECT_EQ(gInducedDrag, 0);
  EXPECT_EQ(gParasiteDrag, 0);
  EXPECT_GT(Fm().FMDrag, 0);  // the low-speed drag
  // Far nose-down and nose-up pitches keep the alpha-drag index inside its table.
  for (int pitch : {20000, -20000, 32767, -32768}) {
    Fm().FMPitch = static_cast<uint16_t>(pitch);
    Fm().FMTAVel = Fm().FMVSquared = 0;
    FlightModel::AeroForces();
    EXPECT_TRUE(std::isfinite(gAlphaDegrees));
  }
  // The lift stops at 3.5 times the weight.
  Fm().FMPitch = static_cast<uint16_t>(-8 * 182);
  Fm().FMTAVel = 200 * kKnot;
  Fm().FMVSquared = 100 * 100;
  Fm().FMWeight = 100;
  FlightModel::AeroForces();
  EXPECT_EQ(Fm().FMLift, 350);
  // On the ground the low-speed drag gives way to the induced drag.
  Fm().FMOTG = 1;
  FlightModel::AeroForces();
  EXPECT_EQ(gSpeedDrag, 0);
  // Thin air at 45000 feet scales the thrust by 41000 / h.
  Fm().FMOTG = 0;
  // Converts feet to metres and then to the 256 position units in a metre.
  Fm().FMPosY = static_cast<int32_t>(45000 / 3.2808 * 256);
  Fm().FMAdjThrust = 1000;
  // The load comes after the height and thrust are set, so the check relies on it leaving both
  // alone. The expected thrust is about 911.
  FlightModel::LoadAircraft(4);
  FlightModel::AeroForces();
  EXPECT_NEAR(Fm().FMAdjThrust, 1000 * 41000 / 45000.0, 1);
}

TEST_F(FlightModelMotionTest, MixtureRatioAtAClosedThrottleHasAValue) {
  // Types 0 and 5 scale the flows by the engine speed, 0 right after a load.
  Fm().FMEngines = 1;
  // A speed of 0 with a closed throttle gives the mixture ratio nothing to divide by, and it still
  // has to come out finite.
  Fm().FME1n1 = 0;
  Fm().FMThrot = 0;
  gEngineAboveBase = 0;
  FlightModel::FuelFlow(0, 1, 0);
  EXPECT_TRUE(std::isfinite(gMixtureRatio));
  FlightModel::Engines();
  EXPECT_TRUE(std::isfinite(gMixtureRatio));
  // A stopped engine without boost flows nothing and drains nothing.
  Fm().FMEngines = 0;
  gFuelTank1 = gFuelTank2 = 100;
  EXPECT_EQ(FlightModel::FuelFlow(20000, 1, 0), 0);
  EXPECT_EQ(gFuelTank1, 100);
}

TEST_F(FlightModelMotionTest, TanksNeverGoBelowEmpty) {
  Fm().FMEngines = 1;
  Fm().FME1n1 = 2500;
  // The tanks hold far less than ten calls at full flow would take, so the drain has to stop at 0
  // in both the tanks and the record's fuel fields.
  gFuelTank1 = gFuelTank2 = 0.01;
  Fm().FMFuel1 = Fm().FMFuel2 = 0;
  for (int i = 0; i < 10; ++i) FlightModel::FuelFlow(32767, 1, 0);
  EXPECT_EQ(gFuelTank1, 0);
  EXPECT_EQ(Fm().FMFuel1, 0);
  EXPECT_EQ(Fm().FMFuel2, 0);
}

// Touchdowns judged with the default limits.
TEST_F(FlightModelMotionTest, TouchdownSettlesBouncesOrCrashes) {
  // The rows sit on both sides of the limits. A sink of 983040, 30 knots, is allowed and one more
  // crashes; the same holds for a bank of 2276. Nose down crashes past 1820, but nose up is
  // allowed twice that, 3640. A surviving contact returns 0.9 of the sink upward, so 90000 gives
  // 81000, with the rebound capped at 400000. Gear up crashes type 1 but not types 0 and 5.
  struct Case {
    int type;
    int32_t sink;
    int16_t pitch, bank;
    int gear;
    int crashed;
    int32_t after;  // FMVVel after the contact
    int otg;
  } cases[] = {
      {5, -90000, 0, 0, 1, 0, 81000, 1},       {5, -300000, 0, 0, 1, 0, 270000, 0},
      {5, -983040, 0, 0, 1, 0, 400000, 0},     {5, -983041, 0, 0, 1, 1, -2000000, 1},
      {5, -90000, 0, 2276, 1, 0, 81000, 1},    {5, -90000, 0, 2277, 1, 1, -2000000, 1},
      {5, -90000, -3640, 0, 1, 0, 81000, 1},   {5, -90000, -3641, 0, 1, 1, -2000000, 1},
      {5, -90000, 1821, 0, 1, 1, -2000000, 1}, {5, -90000, 0, 0, 0, 0, 81000, 1},
      {0, -90000, 0, 0, 0, 0, 81000, 1},       {1, -90000, 0, 0, 0, 1, -2000000, 1},
  };
  for (const Case& c : cases) {
    FlightModel::LoadAircraft(c.type);
    gAircraftCrashed = 0;
    Fm().FMOTG = 1;
    // GroundContact changes this field, leaving 1 or 3 in later tests, so it goes back to 0 for
    // every row.
    Fm().FMOGV = 0;
    Fm().FMVVel = c.sink;
    // Forward speed is needed because a drop without it is not judged.
    Fm().FMHVel = Fm().FMTAVel = 50 * kKnot;
    Fm().FMPitch = static_cast<uint16_t>(c.pitch);
    Fm().FMBank = static_cast<uint16_t>(c.bank);
    Fm().FMInvert = 0;
    Fm().FMGear = static_cast<int8_t>(c.gear);
    FlightModel::GroundContact();
    EXPECT_EQ(gAircraftCrashed, c.crashed) << "type " << c.type << " sink " << c.sink;
    EXPECT_EQ(Fm().FMVVel, c.after) << "sink " << c.sink;
    EXPECT_EQ(Fm().FMOTG, c.otg) << "sink " << c.sink;
  }
}

TEST_F(FlightModelMotionTest, WithoutCrashDetectionAnySinkBouncesWithinTheLimit) {
  gWorld.SetCrashDetection(0);
  Fm().FMOTG = 1;
  // At 90 percent the product is 2700000000, above the signed 32-bit maximum of 2147483647.
  Fm().FMVVel = -30000000;  // its product with the bounce share passes 32 bits
  Fm().FMHVel = 50 * kKnot;
  FlightModel::GroundContact();
  EXPECT_EQ(gAircraftCrashed, 0);
  EXPECT_EQ(Fm().FMVVel, kMaxBounceSpeed);
  // An inverted hard contact is righted in the air.
  Fm().FMOTG = 1;
  Fm().FMOGV = 0;
  Fm().FMVVel = -500000;
  Fm().FMInvert = 1;
  Fm().FMBank = 30000;
  FlightModel::GroundContact();
  EXPECT_EQ(Fm().FMVVel, 0);
  EXPECT_EQ(Fm().FMBank, 0);
  EXPECT_EQ(Fm().FMInvert, 0);
}

// Takes the place of the message box, so the test can read the text without anyone having to
// answer it.
int RecordCrashMessage(const svc::MessageBoxRequest& request) {
  gCrashMessage = request.text;
  return 1;
}

// The reason shown before a crash gives the pitch as a magnitude.
TEST_F(FlightModelMotionTest, ShowWhyCrashNamesTheValuesAndLimits) {
  svc::SetMessageBoxHandler(RecordCrashMessage);
  gCrashLimits.showWhyCrash = 1;
  Fm().FMOTG = 1;
  Fm().FMVVel = -1000000;
  Fm().FMHVel = Fm().FMTAVel = 50 * kKnot;
  // 2000 nose up is within the nose-up allowance of 3640, so the sink alone causes this crash, yet
  // the message lists all three values.
  Fm().FMPitch = static_cast<uint16_t>(-2000);
  Fm().FMBank = static_cast<uint16_t>(-100);
  FlightModel::GroundContact();
  // The handler is shared by the whole program, so it is removed before the checks.
  svc::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(gCrashMessage, "vS: -1000000 [-983040], pi: 2000 [1820], ba: -100 [2276]");
  EXPECT_EQ(gAircraftCrashed, 1);
  EXPECT_EQ(Fm().FMOGV, 3);
}

TEST_F(FlightModelMotionTest, AVerticalDropIsNeverJudged) {
  Fm().FMOTG = 1;
  // Twice the crashing sink rate, but with no forward speed the contact is marked and nothing
  // more.
  Fm().FMVVel = -983041 * 2;
  Fm().FMHVel = 0;
  FlightModel::GroundContact();
  EXPECT_EQ(Fm().FMOGV, 1);
  EXPECT_EQ(gAircraftCrashed, 0);
}

// At the rate shift n the position still moves by the unshifted time base each step, so a
// tick of 2^n steps goes 2^n times as far, while each step integrates the speeds with a
// 2^n-th of the time: accelerations keep real time. Kept as it stands.
TEST_F(FlightModelMotionTest, SimulationRateShiftsTheIntegrationButNotThePositionStep) {
  // Reloads the aircraft and sets the same flight state for each shift, so the shift is the one
  // thing that differs. It returns how far FMPosZ moved and how much the vertical speed changed in
  // one step.
  auto oneStep = [](int shift) {
    FlightModel::LoadAircraft(5);
    Fm().FMPosY = 300 * kMetre;
    Fm().FMHVel = Fm().FMTAVel = 80 * kKnot;
    Fm().FMVSquared = 1600;
    Fm().FMVVel = 0;
    Fm().FMWeight = 2400;
    Fm().FMMass = 245;
    Fm().FMDoCtrlCnt = 100;  // no force update resets the shift
    gSimRateShift = static_cast<uint8_t>(shift);
    int32_t z = Fm().FMPosZ, v = Fm().FMVVel;
    FlightModel::Step();
    return std::pair{Fm().FMPosZ - z, Fm().FMVVel - v};
  };
  auto [move0, sink0] = oneStep(0);
  auto [move2, sink2] = oneStep(2);
  EXPECT_GT(move0, 0);
  EXPECT_NEAR(move2, move0, 2);
  EXPECT_NE(sink0, 0);
  // Shift 2 divides the time by 4, so about a quarter of the speed change is expected. The margin
  // covers truncation to whole units.
  EXPECT_NEAR(sink2, sink0 / 4.0, std::abs(sink0) * 0.05 + 2);
  // The shift is global, so it goes back to 0 for whatever runs next.
  gSimRateShift = 0;
}

TEST_F(FlightModelMotionTest, OnTheGroundTurbulenceDoesNothing) {
  gTurbulenceDuration = 3;
  gTurbulenceLevel = 4;
  gGusts[0].state = 1;
  // An active gust is planted halfway, so a call that did any work would count it down or replace
  // the 7. The same state in the air then has to change the shake, which shows the ground flag
  // made the difference.
  gGusts[0].countdown = 5;
  gGusts[0].strength = 10;
  gGustShakeVertical = 7;
  Fm().FMOTG = 1;
  FlightModel::Turbulence();
  EXPECT_EQ(gGusts[0].countdown, 5);
  EXPECT_EQ(gGustShakeVertical, 7);
  Fm().FMOTG = 0;
  FlightModel::Turbulence();
  EXPECT_NE(gGustShakeVertical, 7);
}

// A panel whose engine levers and switches the test sets.
struct PanelWithInputs : svc::CockpitService {
  svc::EngineInputs GetEngineInputs() override { return inputs; }
  svc::EngineInputs inputs;
};

// The single's tanks by the selection, and no drain while slewing.
TEST_F(FlightModelMotionTest, FuelDrainsByTheSelection) {
  // Declared before the guard that installs it, the panel is destroyed after it and so outlives
  // its use as the service.
  PanelWithInputs panel;
  testsupport::ScopedService<svc::CockpitService> installed(&panel);
  Fm().FMEngines = 1;
  Fm().FME1n1 = 2500;
  // The single burns two shares a call: selection 1 takes both from the left tank, 2 takes one
  // from each, and 3 takes both from the right.
  for (auto [selection, left, right] : {std::tuple{1, 2.0, 0.0}, {2, 1.0, 1.0}, {3, 0.0, 2.0}}) {
    panel.inputs.fuelSelection = selection;
    gFuelTank1 = gFuelTank2 = 1000;
    FlightModel::FuelFlow(20000, 1, 0);
    EXPECT_NEAR(1000 - gFuelTank1, left * gFuelBurn, 1e-9) << selection;
    EXPECT_NEAR(1000 - gFuelTank2, right * gFuelBurn, 1e-9) << selection;
  }
  SlewControl::SetActive(1);
  gFuelTank1 = 1000;
  FlightModel::FuelFlow(20000, 1, 0);
  EXPECT_EQ(gFuelTank1, 1000);
  SlewControl::SetActive(0);
}

TEST_F(FlightModelMotionTest, MixtureAtTheBestPositionLeavesThrustAndTachometer) {
  PanelWithInputs panel;
  testsupport::ScopedService<svc::CockpitService> installed(&panel);
  Fm().FMEngines = 1;
  Fm().FMThrot = 32767;
  Fm().FMPosY = 2000 * kMetre;  // above the base: the lean flow falls below the full
  FlightModel::Engines();
  FlightModel::Engines();
  Fm().FMThrust = 300;
  // The best lever position is the mixture ratio scaled to the lever's full setting of 31 and cut
  // to a whole number.
  int best = static_cast<int>(31 * gMixtureRatio);
  // The test stops if the best position is already 31, because the full lever could then cost no
  // thrust and the comparison below would mean nothing.
  ASSERT_LT(best, 31);
  panel.inputs.mixture1 = static_cast<int16_t>(best);
  FlightModel::Engines();
  EXPECT_EQ(Fm().FMAdjThrust, 300);
  EXPECT_EQ(Fm().FMAdjTach, Fm().FME1n1);
  // Full mixture is richer than the best position at this height, so the adjusted thrust has to
  // fall below the 300 set above.
  panel.inputs.mixture1 = 31;
  FlightModel::Engines();
  EXPECT_LT(Fm().FMAdjThrust, 300);
  // The Bonanza's speed is 1.6 times its manifold pressure, at most 2700.
  FlightModel::LoadAircraft(1);
  Fm().FMEngines = 1;
  Fm().FMThrot = 32767;
  Fm().FMPosY = 0;
  FlightModel::Engines();
  EXPECT_LE(Fm().FME1n1, 2700);
  // The product is cut to a whole number before the cap. A pressure of 1687 gives 2699, and from
  // 1688 on the speed stays at 2700.
  EXPECT_EQ(Fm().FME1n1, std::min(static_cast<int>(Fm().FME1epr * 1.6), 2700));
}

class CrashLimitsTest : public testsupport::ScratchTest {};

TEST_F(CrashLimitsTest, ANonNumericKeyKeepsTheDefault) {
  // The file mixes good and bad values: one key holds a word and one holds nothing. Both keep
  // their defaults, and the good keys around them are still read.
  WriteHost(root_ + "/program/limits.ini",
            "[Feq]\r\nbouncePct=50\r\nmaxCrashBank=wide\r\nmaxCrashPitch=\r\nshowWhyCrash=1\r\n");
  gCrashLimits = CrashLimits{};
  FlightModel::LoadCrashLimits(SettingsFile((program_ + "/limits.ini").c_str()));
  EXPECT_EQ(gCrashLimits.bouncePct, 50);
  EXPECT_EQ(gCrashLimits.maxCrashBank, 2276);
  EXPECT_EQ(gCrashLimits.maxCrashPitch, 1820);
  EXPECT_EQ(gCrashLimits.showWhyCrash, 1);
  // This fixture does not reset the limits itself, so the changed values would otherwise stay in
  // the global for later tests.
  gCrashLimits = CrashLimits{};
}

}  // namespace
