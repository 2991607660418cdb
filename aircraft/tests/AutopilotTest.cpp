/*
 * Tests the autopilot's control laws by setting the flight model and navigation outputs, running
 * single steps and reading the goals, modes and control surfaces that result. Lateral modes turn a
 * heading bug or needle deviation into a heading goal and then into aileron and rudder; vertical
 * modes turn altitude or glideslope error into a pitch goal and elevator trim. Headings use 65536
 * units to the turn and wrap at 16 bits. Modes and goals persist between steps, so within a test
 * the order of the cases can matter.
 */
#include "aircraft/Autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/tests/AircraftFixture.h"
#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "testsupport/ScopedService.h"

namespace {

class FakeNavigation : public svc::NavigationService {
 public:
  const NavOutputs& GetNavOutputs() override { return outputs; }
  NavOutputs outputs;
};

// Counts calls of the glideslope hook. It sits at namespace scope because the hook's lambda
// captures nothing.
int gArmedLamps = 0;

class AutopilotTest : public aircrafttest::AircraftTestBase {
 protected:
  // The base set-up runs first, then the whole flight state is zeroed, so heading, pitch and
  // altitude start at 0 and the expected numbers depend only on what a test sets. The pitch
  // channel must be enabled here, because the trim stays still without it.
  void SetUp() override {
    AircraftTestBase::SetUp();
    gFlightModelState = FlightModelState{};
    gFlightModelState.FMElvTrimFac = 1;
    gBankGoal = gPitchGoal = 0;
    gWindDriftX = gWindDriftZ = 0;
    gElevatorTrim = 0;
    gAutopilotPitchEnabled = 1;
    gArmedLamps = 0;
    AutopilotControl::SetGlideslopeArmedHook([] { ++gArmedLamps; });
  }
  // The hook, like the wind drift, is shared state: it is set through the static holder yet is
  // also called for the standalone autopilot tested here, so it has to be cleared.
  void TearDown() override {
    AutopilotControl::SetGlideslopeArmedHook(nullptr);
    gWindDriftX = gWindDriftZ = 0;
    AircraftTestBase::TearDown();
  }
  // A VOR on the NAV1 needle: TO, the deviation, the selected course.
  void TuneVor(int8_t deviation, uint16_t course) {
    nav.outputs = NavOutputs{};
    nav.outputs.nav1ToFrom = 1;
    nav.outputs.nav1Bits = 0x02;
    nav.outputs.nav1Deviation = deviation;
    nav.outputs.obs1Angle = course;
    nav.outputs.nav1Distance = 40 << 16;
  }
  // Sets a localizer on the same needle. The distance is in whole units, moved to the upper 16
  // bits. Most tests pass 40 to stay clear of the halving that starts below 16.
  void TuneLocalizer(int8_t deviation, int16_t course, int distance) {
    nav.outputs = NavOutputs{};
    nav.outputs.nav1ToFrom = 3;
    nav.outputs.nav1Bits = 0x08;
    nav.outputs.nav1Deviation = deviation;
    nav.outputs.localizerCourse = course;
    nav.outputs.nav1Distance = distance << 16;
  }

