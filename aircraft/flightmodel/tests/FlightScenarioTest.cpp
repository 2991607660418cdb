// Whole flights of the 172R from a runway at sea level and from 3,000 feet, driven through
// the flight session with scripted inputs and checked for their physical properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "aircraft/Autopilot.h"
#include "aircraft/flightmodel/FlightModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/FlightSession.h"
#include "app/services/EngineSoundServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/tests/MessageBoxDriver.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "testsupport/ScratchFolder.h"

namespace {

constexpr int32_t kKnot = 32768;
// 3,000 feet in 1/256 metre.
constexpr int32_t kThreeThousandFeet = 234057;
constexpr double kAnglesPerDegree = 65536.0 / 360;

class FlightScenarioTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    // The platform first: its start puts the folders back to their defaults.
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    svc::ClearNotedCalls();
    // The box takes its template and words from the English pack the build makes.
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    msgbox::Reset();
    msgbox::Install();
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    gApplication.resourceLibrary = nullptr;
    svc::EngineSound().ResetEngineSounds();
    gWorld.SetCrashDetection(0);
    ScratchTest::TearDown();
  }
  // A 172R flight: the runway at sea level unless the keys say otherwise.
  void Fly(const std::string& keys, const std::string& extra = "") {
    std::string path = WorkFile("flight.flt");
    WriteHost(path, "[Aircraft]\r\ntype=5\r\nfmGear=1\r\n" + keys + extra);
    ASSERT_TRUE(session_.Load(path));
  }
  static std::string Running() { return "fmEngines=1\r\n"; }
  static std::string Cruise() {
    return "fmPosY=" + std::to_string(kThreeThousandFeet) +
           "\r\nfmHVel=" + std::to_string(100 * kKnot) +
           "\r\nfmTAVel=" + std::to_string(100 * kKnot) + "\r\n";
  }
  FlightSession session_;
};

TEST_F(FlightScenarioTest, ParkedWithBrakesStaysPutAtFullThrottle) {
  Fly("fmPosY=496\r\n" + Running());
  session_.Schedule({{0, "parkbrake", 1}, {0, "brakes", 127}, {0, "throttle", 127}});
  session_.RunUntil(30);
  EXPECT_GT(gFlightModelState.FMAdjThrust, 0);
  EXPECT_EQ(gFlightModelState.FMPosZ, 0);
  EXPECT_EQ(gFlightModelState.FMTAVel, 0);
  EXPECT_EQ(gFlightModelState.FMOTG, 1);
}

TEST_F(FlightScenarioTest, FullThrottleTakeOffRollsRotatesAndClimbs) {
  Fly("fmPosY=496\r\n" + Running());
  session_.Schedule({{0, "throttle", 127}, {9, "elevator", 750}});
  double roll = -1, liftOffKnots = 0, maxPitch = 0;
  session_.RunUntil(150, [&](const FlightSession& s) {
    if (roll < 0 && gFlightModelState.FMOTG == 0) {
      roll = FlightSession::GroundMetresZ();
      liftOffKnots = FlightSession::IndicatedKnots();
    }
    maxPitch = std::max(maxPitch, FlightSession::PitchUpDegrees());
    if (s.Seconds() < 9) {
      EXPECT_EQ(gFlightModelState.FMOTG, 1);
    }
  });
  std::printf("take-off roll %.0f m (%.0f ft) at %.0f knots\n", roll, roll * 3.2808, liftOffKnots);
  EXPECT_GT(roll, 150);
  EXPECT_LT(roll, 400);
  EXPECT_GT(liftOffKnots, 45);
  EXPECT_GT(maxPitch, 3);
  EXPECT_GT(FlightSession::AltitudeFeet(), 1000);
  EXPECT_EQ(gAircraftCrashed, 0);
  // The climb over the last minute, at the speed it settled on.
  double before = FlightSession::AltitudeFeet();
  session_.RunUntil(210);
  double rate = FlightSession::AltitudeFeet() - before;
  std::printf("climb %.0f ft a minute at %.0f knots\n", rate, FlightSession::IndicatedKnots());
  EXPECT_GT(rate, 400);
  EXPECT_LT(rate, 1200);
}

TEST_F(FlightScenarioTest, LevelCruiseSettlesAtASteadySpeedAndHeight) {
  Fly(Cruise() + Running() + "fmThrot=32767\r\n");
  session_.Schedule({{0, "elevator", 100}});
  session_.RunUntil(480);
  double low = 1e9, high = 0, startHeight = FlightSession::AltitudeFeet();
  session_.RunUntil(600, [&](const FlightSession&) {
    low = std::min(low, FlightSession::TrueKnots());
    high = std::max(high, FlightSession::TrueKnots());
  });
  std::printf("cruise at %.0f ft: %.1f to %.1f knots true\n", FlightSession::AltitudeFeet(), low,
              high);
  EXPECT_LT(high - low, 3);
  EXPECT_GT(low, 100);
  EXPECT_LT(high, 125);
  EXPECT_LT(std::abs(FlightSession::AltitudeFeet() - startHeight), 200);
  EXPECT_GT(FlightSession::AltitudeFeet(), 2500);
}

