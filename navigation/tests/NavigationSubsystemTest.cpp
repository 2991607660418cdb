#include "navigation/NavigationSubsystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/AircraftServices.h"
#include "navigation/MapProjection.h"
#include "navigation/tests/FakeNavEnvironment.h"

namespace {

class RecordingKeyActions : public svc::KeyActionService {
 public:
  void Run(const char* action) override { ran.push_back(action); }
  std::vector<std::string> ran;
};

// The radios take their own keys; the rest go on to whoever had the slot before.
TEST(NavigationSubsystem, KeyActionsTakeTheRadiosOwnAndPassTheRest) {
  FakeNavEnvironment env;
  ResetRadios();
  RecordingKeyActions before;
  NavigationKeyActions keys(&before);
  keys.Run("Nav2");
  keys.Run("ToggleGear");
  keys.Run("ToggleAudioMKR");
  EXPECT_EQ(gRadioPanel.nav2Radio.IsSelected(), 1);
  EXPECT_EQ(before.ran, (std::vector<std::string>{"ToggleGear", "ToggleAudioMKR"}));
  ResetRadios();
}

// The autopilot reads the radios' record through the shell's slot, whoever fills it.
TEST(NavigationSubsystem, TheAutopilotsRecordIsTheRadiosOutputs) {
  const NavOutputs& none = svc::Navigation().GetNavOutputs();
  EXPECT_EQ(none.ToFromAndDeviation(), 0);
  EXPECT_EQ(none.GlideslopeOrNone(), -128);
  NavigationSubsystem subsystem;
  svc::ServiceSlot<svc::NavigationService>::Set(&subsystem);
  EXPECT_EQ(&svc::Navigation().GetNavOutputs(), &gNavRadios.GetOutputs());
  svc::Navigation().SetMagneticCorrection(-2500);
  EXPECT_EQ(gNavRadios.GetOutputs().magneticCorrection, -2500);
  svc::ServiceSlot<svc::NavigationService>::Set(nullptr);
  gNavRadios.Reset();
}

TEST(NavigationSubsystem, RegionSetUpFixesProjectionAndFileNames) {
  NavigationSubsystem subsystem;
  subsystem.SetRegion(1);
  EXPECT_EQ(GetCentralMeridian(), -90.0);
  EXPECT_STREQ(gNavAidDatabase.GetFileName(NavAidKind::Vor), "eu.vor");
  // The European limits: 41 E is outside, 39 E inside.
  int32_t x = 0, z = 0;
  LatLongToWorld(&x, &z, 48.0, -41.0);
  EXPECT_TRUE(WrapToSceneryArea(&x, &z));
  LatLongToWorld(&x, &z, 48.0, -39.0);
  EXPECT_FALSE(WrapToSceneryArea(&x, &z));
  double latitude = 0, longitude = 0;
  subsystem.WorldToLatLong(&latitude, &longitude, x, z);
  EXPECT_NEAR(longitude, -39.0, 1e-6);
  subsystem.SetRegion(0);
  EXPECT_STREQ(gNavAidDatabase.GetFileName(NavAidKind::Vor), "na.vor");
  ResetMapProjection();
}

}  // namespace

namespace {

class MovingAircraft : public svc::FlightModelService {
 public:
  int32_t GetPositionX() override { return 1000; }
  int32_t GetPositionY() override { return 2000; }
  int32_t GetPositionZ() override { return -3000; }
  uint16_t GetHeading() override { return 0x4000; }
  int32_t GetTerrainOffset() override { return 50; }
};

// Without an environment of its own the radios measure from the flight model's slot.
TEST(NavigationSubsystem, RadiosReadTheFlightModelThroughItsSlot) {
  MovingAircraft fm;
  svc::ServiceSlot<svc::FlightModelService>::Set(&fm);
  const NavAircraftState a = NavEnv().GetAircraft();
  svc::ServiceSlot<svc::FlightModelService>::Set(nullptr);
  EXPECT_EQ(a.x, 1000);
  EXPECT_EQ(a.y, 2000);
  EXPECT_EQ(a.z, -3000);
  EXPECT_EQ(a.heading, 0x4000);
  EXPECT_EQ(a.terrainOffset, 50);
}

}  // namespace