  FakeNavigation nav;
  testsupport::ScopedService<svc::NavigationService> navSlot{&nav};
  Autopilot ap;
};

TEST_F(AutopilotTest, OnTheGroundNothingIsFlown) {
  gFlightModelState.FMOTG = 1;
  gFlightModelState.FMAil = 77;
  gBankGoal = 3000;
  ap.SetHeadingBug(16384);
  ap.SelectHeading();
  // The hold is engaged at altitude 0 and the aircraft is then raised to 100, so there are
  // heading, bank and altitude errors to act on. Only the ground flag keeps the surfaces still.
  ap.EngageAltitudeHold();
  gFlightModelState.FMPosY = 100 << 8;
  for (int i = 0; i < 20; ++i) ap.Step();
  EXPECT_EQ(gFlightModelState.FMAil, 77);
  EXPECT_EQ(gElevatorTrim, 0);
}

TEST_F(AutopilotTest, WithoutAPitchChannelOnlyTheLateralModesFly) {
  gAutopilotPitchEnabled = 0;
  ap.EngagePitchHold();
  gPitchGoal = 300;  // far from the held pitch: the trim would move at once
  gBankGoal = 1000;
  ap.Step();
  EXPECT_EQ(gElevatorTrim, 0);
  EXPECT_EQ(gFlightModelState.FMAil, 64);  // the wing leveller: 1000 x 1.125 clamped to 64
  EXPECT_EQ(gFlightModelState.FMRud, 64);
  // Nothing but the flag changes here, which shows that the flag alone had held the trim at 0.
  gAutopilotPitchEnabled = 1;
  ap.Step();
  EXPECT_NE(gElevatorTrim, 0);
}

TEST_F(AutopilotTest, TheHeadingLoopBanksTowardTheBug) {
  // The current heading is 0. A bug at 1820, about 10 degrees, gives aileron 1020, and its mirror
  // image below 65536 gives -1020, so the error takes the short way round. At a quarter turn the
  // command is limited to 1023. The bug is unsigned and the goal signed, hence the cast when they
  // are compared.
  struct Case {
    uint16_t bug;
    int16_t bankGoal;
    int16_t aileron;
  } cases[] = {{0, 0, 0},        {0, 500, 574},    {1820, 0, 1020}, {65536 - 1820, 0, -1020},
               {16384, 0, 1023}, {49152, 0, -1023}};
  for (const Case& c : cases) {
    ap.SetHeadingBug(c.bug);
    ap.SelectHeading();
    gBankGoal = c.bankGoal;
    ap.Step();
    EXPECT_EQ(gFlightModelState.FMAil, c.aileron) << c.bug << " " << c.bankGoal;
    EXPECT_EQ(gFlightModelState.FMRud, c.aileron);
    EXPECT_EQ(static_cast<uint16_t>(ap.GetHeadingGoal()), c.bug);
  }
}

TEST_F(AutopilotTest, NavTrackingInterceptsTheRadial) {
  ap.SelectNav();
  // The goal is the course plus 42 per unit of deviation: 10 adds 420. A deviation of 30 is
  // already treated as full scale, 127, and adds 42 x 127 = 5334, an intercept of about 29
  // degrees.
  struct Case {
    int8_t deviation;
    int16_t goal;
  } cases[] = {{10, 8192 + 420}, {-10, 8192 - 420}, {30, 8192 + 42 * 127}, {-30, 8192 - 42 * 127}};
  for (const Case& c : cases) {
    TuneVor(c.deviation, 8192);
    ap.Step();
    EXPECT_EQ(ap.GetHeadingGoal(), c.goal) << int{c.deviation};
  }
  // A centred needle leaves the goal and the surfaces where they are.
  gFlightModelState.FMAil = 99;
  // The course changes to 0 as well, so the goal would visibly move if this step steered at all.
  TuneVor(1, 0);
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), 8192 - 42 * 127);
  EXPECT_EQ(gFlightModelState.FMAil, 99);
  // The magnetic correction turns a VOR course into the flight model's heading.
  TuneVor(10, 8192);
  nav.outputs.magneticCorrection = -2000;
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), 8192 + 420 - 2000);
}

TEST_F(AutopilotTest, TheBackCourseFliesTheReciprocalWithTheNeedleReversed) {
  ap.SelectBackCourse();
  EXPECT_TRUE(ap.IsBackCourse());
  TuneLocalizer(5, 1000, 40);
  ap.Step();  // d = -6 on the course plus 32768
  // Reversing the needle turns 5 into -6, not -5, so the correction is 42 x -6 = -252. The sum,
  // 33516, does not fit a signed 16-bit goal, so both sides are compared as unsigned.
  EXPECT_EQ(static_cast<uint16_t>(ap.GetHeadingGoal()), static_cast<uint16_t>(1000 + 32768 - 252));
  // A centred needle reads -1 on the back course: nothing is steered.
  const int16_t before = ap.GetHeadingGoal();
  TuneLocalizer(0, 2000, 40);
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), before);
}

TEST_F(AutopilotTest, NearTheLocalizerTheDeviationIsHalvedAndHeld) {
  ap.SelectNav();
  TuneLocalizer(20, 1000, 12);  // below 16: halved
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), 1000 + 42 * 10);
  TuneLocalizer(20, 1000, 5);
  nav.outputs.nav1Bits |= 0x02;  // the station may be held: the first deviation is frozen
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), 1000 + 42 * 10);
  nav.outputs.nav1Deviation = 40;
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), 1000 + 42 * 10);
  nav.outputs.nav1Bits = 0x08;  // without the hold the frozen value goes
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), 1000 + 42 * 20);
  // Dropping the hold also discarded the old frozen value. Holding again freezes the deviation now
  // present, 40 halved to 20, and not the earlier 10.
  TuneLocalizer(40, 1000, 5);
  nav.outputs.nav1Bits |= 0x02;
  ap.Step();
  EXPECT_EQ(ap.GetHeadingGoal(), 1000 + 42 * 20);
}

