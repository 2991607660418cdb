/*
 * Checks how navigation joins the rest of the program through service slots. The key action and
 * world member services each wrap the service that held the slot before: they do their own share
 * and hand on what isn't theirs, which the recording fakes below write down. Other tests put a
 * service in a slot and read it back through the svc accessors. Slots hold plain pointers to local
 * objects and the panels are globals, so a test empties its slot and resets what it touched before
 * it ends.
 */
#include "navigation/NavigationSubsystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/SettingsFile.h"
#include "navigation/FlightPlan.h"
#include "navigation/MapProjection.h"
#include "navigation/ModePanels.h"
#include "navigation/RadioGauges.h"
#include "navigation/tests/FakeNavEnvironment.h"
#include "testsupport/ScratchFolder.h"

namespace {

// Stands at the end of the chain and keeps, in order, the actions that were passed on.
class RecordingKeyActions : public svc::KeyActionService {
 public:
  void Run(const char* action) override { ran.push_back(action); }
  std::vector<std::string> ran;
};

// The radios and the mode panels take their own keys; the rest go on to whoever had the
// slot before.
TEST(NavigationSubsystem, KeyActionsTakeTheRadiosOwnAndPassTheRest) {
  FakeNavEnvironment env;
  ResetRadios();
  gAutopilotPanel = AutopilotPanel();
  RecordingKeyActions before;
  NavigationKeyActions keys(&before);
  // The marker action toggles, so the test compares with the state before it rather than with a
  // fixed value.
  const int marker = gRadioPanel.audioPanel.GetButton(radio_button::kAudioMarker);
  for (const char* action :
       {"Nav2", "ToggleGear", "ToggleAudioMKR", "AutoPilotMode", "AutoPilotAltHold", "AtcRepeat"})
    keys.Run(action);
  EXPECT_EQ(gRadioPanel.nav2Radio.IsSelected(), 1);
  EXPECT_NE(gRadioPanel.audioPanel.GetButton(radio_button::kAudioMarker), marker);
  // The autopilot's state is split: the lateral mode sits in gAutopilotPanel, the lit ALT button
  // on the radio panel's own gauge.
  EXPECT_EQ(gAutopilotPanel.lateralMode, lateral::kHeading);
  EXPECT_EQ(gRadioPanel.autopilotPanel.GetButton(mode_button::kAlt), 1);
  // The order counts too: the two foreign actions arrive as they were sent, with the navigation
  // keys between them gone.
  EXPECT_EQ(before.ran, (std::vector<std::string>{"ToggleGear", "AtcRepeat"}));
  gAutopilotPanel = AutopilotPanel();
  ResetRadios();
}

// N1 and N2 put the DME on that receiver's station, so the DME keys its ident; HLD keeps the
// DME's own.
TEST(NavigationSubsystem, DmeReceiverButtonsHandTheReceiversIdentToTheDme) {
  FakeNavEnvironment env;
  ResetRadios();
  RecordingKeyActions before;
  NavigationKeyActions keys(&before);
  // Channels 0 and 1 are the two NAV receivers and 3 is the DME. Different texts show which one
  // was copied.
  svc::Atc().SetBeaconIdent(0, "ABC", 1);
  svc::Atc().SetBeaconIdent(1, "XYZ", 1);
  svc::Atc().SetBeaconIdent(3, "", 1);
  keys.Run("PanelDmeNav1");
  EXPECT_STREQ(svc::Atc().GetBeaconIdent(3), "ABC");
  EXPECT_EQ(gRadioPanel.dmeIndicator.GetButton(1), 1);
  keys.Run("PanelDmeHold");
  // Hold copies nothing, so the DME goes on with the ABC it got from NAV1.
  EXPECT_STREQ(svc::Atc().GetBeaconIdent(3), "ABC");
  keys.Run("PanelDmeNav2");
  EXPECT_STREQ(svc::Atc().GetBeaconIdent(3), "XYZ");
  EXPECT_EQ(gRadioPanel.dmeIndicator.GetButton(1), 0);
  EXPECT_EQ(gRadioPanel.dmeIndicator.GetButton(3), 1);
  EXPECT_TRUE(before.ran.empty());
  // The idents live in the ATC service, outside the radios, so ResetRadios is not relied on to
  // clear them.
  for (int c : {0, 1, 3}) svc::Atc().SetBeaconIdent(c, "", 1);
  ResetRadios();
}

// The autopilot reads the radios' record through the shell's slot, whoever fills it.
TEST(NavigationSubsystem, TheAutopilotsRecordIsTheRadiosOutputs) {
  // With the slot empty the accessor still returns a usable record. Its glideslope is -128 and not
  // 0, since 0 would read as a centred needle.
  const NavOutputs& none = svc::Navigation().GetNavOutputs();
  EXPECT_EQ(none.ToFromAndDeviation(), 0);
  EXPECT_EQ(none.GlideslopeOrNone(), -128);
  NavigationSubsystem subsystem;
  svc::ServiceSlot<svc::NavigationService>::Set(&subsystem);
  // The addresses are compared, not the contents: a reader of the slot sees the radios' live
  // record and no copy that could go stale.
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
  // Longitudes count positive to the west, so -41.0 is 41 E. The wrap returns true when the point
  // lies outside the limits.
  LatLongToWorld(&x, &z, 48.0, -41.0);
  EXPECT_TRUE(WrapToSceneryArea(&x, &z));
  LatLongToWorld(&x, &z, 48.0, -39.0);
  EXPECT_FALSE(WrapToSceneryArea(&x, &z));
  double latitude = 0, longitude = 0;
  // The point inside the limits was left where it was, so converting it back must give the
  // longitude it came from.
  subsystem.WorldToLatLong(&latitude, &longitude, x, z);
  EXPECT_NEAR(longitude, -39.0, 1e-6);
  subsystem.SetRegion(0);
  EXPECT_STREQ(gNavAidDatabase.GetFileName(NavAidKind::Vor), "na.vor");
  ResetMapProjection();
}

}  // namespace

