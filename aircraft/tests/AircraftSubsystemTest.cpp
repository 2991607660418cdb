/*
 * Checks the layer through which the rest of the program reaches the aircraft: making and
 * destroying world members, running their periodic duties, loading and saving flight sections, and
 * answering type, panel and sound queries. The tests act through that layer, then read the outcome
 * from the shared aircraft, the global flight model state or the fixture's fakes. A member has to
 * be created before its duties or sections take effect.
 */
#include <gtest/gtest.h>

#include <string>

#include "aircraft/AircraftSubsystem.h"
#include "aircraft/Autopilot.h"
#include "aircraft/SystemReliability.h"
#include "aircraft/tests/AircraftFixture.h"
#include "app/services/AircraftServices.h"

namespace {

class AircraftSubsystemTest : public aircrafttest::AircraftTestBase {};

TEST_F(AircraftSubsystemTest, TheWorldsMemberLivesStepsAndReportsItsState) {
  AircraftMembers members(nullptr);
  EXPECT_TRUE(members.Create(svc::WorldMember::Aircraft));
  ASSERT_NE(GetAircraft(), nullptr);
  EXPECT_FALSE(members.Create(svc::WorldMember::Sky));  // not this subsystem's member
  GetAircraft()->LoadType(0, 5);
  // Setting the flaps to 2 moves animation 3, whose current value reaches 8 after eight flight
  // steps.
  gFlightModelState.FMFlaps = 2;
  for (int i = 0; i < 8; ++i) members.Run(svc::WorldDuty::AircraftStepFlight);
  EXPECT_EQ(GetAircraft()->GetAnimation(3)->GetCurrent(), 8);
  // Engine time is counted by sound: with voice 1 running, one slow tick adds 1 to Hobbs meter 0.
  sound.SetVoiceRunning(1, 1);
  members.Run(svc::WorldDuty::AircraftTickSlow);
  EXPECT_EQ(GetAircraft()->GetHobbs(0), 1);
  EXPECT_NE(DescribeFlightState().find("flaps=2 "), std::string::npos);
  members.Destroy(svc::WorldMember::Aircraft);
  EXPECT_EQ(GetAircraft(), nullptr);
  members.Run(svc::WorldDuty::AircraftStepFlight);  // nothing to step
}

TEST_F(AircraftSubsystemTest, TheAutopilotAndTheFailureModelAreMembersWithTheirSections) {
  AircraftMembers members(nullptr);
  const std::string path = WorkFile("members.flt");
  WriteHost(path,
            "[Aircraft]\r\napHeadingMode=2\r\napHeadingBug=100\r\n"
            "[Reliability]\r\npowerPct=0\r\nleftMayFail=1\r\n");
  const SettingsFile file(path.c_str());
  // Without the members the sections are not theirs to read.
  EXPECT_TRUE(members.LoadSection(svc::FlightSection::Autopilot, file));
  // The true result above does not mean the keys were taken: no autopilot exists to receive them.
  EXPECT_EQ(AutopilotControl::Get(), nullptr);
  ASSERT_TRUE(members.Create(svc::WorldMember::Autopilot));
  ASSERT_TRUE(members.Create(svc::WorldMember::Reliability));
  ASSERT_NE(GetWorldReliability(), nullptr);
  EXPECT_TRUE(members.LoadSection(svc::FlightSection::Autopilot, file));
  EXPECT_TRUE(members.LoadSection(svc::FlightSection::Reliability, file));
  EXPECT_EQ(AutopilotControl::Get()->GetHeadingMode(), Autopilot::kHeadingBug);
  EXPECT_EQ(AutopilotControl::Get()->GetHeadingBug(), 100);
  EXPECT_EQ(SystemReliability::GetPowerPercent(), 0);
  // The once-a-second duty draws, with the period the repair installed.
  EXPECT_EQ(members.GetEngineFailures(), 0);
  // The repair must come before the update because it installs the period the draw uses. At power
  // 0, with the left engine allowed to fail, a single update takes the failure count from 0 to 1.
  SystemReliability::SetPowerPercent(0);
  SystemReliability::RepairAll();
  members.Run(svc::WorldDuty::ReliabilityUpdate);
  EXPECT_EQ(members.GetEngineFailures(), 1);
  // The file is emptied first so that the values read back can only come from the save. A key left
  // unwritten would read as -1.
  WriteHost(path, "");
  EXPECT_TRUE(members.SaveSection(svc::FlightSection::Autopilot, file));
  EXPECT_TRUE(members.SaveSection(svc::FlightSection::Reliability, file));
  EXPECT_EQ(file.GetInt("Aircraft", "apHeadingBug", -1), 100);
  EXPECT_EQ(file.GetInt("Reliability", "leftMayFail", -1), 1);
  members.Destroy(svc::WorldMember::Autopilot);
  members.Destroy(svc::WorldMember::Reliability);
  EXPECT_EQ(AutopilotControl::Get(), nullptr);
  EXPECT_EQ(GetWorldReliability(), nullptr);
  // These settings are static and outlive the destroyed member, so they are put back here or later
  // tests would run with failures enabled.
  SystemReliability::SetPowerPercent(100);
  SystemReliability::SetLeftEngineMayFail(0);
  SystemReliability::RepairAll();
  gSysRelPower = SysRelPower();
}

TEST_F(AircraftSubsystemTest, TheServiceAnswersForTheAircraft) {
  AircraftSubsystem service;
  EXPECT_EQ(service.GetType(), 5);  // before the world has made it
  // 480 is the bottom of the screen, so without an aircraft the panel covers no rows.
  EXPECT_EQ(service.GetPanelTop(), 480);
  SetAircraft(std::make_unique<Aircraft>());
  const std::string path = WorkFile("flight.flt");
  // The file asks for type 2, yet the read succeeds with the type still 5, and the write then
  // replaces the stored 2 with 5.
  WriteHost(path, "[Aircraft]\r\ntype=2\r\n");
  EXPECT_TRUE(service.ReadType(SettingsFile(path.c_str())));
  EXPECT_EQ(service.GetType(), 5);
  EXPECT_TRUE(service.WriteType(SettingsFile(path.c_str())));
  EXPECT_EQ(SettingsFile(path.c_str()).GetInt("Aircraft", "type", -1), 5);
  service.LoadPanelHeights();
  // The heights have to be loaded before the top is worked out from them; the fake view mode 0
  // picks the first one, 171.
  GetAircraft()->UpdatePanelTop();
  EXPECT_EQ(service.GetPanelTop(), 171);
}

TEST_F(AircraftSubsystemTest, TheSoundHearsTheFlightModel) {
  LoadAircraft();
  AircraftSoundInputs inputs(nullptr);
  gFlightModelState.FMEngines = 0;
  // The bits accumulate instead of replacing one another: 2 and then 1 give 3.
  inputs.SetEngineBits(2);
  inputs.SetEngineBits(1);
  EXPECT_EQ(inputs.GetEngineBits(), 3);
  // Speed is kept with 15 fraction bits, so 65 is stored as 65 x 32768 and divided back below.
  gFlightModelState.FMIAS = 65 * 32768;
  gFlightModelState.FMVVel = -1234;
  gFlightModelState.FMHeadCNG = 77;
  gStallWarning = 1;
  EXPECT_EQ(inputs.GetSpeedValue() / 32768, 65);
  EXPECT_EQ(inputs.GetVerticalSpeed(), -1234);
  EXPECT_EQ(inputs.GetRateValue(), 77);
  EXPECT_EQ(inputs.IsWarningOn(), 1);
  EXPECT_EQ(inputs.IsCrashed(), 0);
  // The engine coming to run turns the propeller's running loop on.
  inputs.OnEngine1Started(5);
  EXPECT_EQ((*GetCurrentPartTable())[kSlotEngine1Run]->state, 1);
  EXPECT_EQ(inputs.GetLeftIgnitionPosition(), svc::SoundInputService().GetLeftIgnitionPosition());
}

TEST_F(AircraftSubsystemTest, TheEnRouteStartLoadsTheCannedFlight) {
  struct FakeFlights : svc::FlightFileService {
    int LoadByName(const char* name, int full) override {
      loaded = name;
      this->full = full;
      return 1;
    }
    std::string loaded;
    int full = -1;
  } flights;
  // Declared after the fake it points to, so it is destroyed first and the slot does not outlast
  // the fake.
  testsupport::ScopedService<svc::FlightFileService> slot(&flights);
  LoadAircraft().StartEnRouteFlight();
  EXPECT_EQ(flights.loaded, "172REnr.Flt");
  EXPECT_EQ(gFlightStepHold, 10);
}

}  // namespace
