// The shell's altitude, runway and lighting keys with the controller behind them: the new
// altitude from the proposed or ceiling altitude, held below the flight levels; another
// runway only where the controller may change it; the airport's lights stepped.
#include "atc/AtcKeyCommands.h"

#include <gtest/gtest.h>

#include "app/input/KeyBindings.h"
#include "app/input/KeyCommands.h"
#include "app/services/NavigationServices.h"
#include "atc/AtcState.h"
#include "atc/tests/ScriptedContext.h"
#include "navigation/FlightPlan.h"
#include "testsupport/ScopedService.h"
#include "world/airports/AirportParts.h"

namespace {

using namespace atc;

void ClearState() {
  gAtc = AtcGlobals{};
  gAtcPilot = AtcPilotState{};
  gFlightPlan.Clear();
  gFlightPlan.SetActive(0);
  gFlightPlan.SetIFR(0);
}

// The world's flight plan is the navigation's own record.
struct PlanNavigation : svc::NavigationService {
  bool HasFlightPlan() override { return true; }
  bool IsFlightPlanActive() override { return gFlightPlan.IsActive(); }
};

class AtcKeyCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearState(); }
  void TearDown() override {
    ClearState();
    Airport::SetLightLevel(3);
  }
  void ActivePlan(bool ifr) {
    gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
    gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 1);
    gFlightPlan.SetActive(1);
    gFlightPlan.SetIFR(ifr ? 1 : 0);
  }
  static void NewAltitude() { keycmd::AtcNewAltitude(KeyBinding{}); }

  atctest::ScriptedWorld world;
  AtcSubsystem atc;
  AtcKeyCommands keys;
  PlanNavigation navigation;
  testsupport::ScopedService<svc::AtcService> atcSlot{&atc};
  testsupport::ScopedService<svc::AtcKeyService> keySlot{&keys};
  testsupport::ScopedService<svc::NavigationService> navigationSlot{&navigation};
};

TEST_F(AtcKeyCommandsTest, NewAltitudeAsksTheNextCruisingLevelBelowTheFlightLevels) {
  gAtcPilot.spSeq = kDeparture;
  gAtc.ceilAlt = 3300;
  NewAltitude();
  EXPECT_EQ(gAtc.ceilAlt, 3300) << "no ATC dialogue runs";
  gAtc.atcOn = 1;
  NewAltitude();
  EXPECT_EQ(gAtc.ceilAlt, 4500);  // the ceiling + 1000 to the next VFR level
  gAtcPilot.spPropAlt = 6000;     // a proposed altitude comes first
  NewAltitude();
  EXPECT_EQ(gAtc.ceilAlt, 7500);
  gAtcPilot.spPropAlt = 17000;
  NewAltitude();
  EXPECT_EQ(gAtc.ceilAlt, 17500);
  ActivePlan(true);
  NewAltitude();
  EXPECT_EQ(gAtc.ceilAlt, 17000) << "an IFR plan stays at 17000";
}

TEST_F(AtcKeyCommandsTest, NewRunwayOnlyWhereTheControllerMayChangeIt) {
  gAtc.atcOn = 1;
  gAtcPilot.spSeq = kDeparture;
  world.context.aircraft.onGround = true;
  world.context.weather.windDirection = 280;
  gAtc.numOfRwys = 2;
  for (int i = 0; i < 2; ++i) {
    gAtc.runways[i].heading = static_cast<uint16_t>((i == 0 ? 280 : 100) * 182);
    gAtc.runways[i].length = 5000;
  }
  gAtc.selRwy = 0;
  keycmd::AtcNewRunway(KeyBinding{});
  EXPECT_EQ(gAtc.selRwy, 0) << "without a plan the runway stays";
  ActivePlan(false);
  keycmd::AtcNewRunway(KeyBinding{});
  EXPECT_EQ(gAtc.selRwy, 1) << "the other runway than the one selected";
}

TEST_F(AtcKeyCommandsTest, TheLightingKeyStepsTheAirportsLights) {
  Airport::SetLightLevel(4);
  for (int expected : {5, 0, 1}) {
    keycmd::CyclePcl(KeyBinding{});
    EXPECT_EQ(Airport::GetLightLevel(), expected);
  }
}

}  // namespace