namespace {

// Each getter returns a different value, so a mixed-up axis or field would show.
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
  // The state is taken by value while the slot is filled; the checks can then run after it is
  // emptied.
  const NavAircraftState a = NavEnv().GetAircraft();
  svc::ServiceSlot<svc::FlightModelService>::Set(nullptr);
  EXPECT_EQ(a.x, 1000);
  EXPECT_EQ(a.y, 2000);
  EXPECT_EQ(a.z, -3000);
  EXPECT_EQ(a.heading, 0x4000);
  EXPECT_EQ(a.terrainOffset, 50);
}

}  // namespace

namespace {

// Accepts whatever it is given and notes it. Loads and saves share one list, and Destroy isn't
// recorded.
class RecordingMembers : public svc::WorldMemberService {
 public:
  bool Create(svc::WorldMember member) override {
    created.push_back(member);
    return true;
  }
  void Run(svc::WorldDuty duty) override { ran.push_back(duty); }
  bool LoadSection(svc::FlightSection section, const SettingsFile&) override {
    sections.push_back(section);
    return true;
  }
  bool SaveSection(svc::FlightSection section, const SettingsFile&) override {
    sections.push_back(section);
    return true;
  }
  std::vector<svc::WorldMember> created;
  std::vector<svc::WorldDuty> ran;
  std::vector<svc::FlightSection> sections;
};

class NavigationMembersTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    ResetRadios();
  }
  void TearDown() override {
    // Runs after each test, also when the plan was never created or is already gone, so Destroy
    // has to put up with both.
    members.Destroy(svc::WorldMember::FlightPlan);
    gAutopilotPanel = AutopilotPanel();
    ResetRadios();
    ScratchTest::TearDown();
  }
  FakeNavEnvironment env;
  RecordingMembers next;
  // Declared after next, whose address it keeps, so it is built later and destroyed first.
  NavigationWorldMembers members{&next};
};

// The world's plan is navigation's member: created, ticked and dropped here, while every
// other member, duty and section reaches the service installed before.
TEST_F(NavigationMembersTest, ThePlanIsTheWorldsMemberAndTheRestGoOn) {
  EXPECT_TRUE(members.Create(svc::WorldMember::FlightPlan));
  EXPECT_TRUE(WorldHasFlightPlan());
  EXPECT_TRUE(members.Create(svc::WorldMember::Sky));
  // Sky alone was passed on; the flight plan's creation stopped here.
  EXPECT_EQ(next.created, std::vector<svc::WorldMember>{svc::WorldMember::Sky});

  // Two nodes at one place: the short first leg is flown at the first tracking tick.
  gFlightPlan.InsertNode(plannode::kIntersection, "ALPHA", 0);
  gFlightPlan.InsertNode(plannode::kIntersection, "BRAVO", 1);
  gFlightPlan.SetCurrentNode(0);
  members.Run(svc::WorldDuty::FlightPlanTrack);
  EXPECT_EQ(gFlightPlan.GetCurrentNode(), 0);  // not while the plan is inactive
  gFlightPlan.SetActive(1);
  members.Run(svc::WorldDuty::FlightPlanTrack);
  EXPECT_EQ(gFlightPlan.GetCurrentNode(), 1);

  // Any value but 0 would do: it shows that navigation does work of its own in these duties.
  gAutopilotPanel.leverPosition = 2;
  members.Run(svc::WorldDuty::NavRetuneStep);
  members.Run(svc::WorldDuty::WeatherUpdate);
  EXPECT_EQ(gAutopilotPanel.leverPosition, 0);
  // NavRetuneStep is both handled here and passed on, unlike FlightPlanTrack, which ran twice
  // above and is missing from this list.
  EXPECT_EQ(next.ran, (std::vector<svc::WorldDuty>{svc::WorldDuty::NavRetuneStep,
                                                   svc::WorldDuty::WeatherUpdate}));

  members.Destroy(svc::WorldMember::FlightPlan);
  EXPECT_FALSE(WorldHasFlightPlan());
  EXPECT_FALSE(gFlightPlan.IsActive());
}

// [NavAids] is the radios' section: saved, then loaded back into tuned radios.
TEST_F(NavigationMembersTest, NavAidsSectionIsTheRadios) {
  SettingsFile file((work_ + "\\flight.flt").c_str());
  gRadioPanel.nav1Radio.SetActiveFrequency(1130);
  ASSERT_TRUE(members.SaveSection(svc::FlightSection::NavAids, file));
  EXPECT_EQ(file.GetInt("NavAids", "nav1", 0), 1130);
  // Overwrites the head, so that 1130 can come back only through the section.
  gRadioPanel.nav1Radio.SetActiveFrequency(1000);
  ASSERT_TRUE(members.LoadSection(svc::FlightSection::NavAids, file));
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveValue(), 1130);
  members.LoadSection(svc::FlightSection::Weather, file);
  // The NavAids save and load above left no trace in the next service.
  EXPECT_EQ(next.sections, std::vector<svc::FlightSection>{svc::FlightSection::Weather});
}

}  // namespace