TEST_F(FlightScenarioTest, PowerOffGlideDescendsAtASteadySpeed) {
  Fly(Cruise() + "fmEngines=0\r\n");
  session_.Schedule({{0, "elevator", 400}});
  session_.RunUntil(60);
  double low = 1e9, high = 0, height = FlightSession::AltitudeFeet(), start = height;
  bool alwaysLower = true;
  session_.RunUntil(150, [&](const FlightSession& s) {
    low = std::min(low, FlightSession::IndicatedKnots());
    high = std::max(high, FlightSession::IndicatedKnots());
    if (std::fmod(s.Seconds(), 10) < 1 / FlightSession::kTicksPerSecond) {
      alwaysLower = alwaysLower && FlightSession::AltitudeFeet() < height;
      height = FlightSession::AltitudeFeet();
    }
  });
  double sink = (start - FlightSession::AltitudeFeet()) / 1.5;
  EXPECT_EQ(gFlightModelState.FMAdjThrust, 0);
  EXPECT_TRUE(alwaysLower);
  EXPECT_LT(high - low, 10);
  EXPECT_GT(sink, 400);
  EXPECT_LT(sink, 2000);
}

TEST_F(FlightScenarioTest, HardTouchdownBounces) {
  Fly("fmPosY=600\r\nfmVVel=-300000\r\nfmHVel=" + std::to_string(60 * kKnot) +
      "\r\nfmTAVel=" + std::to_string(60 * kKnot) + "\r\n");
  bool bounced = false;
  session_.RunUntil(3, [&](const FlightSession&) {
    if (!bounced && svc::WasCalled("SoundSystem::PlayTouchdown")) {
      bounced = true;
      EXPECT_GT(gFlightModelState.FMVVel, 0);
      EXPECT_EQ(gFlightModelState.FMOTG, 0);
    }
  });
  EXPECT_TRUE(bounced);
  EXPECT_EQ(gAircraftCrashed, 0);
}

TEST_F(FlightScenarioTest, CrashStopsTheAircraftWithItsMessageAndSounds) {
  Fly("fmPosY=600\r\nfmVVel=-1500000\r\nfmHVel=" + std::to_string(70 * kKnot) +
          "\r\nfmTAVel=" + std::to_string(70 * kKnot) + "\r\n" + Running() + "fmThrot=20000\r\n",
      "[Feq]\r\nshowWhyCrash=1\r\n");
  session_.RunUntil(10);
  EXPECT_EQ(gAircraftCrashed, 1);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].title, "Going To Crash!");
  EXPECT_EQ(msgbox::Recorded()[0].text.rfind("vS: -1500000 [-983040], pi: ", 0), 0u);
  EXPECT_TRUE(svc::WasCalled("SoundSystem::PlayCrash(10030)"));
  EXPECT_TRUE(svc::WasCalled("SoundSystem::ResetEngineSounds()"));
  EXPECT_EQ(gFlightModelState.FMEngines, 0);
  EXPECT_EQ(gFlightModelState.FMThrot, 0);
  int32_t z = gFlightModelState.FMPosZ;
  session_.RunUntil(15);
  EXPECT_EQ(gFlightModelState.FMPosZ, z);
  EXPECT_EQ(gFlightModelState.FMOGV, 1);
  EXPECT_EQ(gFlightModelState.FMTAVel, 0);
  // The crashed aircraft's throttle lever moves nothing.
  FlightSession::Apply("throttle", 127);
  EXPECT_EQ(gFlightModelState.FMThrot, 0);
}

// The throttle follows its lever only while the running loop plays, and a start completes
// through the sound ticks with no audio device.
TEST_F(FlightScenarioTest, EngineStartCompletesThroughTheSoundTicks) {
  Fly("fmPosY=496\r\n");
  FlightSession::Apply("throttle", 127);
  EXPECT_EQ(gFlightModelState.FMThrot, 0);
  svc::EngineSound().StartEngineSound(1);
  EXPECT_TRUE(svc::EngineSound().IsVoiceRunning(1));
  EXPECT_FALSE(svc::EngineSound().IsVoiceRunning(2));
  session_.RunUntil(1);
  EXPECT_EQ(gFlightModelState.FMEngines & 1, 1);
  EXPECT_TRUE(svc::EngineSound().IsVoiceRunning(2));
  FlightSession::Apply("throttle", 127);
  EXPECT_EQ(gFlightModelState.FMThrot, 32767);
}

