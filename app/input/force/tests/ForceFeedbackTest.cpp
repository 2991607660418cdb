// The force-feedback manager over both kinds of device, and the joystick's forces of a poll.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/input/JoystickInput.h"
#include "app/input/force/FFEffect.h"
#include "app/input/force/ForceFeedback.h"
#include "app/input/force/tests/ForceTestSupport.h"
#include "app/services/FlightInputServices.h"

namespace {

using namespace plat;
using forcetest::Driver;
using forcetest::ForceTest;
using Op = headless::ForceRecordEntry::Op;
using Kind = HostForceEffect::Kind;

// Drives the static ForceFeedback calls against the device Init picked. DirectInput leaves its
// trace in the host's record, the stick driver in its list of call strings.
class ManagerTest : public ForceTest {
 protected:
  // Stick and window must both be there before Init: TheStickDriverIsTheFallback plugs the same
  // stick without a window, and Init takes the stick driver.
  void StartDirectInput() {
    ASSERT_GE(PlugForceStick(), 0);
    ForceFeedback::SetWindow(window_);
    ASSERT_TRUE(ForceFeedback::Init());
    ASSERT_EQ(ForceFeedback::GetDeviceKind(), ForceFeedback::kDirectInputDevice);
  }
  void StartStickDriver() {
    forcetest::InstallDriver();
    ASSERT_TRUE(ForceFeedback::Init());
    ASSERT_EQ(ForceFeedback::GetDeviceKind(), ForceFeedback::kStickDriverDevice);
    Driver().calls.clear();
  }
  // Needs at least one Update in the record, since back() on an empty list is undefined.
  HostForceEffect LastUpdate() { return Entries(Op::Update).back().effect; }
};

TEST_F(ManagerTest, TheSevenStandardEffectsInTheirOrder) {
  StartDirectInput();
  const auto made = Entries(Op::Create);
  ASSERT_EQ(made.size(), 8u);  // the device's spring first
  struct Expected {
    Kind kind;
    int32_t direction;
    uint16_t period;
  };
  // Directions are hundredths of a degree, so 27000 is 270 degrees. Periods are milliseconds: 100
  // is 10 Hz, 83 about 12 Hz.
  const Expected expected[7] = {{Kind::Constant, 0, 0},     {Kind::Constant, 0, 0},
                                {Kind::Constant, 27000, 0}, {Kind::Constant, 18000, 0},
                                {Kind::Sine, 27000, 100},   {Kind::Sine, 18000, 100},
                                {Kind::Sine, 18000, 83}};
  for (int i = 0; i < 7; ++i) {
    const HostForceEffect& e = made[static_cast<size_t>(i) + 1].effect;
    EXPECT_EQ(e.kind, expected[i].kind) << i;
    EXPECT_EQ(e.direction[0], expected[i].direction) << i;
    EXPECT_EQ(e.lengthMs, HostForceEffect::kInfinite) << i;
    EXPECT_EQ(e.button, 0) << i;
    // A constant force keeps its strength in level, a wave in magnitude; both start at the largest
    // signed 16-bit value.
    EXPECT_EQ(e.kind == Kind::Constant ? e.level : e.magnitude, 32767) << i;
    if (e.kind == Kind::Sine) {
      EXPECT_EQ(e.periodMs, expected[i].period) << i;
    }
  }
  EXPECT_TRUE(ForceFeedback::IsEnabled());
  EXPECT_EQ(headless::ForceRecord().back().op, Op::Unpause);
  // A second start opens nothing more.
  EXPECT_TRUE(ForceFeedback::Init());
  EXPECT_EQ(Entries(Op::Open).size(), 1u);
  EXPECT_EQ(Entries(Op::Create).size(), 8u);
}

TEST_F(ManagerTest, TriggersClampTheirValues) {
  StartDirectInput();
  // Strength 2.0 is held to 1.0, giving level 32767; 400 degrees wraps to 40, giving 4000; a
  // length of 0 becomes 2500 ms.
  ForceFeedback::Jolt(2.0, 400, 0);
  const HostForceEffect jolt = LastUpdate();
  EXPECT_EQ(jolt.lengthMs, 2500u);
  EXPECT_EQ(jolt.direction[0], 4000);
  EXPECT_EQ(jolt.level, 32767);
  EXPECT_EQ(Entries(Op::Run).back().id, 1);
  ForceFeedback::Jolt(0.5, 90, 9000);
  EXPECT_EQ(LastUpdate().lengthMs, 2500u);
  // Strengths are kept in ten-thousandths: 1.7 is held to 1.0 and reads back as 10000. Negative
  // ones pass, so -0.5 becomes -5000 and the coefficient -5000 x 32767 / 10000 = -16383.5, cut to
  // -16383.
  ForceFeedback::SetAxisSpringStrength(0, 1.7);
  EXPECT_EQ(ForceFeedback::GetAxisSpringStrength(0), 10000.0);
  ForceFeedback::SetAxisSpringStrength(1, -0.5);
  EXPECT_EQ(ForceFeedback::GetDevice()->GetAxisSpringStrength(1), -5000);
  EXPECT_EQ(LastUpdate().rightCoefficient[1], -16383);
  ForceFeedback::SetAxisSpringOffset(0, -0.2102);
  EXPECT_FLOAT_EQ(ForceFeedback::GetAxisSpringOffset(0), -21.0f);
  // The buffet from the vibration trigger: a 50 percent wave pulled back by its offset.
  ForceFeedback::StartYVibration(0.0, 1.0, 60);
  const HostForceEffect buffet = LastUpdate();
  EXPECT_EQ(buffet.magnitude, 16383);
  EXPECT_EQ(buffet.offset, -16383);
  EXPECT_EQ(buffet.periodMs, 20);  // 50 Hz at most
  // -3 is held to -1, a level of -32767. The y part is updated after the x part, so LastUpdate
  // sees y.
  ForceFeedback::SetXYForce(0.25, -3);
  EXPECT_EQ(LastUpdate().level, -32767);
}

TEST_F(ManagerTest, DisabledTriggersDoNothingAndTheDefaultSpringStays) {
  StartDirectInput();
  ForceFeedback::SetAxisSpringStrength(2, 0.9);
  ForceFeedback::Disable();
  EXPECT_FALSE(ForceFeedback::IsEnabled());
  const auto tail = RecordText();
  // Motors off, on again, and the spring back to its default on both axes.
  auto at = std::find(tail.rbegin(), tail.rend(), "pause 0");
  ASSERT_NE(at, tail.rend());
  // Stepping a reverse iterator back by one gives the entry recorded right after the last pause.
  EXPECT_EQ(*(at - 1), "unpause 0");
  EXPECT_EQ(ForceFeedback::GetAxisSpringStrength(0), 5000.0);
  EXPECT_EQ(ForceFeedback::GetAxisSpringStrength(1), 5000.0);
  const size_t records = headless::ForceRecord().size();
  ForceFeedback::Jolt(1, 0, 100);
  ForceFeedback::SetAxisSpringOffset(0, 0.5);
  ForceFeedback::StartBuffeting(1);
  ForceFeedback::SetXYForce(1, 1);
  EXPECT_EQ(headless::ForceRecord().size(), records);
  // Stopping still works.
  ForceFeedback::StopYVibration();
  ForceFeedback::ClearVectorForce();
  EXPECT_EQ(headless::ForceRecord().size(), records);
}

TEST_F(ManagerTest, StopAllAndShutdownInTheirOrders) {
  StartDirectInput();
  ForceFeedback::SetVectorForce(0.5, 10);
  ForceFeedback::StartXVibration(0.2, 0.4, 5);
  ForceFeedback::StartYVibration(0.2, 0.4, 5);
  headless::ClearForceRecord();
  ForceFeedback::StopAll();
  std::vector<std::string> text = RecordText();
  ASSERT_GE(text.size(), 4u);
  // The last number of a stop is the effect's id in order of creation: 2 the vector force, 5 the x
  // and 6 the y vibration. These stops come before that of the whole device.
  EXPECT_EQ(std::vector<std::string>(text.begin(), text.begin() + 4),
            (std::vector<std::string>{"stop 0 2", "stop 0 5", "stop 0 6", "stopall 0"}));
  headless::ClearForceRecord();
  ForceFeedback::Shutdown(true);
  std::vector<int> destroyed;
  for (const auto& e : Entries(Op::Destroy)) destroyed.push_back(e.id);
  // The seven effects go in the order they were made, the device's spring 0 after them, and the
  // device closes last.
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(headless::ForceRecord().back().op, Op::Close);
  EXPECT_EQ(ForceFeedback::GetDeviceKind(), ForceFeedback::kNoDevice);
  EXPECT_EQ(ForceFeedback::GetAxisSpringStrength(0), 0.0);
}

TEST_F(ManagerTest, TheStickDriverIsTheFallback) {
  PlugForceStick();  // no window: DirectInput is not tried
  StartStickDriver();
  ForceFeedback::SetAxisSpringStrength(0, 1.7);
  ForceFeedback::SetAxisSpringStrength(1, -0.5);
  ForceFeedback::Jolt(0.5, 400, 0);
  ForceFeedback::StartYVibration(0.4993, 0.5007, 3.0069);
  ForceFeedback::SetXYForce(-0.25, 0.5);
  // The driver takes whole numbers, and fractions are dropped: 0.4993 becomes 49 percent, 0.5007
  // becomes 50, 3.0069 Hz becomes 3. Spring strengths are also halved: 1.7 is held to 100 percent
  // and sent as 50, -0.5 as -25.
  EXPECT_EQ(Driver().calls,
            (std::vector<std::string>{"XSpring 0 50 50", "YSpring 0 -25 -25", "Jolt 50 40 2500",
                                      "YVibration 49 50 3", "XYVectorForce -25 50"}));
  Driver().calls.clear();
  ForceFeedback::Shutdown(true);
  EXPECT_EQ(Driver().calls, (std::vector<std::string>{"ClearForces", "XSpring 0 0 0",
                                                      "YSpring 0 0 0", "CloseStick"}));
  EXPECT_FALSE(gForceStickDriverLoaded);
}

TEST_F(ManagerTest, NoDeviceAtAll) {
  // Unlike PlugForceStick, this leaves out the last argument, so the stick has no forces and Init
  // fails even with a window; SetUp has already removed the driver.
  headless::PlugJoystick("Plain", 4, 8, true);
  ForceFeedback::SetWindow(window_);
  EXPECT_FALSE(ForceFeedback::Init());
  ForceFeedback::Enable();
  ForceFeedback::Jolt(1, 0, 0);
  EXPECT_FALSE(ForceFeedback::IsEnabled());
  EXPECT_EQ(ForceFeedback::GetAxisSpringOffset(0), 0.0f);
  EXPECT_TRUE(headless::ForceRecord().empty());
}

// ---- The joystick's forces ----

struct ForceFlight : svc::FlightInputService {
  svc::FlightForces GetForces() override { return forces; }
  svc::FlightForces forces;
};

// Feeds JoystickInput::ApplyForces flight values set by hand and reads the result as stick driver
// calls. Values are sent when they change, so several tests poll once first to get the initial
// full send out of the way.
class JoystickForcesTest : public ForceTest {
 protected:
  // The stick is plugged without forces, so InitForceFeedback ends at the driver despite the
  // window; the driver must be installed before that call.
  void SetUp() override {
    ForceTest::SetUp();
    svc::ServiceSlot<svc::FlightInputService>::Set(&flight_);
    gJoystickForces = JoystickForceState{};
    gJoystickPresent = true;
    headless::PlugJoystick("Driver Stick", 4, 8, true);
    forcetest::InstallDriver();
    stick_.InitForceFeedback(window_);
    ASSERT_TRUE(gJoystickForces.active);
    Driver().calls.clear();
  }
  // The slot points at flight_, a member of this fixture, so it is emptied before the fixture
  // goes, but after the stick has shut down.
  void TearDown() override {
    stick_.Shutdown();
    gJoystickForces = JoystickForceState{};
    gJoystickPresent = false;
    svc::ServiceSlot<svc::FlightInputService>::Set(nullptr);
    ForceTest::TearDown();
  }
  std::vector<std::string> Poll() {
    Driver().calls.clear();
    stick_.ApplyForces();
    return Driver().calls;
  }
  // Half the speed the springs reach full strength at.
  void HalfSpeed() {
    // Airspeed is 16.16 fixed point, the maximum a whole number: 50 << 16 against 100 is a ratio
    // of 0.5.
    flight_.forces.indicatedAirspeed = 50 << 16;
    flight_.forces.maximumSpeed = 100;
  }
  ForceFlight flight_;
  JoystickInput stick_;
};

TEST_F(JoystickForcesTest, AtRestTheFirstPollSendsLimpSprings) {
  // 28000 units are a full turn, so 2000 is 25.7 degrees: the offset -sin / sqrt(cos) / 4 = -0.114
  // is sent as -11. Without speed the strength is 0. Strength and offset go out separately, hence
  // two calls for the axis.
  flight_.forces.aileron = 2000;
  EXPECT_EQ(Poll(),
            (std::vector<std::string>{"XSpring 0 0 0", "XSpring -11 0 0", "YSpring 0 0 0",
                                      "YSpring 0 0 0", "YVibrationClear", "XYVectorForce 0 0"}));
  // Nothing changed: nothing goes out.
  EXPECT_TRUE(Poll().empty());
}

TEST_F(JoystickForcesTest, SpringsFollowDeflectionAndSpeed) {
  Poll();
  HalfSpeed();
  flight_.forces.aileron = 3600;
  flight_.forces.aileronTrim = 100;  // 3500 against the trim: 45 degrees
  const std::vector<std::string> calls = Poll();
  ASSERT_GE(calls.size(), 3u);
  // 1.2102 x 0.5 = 0.6051: 60 percent, halved by the driver; the offset -0.2102.
  EXPECT_EQ(calls[0], "XSpring 0 30 30");
  EXPECT_EQ(calls[1], "XSpring -21 30 30");
  EXPECT_EQ(calls[2], "YSpring 0 25 25");
  // Beyond 85.5 degrees the forces are those at 85.5.
  flight_.forces.elevator = static_cast<int16_t>(16000 * 85.5 / 360);
  EXPECT_EQ(Poll(), (std::vector<std::string>{"YSpring 0 47 47", "YSpring -88 47 47"}));
  flight_.forces.elevator = 7000;
  EXPECT_TRUE(Poll().empty());
}

TEST_F(JoystickForcesTest, AnUnchangedHundredthSendsNothing) {
  Poll();
  // The aileron's offset formula. The deflection must stay within 7000 units, a quarter turn,
  // where the cosine reaches zero.
  auto offset = [](int deflection) {
    const double a = deflection * 2 * std::numbers::pi / 28000;
    return -std::sin(a) / std::sqrt(std::cos(a)) / 4;
  };
  // Two deflections whose offsets are 0.50x: the first 0.501 or so, the second 0.509.
  int first = 0, second = 0;
  for (int d = -1; d > -7000 && !second; --d) {
    const double f = offset(d);
    // The offset grows as d falls, so first is found before second. Both are cut to 50 hundredths;
    // rounding would make the second 51 and send a call.
    if (!first && f >= 0.5005 && f < 0.502) first = d;
    if (first && f >= 0.508 && f < 0.5095) second = d;
  }
  ASSERT_NE(second, 0);
  flight_.forces.aileron = static_cast<int16_t>(first);
  EXPECT_EQ(Poll(), (std::vector<std::string>{"XSpring 50 0 0"}));
  flight_.forces.aileron = static_cast<int16_t>(second);
  EXPECT_TRUE(Poll().empty());
}

TEST_F(JoystickForcesTest, StallBuffetStartsAndStopsOnce) {
  Poll();
  // The buffet needs an angle above 2548: 2549 starts it, and 2548 ends it.
  flight_.forces.angleOfAttack = 2549;
  EXPECT_EQ(Poll(), (std::vector<std::string>{"YVibration 49 50 3"}));
  EXPECT_TRUE(Poll().empty());
  flight_.forces.angleOfAttack = 2548;
  EXPECT_EQ(Poll(), (std::vector<std::string>{"YVibrationClear"}));
  EXPECT_TRUE(Poll().empty());
  // Far beyond: low and high stay at 0 and 1, the frequency stops at 50 Hz.
  flight_.forces.angleOfAttack = 2548 + 728 * 20;
  EXPECT_EQ(Poll(), (std::vector<std::string>{"YVibration 0 100 50"}));
}

TEST_F(JoystickForcesTest, NoSpeedToCompareWithOrABackwardSpeedLeavesTheSpringsLimp) {
  Poll();
  flight_.forces.aileron = 3500;
  flight_.forces.indicatedAirspeed = -(60 << 16);
  flight_.forces.maximumSpeed = 100;
  // 3500 units are 45 degrees, so the offset changes to -21, while the strength stays 0 and is not
  // sent again.
  EXPECT_EQ(Poll(), (std::vector<std::string>{"XSpring -21 0 0"}));
  flight_.forces.indicatedAirspeed = 60 << 16;
  flight_.forces.maximumSpeed = 0;
  EXPECT_TRUE(Poll().empty());
}

TEST_F(JoystickForcesTest, StartsOnceAndRetriesAFailedStart) {
  // Active: a second start does nothing.
  stick_.InitForceFeedback(window_);
  EXPECT_TRUE(Driver().calls.empty());
  stick_.Shutdown();
  EXPECT_FALSE(gJoystickForces.active);
  EXPECT_EQ(Driver().calls.back(), "CloseStick");
  // No driver: the start fails, and is tried again at the next activation.
  gJoystickForces = JoystickForceState{};
  forcetest::RemoveDriver();
  stick_.InitForceFeedback(window_);
  EXPECT_FALSE(gJoystickForces.active);
  forcetest::InstallDriver();
  stick_.InitForceFeedback(window_);
  EXPECT_TRUE(gJoystickForces.active);
  // With resend set the next poll sends the full set of values, which the newly opened stick has
  // not had yet.
  EXPECT_TRUE(gJoystickForces.resend);
  EXPECT_EQ(gJoystickForces.stickName, "Driver Stick");
}

}  // namespace