TEST_F(AutopilotTest, TheWindCorrectionCrabsIntoTheWind) {
  // Without wind there is nothing to correct, whatever the course.
  EXPECT_EQ(Autopilot::WindCorrection(1.0), 0.0);
  gFlightModelState.FMTAVel = 50 * 32768;
  gWindDriftX = 2000;  // wind toward +x: fly a course left of the track
  const double correction = Autopilot::WindCorrection(0.0);
  EXPECT_LT(correction, -0.01);
  EXPECT_GT(correction, -0.5);
  ap.SelectNav();
  TuneVor(10, 0);
  ap.Step();
  // In still air this deviation would give 42 x 10 = 420; the negative wind correction brings the
  // goal below that.
  EXPECT_LT(ap.GetHeadingGoal(), 420);
}

TEST_F(AutopilotTest, ApproachArmsTheGlideslopeCloseToTheLocalizer) {
  ap.SelectApproach();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kPitchHold);
  // A deviation of 12 is still too wide to arm, while 9 arms at once and calls the hook a single
  // time. Until then approach mode flies pitch hold.
  TuneLocalizer(12, 0, 40);
  ap.Step();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kPitchHold);
  EXPECT_EQ(gArmedLamps, 0);
  TuneLocalizer(9, 0, 40);
  ap.Step();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kGlideslopeArmed);
  EXPECT_TRUE(ap.IsGlideslopeMode());
  EXPECT_EQ(gArmedLamps, 1);
}

TEST_F(AutopilotTest, TheGlideslopeSetsThePitchGoal) {
  ap.SelectApproach();
  TuneLocalizer(0, 0, 40);
  // In the arming test this bit is clear and the mode stops at armed. With it set, the first step
  // below goes from pitch hold through to captured.
  nav.outputs.nav1Bits |= 0x10;
  struct Case {
    int8_t glideslope;
    int16_t goal;
    int32_t mode;
  } cases[] = {{0, 455, Autopilot::kGlideslopeCaptured},
               {-1, 629, Autopilot::kGlideslopeCaptured},
               {10, 615, Autopilot::kGlideslopeCaptured}};
  for (const Case& c : cases) {
    nav.outputs.glideslopeDeviation = c.glideslope;
    ap.Step();
    EXPECT_EQ(ap.GetPitchGoal(), c.goal) << int{c.glideslope};
    EXPECT_EQ(ap.GetAltitudeMode(), c.mode);
  }
  // -128 counts as no usable glideslope, so the captured mode falls back to armed instead of
  // flying a full-scale correction.
  nav.outputs.glideslopeDeviation = -128;
  ap.Step();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kGlideslopeArmed);
  // A needle at full scale does not capture.
  nav.outputs.glideslopeDeviation = 0;
  nav.outputs.nav1Deviation = 127;
  ap.Step();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kGlideslopeArmed);
  // While captured, altitude hold does not engage.
  nav.outputs.nav1Deviation = 0;
  // The glideslope has to be captured again first, or the refusal of altitude hold would not be
  // tested.
  ap.Step();
  ap.EngageAltitudeHold();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kGlideslopeCaptured);
}

TEST_F(AutopilotTest, AltitudeHoldLeadsADescentAndFliesBackToTheGoal) {
  scenery.terrainOffset = 0;
  gFlightModelState.FMPosY = 1000 << 8;
  // The altitude goal is set ahead of the aircraft in the direction it is moving, so a descent is
  // not reversed abruptly: 1000 - 10 = 990. The heading mode chosen before is kept.
  gFlightModelState.FMVVel = -96000;  // >> 4 is -6000: ten units of lead
  ap.SetHeadingBug(0);
  ap.SelectHeading();
  ap.EngageAltitudeHold();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kAltitudeHold);
  EXPECT_EQ(ap.GetHeadingMode(), Autopilot::kHeadingBug);
  EXPECT_EQ(ap.GetAltitudeGoal(), 990u);
  ap.Step();                          // 10 above: pitch goal 10 x 10 + the bias
  EXPECT_EQ(ap.GetPitchGoal(), 100);  // the bias is the aircraft's, handed over at load
  ap.SetAltitudeBias(120.0);
  ap.Step();
  EXPECT_EQ(ap.GetPitchGoal(), 220);
  gFlightModelState.FMPosY = 890 << 8;  // 100 below: clamped
  ap.Step();
  EXPECT_EQ(ap.GetPitchGoal(), -900);
  // Close to the goal the goal creeps toward the ring's mean.
  gFlightModelState.FMPosY = 992 << 8;
  // At 992 the aircraft is 2 above the goal, where the direct rule would give 2 x 10 + 120 = 140.
  // Instead the pitch goal moves by just 1 from -900, which avoids a jump near the target
  // altitude.
  const int16_t before = ap.GetPitchGoal();
  ap.Step();
  EXPECT_EQ(ap.GetPitchGoal(), before + 1);
}