// Bit by bit the stall: from a glide at 3,000 feet the elevator comes up steadily until
// the wing lets go, and the speed then is the clean stall speed.
TEST_F(FlightScenarioTest, CleanStallBreaksNearFortyKnots) {
  Fly(Cruise() + "fmEngines=0\r\n");
  std::vector<ScriptedInput> pull;
  for (int i = 0; i <= 60; ++i) pull.push_back({double(i), "elevator", 100 + 40 * i});
  session_.Schedule(pull);
  double stall = 0;
  session_.RunUntil(60, [&](const FlightSession&) {
    if (stall == 0 && gAlphaDegrees >= 14.9) stall = FlightSession::IndicatedKnots();
  });
  std::printf("clean stall at %.1f knots indicated\n", stall);
  EXPECT_GT(stall, 35);
  EXPECT_LT(stall, 55);
}

}  // namespace

// The en-route flights the program writes are in level trim: flown hands off, with the
// elevator the panel's trim holds, they keep their height at real time and at 16 times,
// where each tick moves the aircraft sixteen steps.
TEST_F(FlightScenarioTest, GeneratedEnRouteFlightsHoldTheirHeightHandsOff) {
  struct Case {
    const char* flight;
    int rateExponent;
    double mostFeet;
  } cases[] = {
      {"Flights/USA/Autopilot.flt", 0, 100}, {"Flights/Europe/Autopilot.flt", 0, 100},
      {"Flights/172REnr.Flt", 0, 100},       {"Flights/USA/Autopilot.flt", 4, 600},
      {"Flights/172REnr.Flt", 4, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flight + std::string(" at rate exponent ") + std::to_string(c.rateExponent));
    const std::string path = std::string(KESTRO_BINARY_DIR "/data/") + c.flight;
    ASSERT_TRUE(session_.Load(path));
    const SettingsFile file(path.c_str());
    const int lever = file.GetInt("Panel", "throttle", -1);
    EXPECT_NEAR(lever * 258.015748, gFlightModelState.FMThrot, 258);
    const int16_t trim = static_cast<int16_t>(file.GetInt("Panel", "elevatorTrim", 0));
    EXPECT_EQ(trim, gFlightModelState.FMElv);
    gWorld.SetSimulationRate(c.rateExponent);
    const double start = FlightSession::AltitudeFeet();
    double low = start, high = start;
    session_.RunUntil(180, [&](const FlightSession&) {
      low = std::min(low, FlightSession::AltitudeFeet());
      high = std::max(high, FlightSession::AltitudeFeet());
    });
    gWorld.SetSimulationRate(0);
    std::printf("%s x%d: %.0f to %.0f feet from %.0f\n", c.flight, 1 << c.rateExponent, low, high,
                start);
    EXPECT_EQ(gAircraftCrashed, 0);
    EXPECT_GT(low, start - c.mostFeet);
    EXPECT_LT(high, start + c.mostFeet);
  }
}

// The heading hold turns onto a new bug and holds it, at real time and at the highest
// simulation rate, where a tick runs sixteen steps.
TEST_F(FlightScenarioTest, HeadingHoldTurnsOntoTheBugAtEveryRate) {
  struct Case {
    int rateExponent;
    double turnDegrees;
  } cases[] = {{0, 90}, {0, -45}, {2, 90}, {4, 90}, {4, -45}};
  const std::string path = KESTRO_BINARY_DIR "/data/Flights/USA/Autopilot.flt";
  for (const Case& c : cases) {
    SCOPED_TRACE("rate exponent " + std::to_string(c.rateExponent) + ", turn " +
                 std::to_string(c.turnDegrees));
    ASSERT_TRUE(session_.Load(path));
    AutopilotControl::Create();
    const double start = gFlightModelState.FMHead / kAnglesPerDegree;
    const double goal = std::fmod(start + c.turnDegrees + 360, 360);
    AutopilotControl::SetHeadingBug(static_cast<uint16_t>(goal * kAnglesPerDegree));
    AutopilotControl::SelectHeading();
    gWorld.SetSimulationRate(c.rateExponent);
    const auto off = [&] {
      return std::abs(std::remainder(gFlightModelState.FMHead / kAnglesPerDegree - goal, 360));
    };
    // Two simulated minutes to turn, then one more to hold.
    const double rate = 1 << c.rateExponent;
    session_.RunUntil(120 / rate);
    const double afterTurn = off();
    double worst = 0;
    session_.RunUntil(180 / rate, [&](const FlightSession&) { worst = std::max(worst, off()); });
    gWorld.SetSimulationRate(0);
    AutopilotControl::Destroy();
    std::printf("x%g: %.1f degrees off after the turn, at most %.1f while holding\n", rate,
                afterTurn, worst);
    EXPECT_EQ(gAircraftCrashed, 0);
    EXPECT_LT(afterTurn, 5);
    EXPECT_LT(worst, 5);
  }
}
