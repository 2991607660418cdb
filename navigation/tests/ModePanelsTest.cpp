/*
 * Presses the buttons of the autopilot and audio panels and checks what follows: which lamps
 * light, which lateral mode is set and which calls reach the autopilot, in order. The panels under
 * test are globals, so the fixture resets them around each test. A recorder is installed as the
 * autopilot service, and a fake environment supplies avionics power and aircraft type and collects
 * clicks and ident texts. Tests often clear the recorder between steps, so that a comparison
 * covers just the latest presses.
 */
#include "navigation/ModePanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/RadioGauges.h"
#include "navigation/tests/FakeNavEnvironment.h"
#include "testsupport/ScopedService.h"

namespace {

// Each recorded call appends a short tag, so comparing the whole vector checks order and count as
// well as presence.
class RecordingAutopilot : public AutopilotControls {
 public:
  void Disengage() override { calls.push_back("off"); }
  void Engage() override { calls.push_back("engage"); }
  void EngagePitchHold() override { calls.push_back("pitch"); }
  void EngageHeading() override { calls.push_back("hdg"); }
  void EngageNav() override { calls.push_back("nav"); }
  void EngageApproach() override { calls.push_back("apr"); }
  void EngageBackCourse() override { calls.push_back("bc"); }
  void EngageAltitude() override { calls.push_back("alt"); }
  void PitchUp() override { calls.push_back("up"); }
  void PitchDown() override { calls.push_back("down"); }
  // Adds no tag, so the exact call lists compared below need not allow for it.
  void MarkAttitudeGaugeDirty() override {}
  void OnRadioTuned() override { calls.push_back("atc"); }
  void StopMarkerTone() override { calls.push_back("marker"); }
  std::vector<std::string> calls;
};

class ModePanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRadios();
    // Lockout, lever position and lateral mode live in this global, and a fresh value keeps one
    // test's leftovers out of the next.
    gAutopilotPanel = AutopilotPanel();
  }
  void TearDown() override {
    ResetRadios();
    gAutopilotPanel = AutopilotPanel();
  }
  // The lit buttons as letters: A ALT, H HDG, N NAV, P APR, B BC, M AP, G GS.
  static std::string Lamps() {
    std::string out;
    for (int b = 1; b <= 7; ++b) {
      // Button b maps to letter b - 1, so the text follows button numbers, not the order of
      // presses: APR (4), BC (5) and AP (6) read "PBM".
      if (gRadioPanel.autopilotPanel.GetButton(b)) out += "AHNPBMG"[b - 1];
    }
    return out;
  }
  FakeNavEnvironment env;
  RecordingAutopilot autopilot;
  // Declared after the recorder it points to: members are destroyed in reverse order, so this goes
  // first, while the recorder still exists.
  testsupport::ScopedService<AutopilotControls> installed{&autopilot};
};

// Five presses run through modes 1 to 4 and back to 0. Back course keeps the APR lamp lit beside
// its own, and the last press leaves AP lit with pitch hold.
TEST_F(ModePanelsTest, ModeKeyWalksTheLateralModes) {
  struct Step {
    std::string lamps;
    int32_t mode;
    const char* call;
  } steps[] = {
      {"HM", 1, "hdg"}, {"NM", 2, "nav"}, {"PM", 3, "apr"}, {"PBM", 4, "bc"}, {"M", 0, "pitch"}};
  for (const Step& s : steps) {
    autopilot.calls.clear();
    gAutopilotPanel.CycleMode();
    EXPECT_EQ(Lamps(), s.lamps);
    EXPECT_EQ(gAutopilotPanel.lateralMode, s.mode);
    EXPECT_EQ(autopilot.calls, std::vector<std::string>{s.call}) << s.lamps;
  }
}

TEST_F(ModePanelsTest, MasterOffDarkensAllAndLocksOut) {
  gAutopilotPanel.PressAlt();
  gAutopilotPanel.PressApr();
  ASSERT_EQ(Lamps(), "APM");
  gAutopilotPanel.PressMaster();
  EXPECT_EQ(Lamps(), "");
  EXPECT_EQ(gAutopilotPanel.lockout, 10);
  autopilot.calls.clear();
  gAutopilotPanel.PressHdg();
  gAutopilotPanel.CycleMode();
  gAutopilotPanel.PressMaster();  // AP itself waits for the lockout too
  EXPECT_EQ(Lamps(), "");
  EXPECT_TRUE(autopilot.calls.empty());
  // Ends the lockout by hand in place of ten slow ticks; the same AP press that was ignored above
  // now engages.
  gAutopilotPanel.lockout = 0;
  gAutopilotPanel.PressMaster();
  EXPECT_EQ(Lamps(), "M");
  EXPECT_EQ(autopilot.calls, std::vector<std::string>{"pitch"});
}