TEST_F(AutopilotTest, CommandsEngageFirstAndReleaseByLateralMode) {
  gFlightModelState.FMPitch = 123;
  EXPECT_FALSE(ap.IsEngaged());
  ap.IncreasePitchGoal();  // not engaged: nothing
  EXPECT_EQ(ap.GetPitchGoal(), 0);
  // Engaging takes the current pitch, 123, as the goal, so the aircraft does not pitch suddenly.
  // The commands then move it by 18: up once to 141, down twice to 105.
  ap.Engage();
  EXPECT_EQ(ap.GetHeadingMode(), Autopilot::kWingLeveller);
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kPitchHold);
  EXPECT_EQ(ap.GetPitchGoal(), 123);
  ap.IncreasePitchGoal();
  EXPECT_EQ(ap.GetPitchGoal(), 141);
  ap.DecreasePitchGoal();
  ap.DecreasePitchGoal();
  EXPECT_EQ(ap.GetPitchGoal(), 105);
  // Altitude hold switches the wing leveller off, whereas a selected heading mode stays on. What a
  // release does then depends on the lateral mode: with heading off or approach it returns to
  // pitch hold, with NAV it leaves the vertical mode off.
  ap.EngageAltitudeHold();
  EXPECT_EQ(ap.GetHeadingMode(), Autopilot::kHeadingOff);
  ap.ReleaseAltitude();  // heading off: back to pitch hold and the wing leveller
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kPitchHold);
  EXPECT_EQ(ap.GetHeadingMode(), Autopilot::kWingLeveller);
  ap.SelectNav();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kAltitudeOff);
  ap.EngageAltitudeHold();
  ap.ReleaseAltitude();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kAltitudeOff);
  ap.SelectApproach();
  ap.ReleaseAltitude();
  EXPECT_EQ(ap.GetAltitudeMode(), Autopilot::kPitchHold);
  ap.Disengage();
  EXPECT_FALSE(ap.IsEngaged());
}

TEST_F(AutopilotTest, TheApKeysRoundTrip) {
  gFlightModelState.FMPosY = 500 << 8;
  ap.SetHeadingBug(40000);
  ap.SelectBackCourse();
  ap.EngageAltitudeHold();
  TuneLocalizer(30, 1234, 40);
  // One step with an offset needle gives the pitch and heading goals values of their own before
  // the save. The bug of 40000 exceeds the signed 16-bit range and must survive as unsigned.
  ap.Step();
  WriteHost(WorkFile("ap.flt"), "");
  const SettingsFile file(WorkFile("ap.flt").c_str());
  ASSERT_TRUE(ap.Save(file));
  Autopilot loaded;
  ASSERT_TRUE(loaded.Load(file));
  EXPECT_EQ(loaded.GetHeadingMode(), ap.GetHeadingMode());
  EXPECT_EQ(loaded.GetAltitudeMode(), ap.GetAltitudeMode());
  EXPECT_TRUE(loaded.IsBackCourse());
  EXPECT_EQ(loaded.GetPitchGoal(), ap.GetPitchGoal());
  EXPECT_EQ(loaded.GetAltitudeGoal(), ap.GetAltitudeGoal());
  EXPECT_EQ(loaded.GetHeadingGoal(), ap.GetHeadingGoal());
  EXPECT_EQ(loaded.GetHeadingBug(), 40000);
  // A missing key is 0, and any back-course value but 0 means 1.
  WriteHost(WorkFile("other.flt"), "");
  const SettingsFile other(WorkFile("other.flt").c_str());
  other.PutInt("Aircraft", "apBackCourse", 7);
  // Loading into the same object shows that missing keys overwrite its earlier modes with 0
  // instead of leaving them engaged.
  ASSERT_TRUE(loaded.Load(other));
  EXPECT_FALSE(loaded.IsEngaged());
  EXPECT_TRUE(loaded.IsBackCourse());
}

TEST_F(AutopilotTest, TheHolderForwardsOnlyWhileBuilt) {
  // Destroying first guarantees an empty holder, where a command does nothing and a query answers
  // false.
  AutopilotControl::Destroy();
  AutopilotControl::SelectHeading();
  EXPECT_FALSE(AutopilotControl::IsEngaged());
  AutopilotControl::Create();
  AutopilotControl::SelectHeading();
  EXPECT_TRUE(AutopilotControl::IsEngaged());
  // Selecting a heading engages only the lateral side.
  EXPECT_FALSE(AutopilotControl::IsAltitudeModeOn());
  // The holder is static, so its autopilot would otherwise stay alive for later tests.
  AutopilotControl::Destroy();
}

}  // namespace
