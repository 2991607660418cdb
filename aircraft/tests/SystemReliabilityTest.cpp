/*
 * Checks the random failures of the aircraft's systems: when devices fail, what prevents it, how
 * repairs work and what is saved. The four systems are global objects holding a percentage, a
 * period and their devices; Update on a SystemReliability makes the draws, and its static methods
 * report and change the same globals. A new percentage counts from the next repair, so the tests
 * set percentages first, then call RepairAll, then Update. The fixture rebuilds the globals before
 * and after each test and fixes the random seed, which makes the draws repeatable.
 */
#include "aircraft/SystemReliability.h"

#include <gtest/gtest.h>

#include "aircraft/tests/AircraftFixture.h"
#include "app/SettingsFile.h"
#include "platform/kernel/System.h"

namespace {

class SystemReliabilityTest : public aircrafttest::AircraftTestBase {
 protected:
  void SetUp() override {
    AircraftTestBase::SetUp();
    ResetSystems();
    plat::SeedRandom(12345);
  }
  void TearDown() override {
    ResetSystems();
    AircraftTestBase::TearDown();
  }
  // Assigning new objects clears percentages, permissions, failures and periods together, which a
  // repair would not do.
  static void ResetSystems() {
    gSysRelElectrical = SysRelElectrical();
    gSysRelPitotStatic = SysRelPitotStatic();
    gSysRelPower = SysRelPower();
    gSysRelVacuum = SysRelVacuum();
  }
  static void AllMayFail() {
    for (SysRelSubSystem* s : Systems())
      for (int d = 0; d < s->DeviceCount(); ++d) s->DeviceAt(d).mayFail = 1;
  }
  static std::vector<SysRelSubSystem*> Systems() {
    return {&gSysRelElectrical, &gSysRelPitotStatic, &gSysRelPower, &gSysRelVacuum};
  }
  // Adds up the failed flags, which count as 1 each, over all four systems.
  static int Failed() {
    int n = 0;
    for (SysRelSubSystem* s : Systems())
      for (int d = 0; d < s->DeviceCount(); ++d) n += s->DeviceAt(d).failed;
    return n;
  }
  SystemReliability reliability;
};

TEST_F(SystemReliabilityTest, AHundredPercentNeverFails) {
  AllMayFail();
  for (SysRelSubSystem* s : Systems()) s->SetPercent(100);
  SystemReliability::RepairAll();
  // A single update would prove little, since a device with a small chance of failing would mostly
  // pass it too.
  for (int i = 0; i < 5000; ++i) reliability.Update();
  EXPECT_EQ(Failed(), 0);
}

TEST_F(SystemReliabilityTest, NoReliabilityFailsEveryDeviceAllowedAtTheFirstCheck) {
  AllMayFail();
  // These come after AllMayFail, which would otherwise switch both permissions back on.
  SystemReliability::SetAltimeterMayFail(0);
  SystemReliability::SetDmeMayFail(0);
  for (SysRelSubSystem* s : Systems()) s->SetPercent(0);
  SystemReliability::RepairAll();
  reliability.Update();
  EXPECT_FALSE(SystemReliability::AirspeedIndicatorWorks());
  EXPECT_FALSE(SystemReliability::VerticalSpeedIndicatorWorks());
  EXPECT_FALSE(SystemReliability::Nav1Works());
  EXPECT_FALSE(SystemReliability::LeftEngineWorks());
  EXPECT_FALSE(SystemReliability::HeadingIndicatorWorks());
  EXPECT_TRUE(SystemReliability::AltimeterWorks());
  EXPECT_TRUE(SystemReliability::DmeWorks());
  // Further checks must not wear down the two devices that may not fail.
  for (int i = 0; i < 100; ++i) reliability.Update();
  EXPECT_TRUE(SystemReliability::AltimeterWorks());
  // The four systems have 13 devices together, and all but the altimeter and the DME have failed.
  EXPECT_EQ(Failed(), 13 - 2);
  // A repair puts every device back and keeps what may fail.
  SystemReliability::RepairAll();
  EXPECT_EQ(Failed(), 0);
  EXPECT_EQ(SystemReliability::GetAirspeedMayFail(), 1);
}

TEST_F(SystemReliabilityTest, PitotHeatKeepsThePitotStaticSystemFromItsDraw) {
  AllMayFail();
  for (SysRelSubSystem* s : Systems()) s->SetPercent(0);
  SystemReliability::RepairAll();
  // With the percentage at 0 the first draw would fail the airspeed indicator, so its survival
  // over ten updates comes from the heat alone. The attitude indicator belongs to another system
  // and fails as usual.
  panel.SetSwitch(svc::PanelGaugeId::PitotHeatSwitch, 1);
  for (int i = 0; i < 10; ++i) reliability.Update();
  EXPECT_TRUE(SystemReliability::AirspeedIndicatorWorks());
  EXPECT_FALSE(SystemReliability::AttitudeIndicatorWorks());
  panel.SetSwitch(svc::PanelGaugeId::PitotHeatSwitch, 0);
  reliability.Update();
  EXPECT_FALSE(SystemReliability::AirspeedIndicatorWorks());
  // Repairs one system and leaves the others' failures in place.
  SystemReliability::RepairPitotStatic();
  EXPECT_TRUE(SystemReliability::AirspeedIndicatorWorks());
  EXPECT_FALSE(SystemReliability::AttitudeIndicatorWorks());
}

TEST_F(SystemReliabilityTest, ANewPercentageTakesEffectAtTheNextRepair) {
  // Between the ends the interval is 54000 / (100 - percent): 50 gives 1080, 90 gives 5400 and 99
  // gives 54000. Both 0 and 100 give 1 instead, and values outside that range act like the nearer
  // end.
  struct Case {
    int percent;
    int interval;
  } cases[] = {{50, 1080}, {90, 5400}, {99, 54000}, {0, 1}, {100, 1}, {-5, 1}, {250, 1}};
  for (const Case& c : cases) {
    gSysRelVacuum.SetPercent(c.percent);
    EXPECT_EQ(gSysRelVacuum.GetInterval(), c.interval) << c.percent;
  }
  EXPECT_EQ(gSysRelVacuum.GetPercent(), 100);
  gSysRelPitotStatic.SetPercent(50);
  // The period still has its earlier value of 900; the 1080 that belongs to 50 percent arrives
  // with the repair.
  EXPECT_EQ(gSysRelPitotStatic.GetPeriod(), 900);
  SystemReliability::RepairAll();
  EXPECT_EQ(gSysRelPitotStatic.GetPeriod(), 1080);
}

TEST_F(SystemReliabilityTest, TheSectionRoundTripsAndALoadKeepsFailuresAndPeriods) {
  AllMayFail();
  SystemReliability::SetTransponderMayFail(0);
  for (SysRelSubSystem* s : Systems()) s->SetPercent(0);
  // 75 differs from the 0 of the other systems and from the 100 a load falls back to, so a mix-up
  // would show.
  SystemReliability::SetPowerPercent(75);
  SystemReliability::RepairAll();
  reliability.Update();
  // The load below is expected to keep this failure, so it has to exist first.
  ASSERT_FALSE(SystemReliability::AdfWorks());
  const std::string path = WorkFile("rel.flt");
  WriteHost(path, "");
  const SettingsFile file(path.c_str());
  ASSERT_TRUE(SystemReliability::Save(file, 0));
  EXPECT_EQ(file.GetInt("Reliability", "powerPct", -1), 75);
  EXPECT_EQ(file.GetInt("Reliability", "transMayFail", -1), 0);
  EXPECT_EQ(file.GetInt("Reliability", "asMayFail", -1), 1);
  EXPECT_EQ(file.GetInt("Reliability", "adfFailed", -1), -1);  // states off

  const int period = gSysRelPitotStatic.GetPeriod();
  // Leaves out powerPct and adfMayFail on purpose. Missing keys go back to their defaults, 100
  // percent and not allowed to fail, instead of keeping the 75 and the 1 from before, and the 300
  // is clamped to 100.
  WriteHost(path, "[Reliability]\r\npitotPct=50\r\nasMayFail=1\r\nelecPct=300\r\n");
  ASSERT_TRUE(SystemReliability::Load(SettingsFile(path.c_str()), 0));
  EXPECT_FALSE(SystemReliability::AdfWorks());  // still failed after the load
  EXPECT_EQ(SystemReliability::GetPitotStaticPercent(), 50);
  EXPECT_EQ(gSysRelPitotStatic.GetPeriod(), period);
  EXPECT_EQ(SystemReliability::GetElectricalPercent(), 100);
  EXPECT_EQ(SystemReliability::GetPowerPercent(), 100);
  EXPECT_EQ(SystemReliability::GetAdfMayFail(), 0);
  EXPECT_EQ(SystemReliability::GetAirspeedMayFail(), 1);
}

TEST_F(SystemReliabilityTest, TheDebugVariantOnlyWhenAllowedAndSet) {
  // The argument allows the debug variant and the setting asks for it. Each is tried without the
  // other, and both must be present.
  EXPECT_EQ(dynamic_cast<SystemReliabilityDebug*>(CreateSystemReliability(1).get()), nullptr);
  gSettings.PutInt("Debug", "SysRel", 1);
  EXPECT_NE(dynamic_cast<SystemReliabilityDebug*>(CreateSystemReliability(1).get()), nullptr);
  EXPECT_EQ(dynamic_cast<SystemReliabilityDebug*>(CreateSystemReliability(0).get()), nullptr);
}

}  // namespace