// The slow duty blinks AP through the lockout and leaves it dark; without power the
// lockout ends at once. The trim lever springs back either way.
TEST_F(ModePanelsTest, SlowDutyRunsOutTheLockoutAndCentresTheLever) {
  // The first press engages, the second switches off and starts the lockout at 10.
  gAutopilotPanel.PressMaster();
  gAutopilotPanel.PressMaster();
  ASSERT_EQ(gAutopilotPanel.lockout, 10);
  std::string blinks;
  for (int i = 0; i < 10; ++i) {
    gAutopilotPanel.TickSlow();
    blinks += Lamps().empty() ? '.' : 'M';
  }
  // AP is lit after odd ticks and dark after even ones, so the tenth tick finds the count at 0 and
  // the lamp dark.
  EXPECT_EQ(blinks, "M.M.M.M.M.");
  EXPECT_EQ(gAutopilotPanel.lockout, 0);
  gAutopilotPanel.TickSlow();
  EXPECT_EQ(Lamps(), "");

  gAutopilotPanel.TrimUp();
  EXPECT_EQ(gAutopilotPanel.leverPosition, 1);
  // Starts a second lockout while the lever is still up, so one unpowered tick has to clear both.
  gAutopilotPanel.PressMaster();
  gAutopilotPanel.PressMaster();
  env.avionics = false;
  gAutopilotPanel.TickSlow();
  EXPECT_EQ(gAutopilotPanel.lockout, 0);
  EXPECT_EQ(gAutopilotPanel.leverPosition, 0);
  EXPECT_EQ(Lamps(), "");
}

TEST_F(ModePanelsTest, UnpoweredPanelLightsAndPowerEngagesWhatIsLit) {
  env.avionics = false;
  // Run once with the power off, so that the call after power comes back sees a change and not a
  // steady state.
  gAutopilotPanel.CheckPower();
  gAutopilotPanel.PressHdg();
  gAutopilotPanel.PressAlt();
  EXPECT_EQ(Lamps(), "AHM");
  EXPECT_EQ(gAutopilotPanel.lateralMode, 1);
  EXPECT_TRUE(autopilot.calls.empty());
  gAutopilotPanel.CheckPower();
  EXPECT_TRUE(autopilot.calls.empty());
  env.avionics = true;
  gAutopilotPanel.CheckPower();
  // AP is lit as well, but with HDG and ALT to engage there is no separate pitch call.
  EXPECT_EQ(autopilot.calls, (std::vector<std::string>{"hdg", "alt"}));
  gAutopilotPanel.CheckPower();  // only the return of power engages
  EXPECT_EQ(autopilot.calls.size(), 2u);
}

TEST_F(ModePanelsTest, AudioSelectorReleasesWhatNoButtonKeeps) {
  RadioGauge& audio = gRadioPanel.audioPanel;
  // With every button on at the start, the first toggle of each one is a release.
  for (int b = 1; b <= 7; ++b) audio.SetButton(b, 1);
  env.SetIdentText(IdentChannel::Nav1, "SFO", 1);
  env.SetIdentText(IdentChannel::Adf, "AT", 1);
  gAudioPanel.ToggleNav1();  // DME still on: NAV1's ident stays
  EXPECT_STREQ(env.GetIdentText(IdentChannel::Nav1), "SFO");
  gAudioPanel.ToggleNav2();
  gAudioPanel.ToggleDme();
  EXPECT_STREQ(env.GetIdentText(IdentChannel::Nav1), "");
  gAudioPanel.ToggleAdf();
  EXPECT_STREQ(env.GetIdentText(IdentChannel::Adf), "");
  gAudioPanel.ToggleMarker();
  gAudioPanel.ToggleMarker();  // on again: nothing to stop
  gAudioPanel.ToggleCom1();
  EXPECT_EQ(autopilot.calls, (std::vector<std::string>{"marker", "atc"}));
  // One click per press, with a number that belongs to the button: both marker presses give 9750,
  // whether releasing or pressing.
  EXPECT_EQ(env.clicks, (std::vector<int>{9000, 9250, 9500, 10000, 9750, 9750, 8500}));
}

}  // namespace

namespace {

// The pitch rocker of the other panels' heads moves the pitch goal only while no lateral mode
// flies, with avionics power, and never on the 172R.
TEST_F(ModePanelsTest, PitchRockerMovesThePitchGoalOnlyWithoutALateralMode) {
  env.type = 1;
  gAutopilotPanel.PitchRockerUpper();
  EXPECT_EQ(gAutopilotPanel.leverPosition, 2);
  gAutopilotPanel.PitchRockerLower();
  EXPECT_EQ(gAutopilotPanel.leverPosition, 1);
  EXPECT_EQ(autopilot.calls, (std::vector<std::string>{"up", "down"}));
  autopilot.calls.clear();
  // A zero lever makes any movement visible. The three presses that follow each close one gate
  // alone, first a lateral mode, then lost power, then type 5, and the earlier gate is reopened
  // each time.
  gAutopilotPanel.leverPosition = 0;
  gAutopilotPanel.lateralMode = lateral::kHeading;
  gAutopilotPanel.PitchRockerUpper();
  gAutopilotPanel.lateralMode = lateral::kNone;
  env.avionics = false;
  gAutopilotPanel.PitchRockerUpper();
  env.avionics = true;
  env.type = 5;
  gAutopilotPanel.PitchRockerLower();
  EXPECT_EQ(gAutopilotPanel.leverPosition, 0);
  EXPECT_TRUE(autopilot.calls.empty());
}

}  // namespace
