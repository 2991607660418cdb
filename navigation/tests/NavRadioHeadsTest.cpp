/*
 * Plays the pilot's hand on the radio heads: each test sets a head's digits, turns a knob or runs
 * a key action, and reads the head back. Knob and key calls go through gNavRadios to whichever
 * head is selected, so a selection has to come before them. Frequencies are whole part times 100
 * plus fraction, without the leading 100 MHz: 1130 is 111.30. The later tests load and save flight
 * sections. Panel and radios are globals shared by the tests, which is why the fixture resets them
 * on both sides.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyTables.h"
#include "cockpit/PanelGauge.h"
#include "navigation/RadioGauges.h"
#include "navigation/RadioHeadKeys.h"
#include "navigation/tests/FakeNavEnvironment.h"

namespace {

class NavRadioHeadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRadios(); }
  void TearDown() override {
    ResetRadios();
    // The error_code form of remove reports a failure instead of throwing, so a test that never
    // wrote a flight still tears down.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }

  // A settings file of its own for each test, by full path.
  std::string FlightPath(const char* text) {
    // The test's name keeps the files of different tests apart. A second call within one test
    // overwrites the first file.
    path_ =
        (std::filesystem::temp_directory_path() /
         ("kestro_navaids_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
          "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".flt"))
            .string();
    // Binary mode keeps the \r\n in the texts as written.
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
    return path_;
  }

  // Feeds the database one VOR as a file image: a 4-byte count, then the raw record. The key
  // carries the leading 100 MHz that a head leaves out, so key 11390 answers to a head showing
  // 1390.
  void LoadVor(const char* ident, int16_t key) {
    VorRecord r{};
    std::strncpy(r.ident, ident, sizeof r.ident);
    r.key = key;
    r.flags = station::kVorType | station::kHighAltitude;
    std::vector<uint8_t> image(4 + sizeof r);
    const int32_t one = 1;
    std::memcpy(image.data(), &one, 4);
    std::memcpy(image.data() + 4, &r, sizeof r);
    // A failed ASSERT leaves just this helper; the calling test runs on without the station.
    ASSERT_TRUE(gNavAidDatabase.ParseVors(image.data(), image.size()));
  }

  FakeNavEnvironment env;
  std::string path_;
};

TEST_F(NavRadioHeadsTest, NavKnobsWrapWithinTheBand) {
  RadioGauge& nav = gRadioPanel.nav1Radio;
  gNavRadios.SelectNav1();
  // The two knobs wrap separately and never carry. The small one steps the fraction by 5: 1795
  // goes to 1700, not 1800. The large one steps the MHz from 17 round to 8 and keeps the fraction:
  // 1795 goes to 895, which is 108.95.
  struct Case {
    int standby;
    const char* action;
    int expected;
  } cases[] = {
      {1795, "NavKHzUp", 1700},  {1795, "NavMHzUp", 895},  {800, "NavKHzDown", 895},
      {800, "NavMHzDown", 1700}, {1130, "NavKHzUp", 1135}, {1130, "NavMHzDown", 1030},
  };
  for (const Case& c : cases) {
    nav.SetStandbyFrequency(c.standby);
    ASSERT_TRUE(gNavRadios.RunKeyAction(c.action));
    EXPECT_EQ(nav.GetStandbyValue(), c.expected) << c.standby << " " << c.action;
    EXPECT_EQ(nav.IsFrequencyChanged(), 1);
  }
  // In bearing mode the knobs leave the frequency alone.
  nav.SetBearingShown(1);
  nav.SetStandbyFrequency(1130);
  gNavRadios.TuneFineUp();
  EXPECT_EQ(nav.GetStandbyValue(), 1130);
}

TEST_F(NavRadioHeadsTest, AdfKnobsAndTheSelectionMovesOn) {
  RadioGauge& adf = gRadioPanel.adfRadio;
  gNavRadios.SelectNav2();
  gNavRadios.SelectAdf();
  // Selecting the ADF drops NAV2's selection, so the knob calls below reach one head.
  EXPECT_EQ(gRadioPanel.nav2Radio.IsSelected(), 0);
  EXPECT_EQ(adf.IsSelected(), 1);
  // The small knob turns the last two digits without a carry, 1999 to 1900. The large knob turns
  // the hundreds from 19 round to 0, and a small step down from 0 gives 99.
  adf.SetStandbyFrequency(1999);
  gNavRadios.TuneFineUp();
  EXPECT_EQ(adf.GetStandbyValue(), 1900);
  gNavRadios.TuneCoarseUp();
  EXPECT_EQ(adf.GetStandbyValue(), 0);
  gNavRadios.TuneFineDown();
  EXPECT_EQ(adf.GetStandbyValue(), 99);
}

TEST_F(NavRadioHeadsTest, ComAndTransponderSteps) {
  RadioGauge com;
  // COM steps are 2.5 in the fraction, but the integer fraction drops the half and the fine tune
  // keeps it. Down from 00 the tune runs 97.5, 95.0, 92.5, and the head reads 97, 95, 92. Stepping
  // from the truncated 97 would drift off the channels.
  com.SetStandbyFrequency(1800);
  com.StandbyFractionDown();
  EXPECT_EQ(com.GetStandbyFraction(), 97);
  EXPECT_DOUBLE_EQ(com.GetFineTune(), 97.5);
  com.StandbyFractionUp();
  EXPECT_EQ(com.GetStandbyFraction(), 0);
  com.StandbyFractionDown();
  com.StandbyFractionDown();
  EXPECT_EQ(com.GetStandbyFraction(), 95);
  com.StandbyFractionDown();
  EXPECT_EQ(com.GetStandbyFraction(), 92);
  // The MHz wrap from 35 to 8, which differs from the NAV heads' turn at 17.
  com.SetStandbyWhole(35);
  com.StandbyWholeUp();
  EXPECT_EQ(com.GetStandbyWhole(), 8);

  // Each code pair counts in octal, as a transponder digit runs from 0 to 7: 7 up is 10, 70 down
  // is 67, and 77 up starts again at 0.
  struct Case {
    int from;
    int step;
    int to;
  } cases[] = {{70, -1, 67}, {77, 1, 0}, {0, -1, 77}, {7, 1, 10}, {10, -1, 7}, {17, 1, 20}};
  for (const Case& c : cases) {
    RadioGauge x;
    x.SetActiveWhole(static_cast<int16_t>(c.from));
    // Both pairs start from the same value and are stepped together. A carry between them would
    // show at 77, where the high pair would end at 1 instead of 0.
    x.SetActiveFraction(static_cast<int16_t>(c.from));
    if (c.step > 0) {
      x.CodeHighUp();
      x.CodeLowUp();
    } else {
      x.CodeHighDown();
      x.CodeLowDown();
    }
    EXPECT_EQ(x.GetActiveWhole(), c.to) << c.from;
    EXPECT_EQ(x.GetActiveFraction(), c.to) << c.from;
  }
}

// The flip-flop swaps and re-tunes at once; the fine tune follows the new standby fraction.
TEST_F(NavRadioHeadsTest, FlipFlopSwapsAndRetunes) {
  LoadVor("OSI", 11390);
  RadioGauge& nav = gRadioPanel.nav1Radio;
  nav.SetActiveFrequency(1030);
  nav.SetStandbyFrequency(1390);
  gNavRadios.SelectNav1();
  // No Update or RetuneStep follows, so the receiving bit can come only from the swap's own retune
  // to 1390.
  gNavRadios.RunKeyAction("NavFlipStandby");
  EXPECT_EQ(nav.GetActiveValue(), 1390);
  EXPECT_EQ(nav.GetStandbyValue(), 1030);
  EXPECT_EQ(gNavRadios.GetReceivingBits() & nav_bits::kNav1, nav_bits::kNav1);
  EXPECT_EQ(env.clicks, std::vector<int>{8300});

  // The swap runs in two halves, whole parts and fractions. The fraction 72 stands for 72.5, so
  // the fine tune has to be rebuilt from it; the 0 of the old standby 2400 would put the next step
  // on a wrong channel.
  RadioGauge com;
  com.SetActiveFrequency(1872);
  com.SetStandbyFrequency(2400);
  com.SwapWholeParts();
  com.SwapFractions();
  EXPECT_EQ(com.GetStandbyFraction(), 72);
  EXPECT_DOUBLE_EQ(com.GetFineTune(), 72.5);
}

// The bug goes round the circle and the autopilot follows it.
TEST_F(NavRadioHeadsTest, HeadingBugWrapsModulo360) {
  HeadingCard& hsi = gRadioPanel.headingCard;
  // With the heading card selected, the NAV knob actions turn its bug: the MHz knob by 10 degrees,
  // the kHz knob by 1.
  hsi.Select();
  struct Case {
    int from;
    const char* action;
    int to;
  } cases[] = {
      {355, "NavMHzUp", 5}, {5, "NavMHzDown", 355}, {359, "NavKHzUp", 0}, {0, "NavKHzDown", 359}};
  for (const Case& c : cases) {
    hsi.SetHeadingBug(static_cast<int16_t>(c.from));
    gNavRadios.RunKeyAction(c.action);
    EXPECT_EQ(hsi.GetHeadingBug(), c.to) << c.from;
    // The autopilot takes the bug as a 16-bit angle, 65536 to the circle or about 182.04 per
    // degree, cut to a whole number: 5 degrees is 910.
    EXPECT_EQ(env.autopilotBug, static_cast<int>(c.to * 182.04));
  }
}

TEST_F(NavRadioHeadsTest, DmeKnobStepsTheSelector) {
  RadioGauge& dme = gRadioPanel.dmeIndicator;
  dme.SetButton(radio_button::kDmeN1, 1);
  gNavRadios.SelectDme();
  const char* modes[] = {"N1", "HOLD", "N2"};
  // N1 is also the answer when no button is down, so the N1 check alone doesn't prove that button
  // is pressed.
  auto mode = [&] {
    if (dme.GetButton(radio_button::kDmeHold)) return modes[1];
    if (dme.GetButton(radio_button::kDmeN2)) return modes[2];
    return modes[0];
  };
  // The large knob goes round N1, HOLD, N2 and back to N1; one step down from N1 therefore lands
  // on N2.
  gNavRadios.TuneCoarseUp();
  EXPECT_STREQ(mode(), "HOLD");
  gNavRadios.Update();  // engages the hold latch
  EXPECT_EQ(gNavRadios.GetHoldLatch(), 1);
  gNavRadios.TuneCoarseUp();
  EXPECT_STREQ(mode(), "N2");
  EXPECT_EQ(gNavRadios.GetHoldLatch(), 0);  // leaving HOLD releases the latch
  gNavRadios.TuneCoarseUp();
  EXPECT_STREQ(mode(), "N1");
  gNavRadios.TuneCoarseDown();
  EXPECT_STREQ(mode(), "N2");
  gNavRadios.TuneFineUp();  // the small knob does nothing on the DME
  EXPECT_STREQ(mode(), "N2");
  // Four large steps, four clicks: the small knob's turn is silent as well as without effect.
  EXPECT_EQ(env.clicks.size(), 4u);
}

TEST_F(NavRadioHeadsTest, CourseKnobsSetTheObs) {
  gNavRadios.SelectNav1();
  // A CDI's course is 360 minus its card heading, so the card at 360 reads as course 0 and one
  // step up gives 1. NAV2's card at 270 below stands for 90 and steps to 91.
  gRadioPanel.nav1Cdi.SetCardHeading(360);  // OBS 360
  gNavRadios.RunKeyAction("OBSUp");
  EXPECT_EQ(gNavRadios.GetObs1(), 1);
  gNavRadios.RunKeyAction("OBSDown");
  gNavRadios.RunKeyAction("OBSDown");
  EXPECT_EQ(gNavRadios.GetObs1(), 359);
  // The course angle is rounded to the nearest unit, where the heading bug's is cut off.
  EXPECT_EQ(gNavRadios.GetOutputs().obs1Angle, static_cast<uint16_t>(359 * 182.04 + 0.5));
  env.type = 2;  // an HSI aircraft turns the HSI course
  // The HSI holds the course itself, not its complement. OBS 1 stood at 359 before, so the 1 below
  // shows that the knob copies the new course across at once.
  gRadioPanel.headingCard.SetCourse(360);
  gNavRadios.CourseUp();
  EXPECT_EQ(gRadioPanel.headingCard.GetCourse(), 1);
  EXPECT_EQ(gNavRadios.GetObs1(), 1);
  gNavRadios.SelectNav2();
  gRadioPanel.nav2Cdi.SetCardHeading(270);
  gNavRadios.CourseUp();
  EXPECT_EQ(gNavRadios.GetObs2(), 91);
}

TEST_F(NavRadioHeadsTest, IdentSwitchFollowsTheButton) {
  gNavRadios.SelectAdf();
  gNavRadios.ToggleIdent();
  EXPECT_EQ(gNavRadios.adfIdentSwitch, 1);
  EXPECT_EQ(gRadioPanel.adfRadio.GetButton(radio_button::kIdent), 1);
  // A text is put on the channel first, so that the empty one below proves switching off silences
  // the ident without waiting for an Update.
  env.SetIdentText(IdentChannel::Adf, "AT", 1);
  gNavRadios.ToggleIdent();
  EXPECT_EQ(gNavRadios.adfIdentSwitch, 0);
  EXPECT_STREQ(env.GetIdentText(IdentChannel::Adf), "");
  // False tells the caller that the action isn't the radios' own and may be passed on.
  EXPECT_FALSE(gNavRadios.RunKeyAction("AutoPilotMaster"));
}

// A flight without [NavAids] starts the NAV heads inside their band.
TEST_F(NavRadioHeadsTest, MissingSectionGivesTheDefaults) {
  SettingsFile file(FlightPath("[Aircraft]\r\ntype=0\r\n").c_str());
  gNavRadios.LoadState(file);
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveWhole(), 10);  // 110.00
  // A bare 0 would read as 100.00, under the NAV band, so a missing key needs 1000 here, while the
  // ADF can start at 0.
  EXPECT_EQ(gRadioPanel.nav2Radio.GetStandbyValue(), 1000);
  EXPECT_EQ(gRadioPanel.com1Radio.GetActiveValue(), 2400);  // 124.00
  EXPECT_EQ(gRadioPanel.transponder.GetActiveValue(), 1200);
  EXPECT_EQ(gRadioPanel.adfRadio.GetActiveValue(), 0);
}

// The audio buttons come from [Panel], which the cockpit read into its head just before.
TEST_F(NavRadioHeadsTest, TheAudioButtonsTheCockpitLoadedReachTheRadios) {
  SettingsFile file(FlightPath("[Panel]\r\naudioMixCom1=1\r\naudioMixADF=1\r\n").c_str());
  // Index 0 is COM1 and index 6 the ADF.
  for (int n = 0; n < 7; ++n) gAudioPanelHead.button[n] = n == 0 || n == 6;
  // NAV1 is pressed beforehand to show that loading also releases buttons, not just presses them.
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioNav1, 1);
  gNavRadios.LoadState(file);
  EXPECT_EQ(gRadioPanel.audioPanel.GetButton(radio_button::kAudioCom1), 1);
  EXPECT_EQ(gRadioPanel.audioPanel.GetButton(radio_button::kAudioAdf), 1);
  EXPECT_EQ(gRadioPanel.audioPanel.GetButton(radio_button::kAudioNav1), 0);
  for (int32_t& b : gAudioPanelHead.button) b = 0;
}

// Values outside a head's band load as its default: a stored 1800 is 118.00, no NAV channel.
TEST_F(NavRadioHeadsTest, OutOfBandValuesLoadAsDefaults) {
  // Each key is judged alone: adf=2500 lies above 1999 and becomes 0, while adfStandby=362 stays.
  // nav2=11390 is taken with its leading 100 MHz removed. xpndr=1280 has an 8, no octal digit, and
  // falls back to 1200.
  SettingsFile file(FlightPath("[NavAids]\r\nnav1=1800\r\nnav2=11390\r\ncom1=4000\r\n"
                               "com2=1875\r\nxpndr=1280\r\nadf=2500\r\nadfStandby=362\r\n")
                        .c_str());
  gNavRadios.LoadState(file);
  EXPECT_EQ(gRadioPanel.nav1Radio.GetActiveValue(), 1000);
  EXPECT_EQ(gRadioPanel.nav2Radio.GetActiveValue(), 1390);
  EXPECT_EQ(gRadioPanel.com1Radio.GetActiveValue(), 2400);
  EXPECT_EQ(gRadioPanel.com2Radio.GetActiveValue(), 1875);
  EXPECT_EQ(gRadioPanel.transponder.GetActiveValue(), 1200);
  EXPECT_EQ(gRadioPanel.adfRadio.GetActiveValue(), 0);
  EXPECT_EQ(gRadioPanel.adfRadio.GetStandbyValue(), 362);
}

// Saving writes every key; loading it back restores the heads, sets the ADF ident switch
// from its button and finds the stations at once.
TEST_F(NavRadioHeadsTest, SectionRoundTripsAndRetunes) {
  LoadVor("OSI", 11390);
  RadioPanel& p = gRadioPanel;
  p.nav1Radio.SetActiveFrequency(1390);
  p.nav1Radio.SetStandbyFrequency(1030);
  p.nav2Radio.SetActiveFrequency(1390);
  p.com1Radio.SetActiveFrequency(1885);
  p.com2Radio.SetStandbyFrequency(3527);
  p.transponder.SetActiveFrequency(4521);
  p.adfRadio.SetActiveFrequency(362);
  p.adfRadio.SetButton(radio_button::kIdent, 1);
  p.nav1Cdi.SetCardHeading(150);
  p.headingCard.SetHeadingBug(275);
  p.rmiGauge.SetButton(2, 1);
  gNavRadios.nav2IdentSwitch = 1;
  // Brings the course in line with the card set above, 360 - 150 = 210, before it is saved.
  gNavRadios.SyncObs();
  SettingsFile file(FlightPath("").c_str());
  ASSERT_TRUE(gNavRadios.SaveState(file));
  EXPECT_EQ(file.GetInt("NavAids", "vor1_obs_setting", -1), 210);

  ResetRadios();
  // The station has to be in the database before LoadState, which tunes the receivers as it loads.
  LoadVor("OSI", 11390);
  gNavRadios.LoadState(file);
  EXPECT_EQ(p.nav1Radio.GetActiveValue(), 1390);
  EXPECT_EQ(p.nav1Radio.GetStandbyValue(), 1030);
  EXPECT_EQ(p.com1Radio.GetActiveValue(), 1885);
  EXPECT_EQ(p.com2Radio.GetStandbyValue(), 3527);
  EXPECT_EQ(p.transponder.GetActiveValue(), 4521);
  EXPECT_EQ(p.adfRadio.GetActiveValue(), 362);
  EXPECT_EQ(p.nav1Cdi.GetCardHeading(), 150);
  EXPECT_EQ(p.headingCard.GetHeadingBug(), 275);
  EXPECT_EQ(p.rmiGauge.GetButton(2), 1);
  EXPECT_EQ(gNavRadios.nav2IdentSwitch, 1);
  EXPECT_EQ(gNavRadios.adfIdentSwitch, 1);
  EXPECT_EQ(gNavRadios.GetObs1(), 210);
  EXPECT_EQ(gNavRadios.GetReceivingBits(), nav_bits::kNav1 | nav_bits::kNav2);
  EXPECT_STREQ(gNavRadios.GetStation(1).ident, "OSI");
}

// The radio key commands on the panel's heads: Ctrl+2 selects COM2 alone (NAV1 and the HSI
// card lose their selection), Ctrl+= wraps its standby MHz, Ctrl+S swaps it in; Ctrl+3 and
// Ctrl+V set 1200, and a digit step turns the VFR button off again.
TEST_F(NavRadioHeadsTest, RadioKeyCommandsTuneThePanelHeads) {
  PanelRadioHeads heads;
  // The slot keeps a pointer to the local heads, so it must be cleared before they go out of
  // scope. The checks in this test are all EXPECT for that reason: an ASSERT would return past the
  // clean-up at the end.
  svc::ServiceSlot<svc::RadioHeadService>::Set(&heads);
  RegisterKeyBindingTables(false);
  RadioPanel& p = gRadioPanel;
  p.nav1Radio.Select();
  p.headingCard.Select();
  p.com2Radio.SetActiveWhole(18);
  p.com2Radio.SetStandbyWhole(35);
  DispatchKeyCommand(key::kCtrl | '2');
  EXPECT_TRUE(p.com2Radio.IsSelected());
  EXPECT_FALSE(p.nav1Radio.IsSelected());
  EXPECT_FALSE(p.headingCard.IsSelected());
  DispatchKeyCommand(key::kCtrl | 0xBB);
  EXPECT_EQ(p.com2Radio.GetStandbyWhole(), 8);
  EXPECT_TRUE(p.com2Radio.IsFrequencyChanged());
  DispatchKeyCommand(key::kCtrl | 'S');
  EXPECT_EQ(p.com2Radio.GetActiveWhole(), 8);
  EXPECT_EQ(p.com2Radio.GetStandbyWhole(), 18);
  DispatchKeyCommand(key::kCtrl | '3');
  // A code other than 12 is set first, so the 12 below can come only from Ctrl+V.
  p.transponder.SetActiveWhole(45);
  DispatchKeyCommand(key::kCtrl | 'V');
  EXPECT_EQ(p.transponder.GetActiveWhole(), 12);
  EXPECT_EQ(p.transponder.GetActiveFraction(), 0);
  EXPECT_EQ(p.transponder.GetButton(radio_button::kVfr), 1);
  DispatchKeyCommand(key::kCtrl | 0xDD);
  EXPECT_EQ(p.transponder.GetActiveFraction(), 1);
  EXPECT_EQ(p.transponder.GetButton(radio_button::kVfr), 0);
  UnregisterKeyBindingTables();
  svc::ServiceSlot<svc::RadioHeadService>::Set(nullptr);
}

}  // namespace
