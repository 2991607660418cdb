/*
 * Exercises the link between the cockpit panel's radio heads and the navigation radios' own
 * records, which meet only through installed hooks. Before a draw the records are copied to the
 * heads, after it the button states the heads have cleared are copied back, and panel clicks go
 * straight to the records. The hooks, the gauges and the environment slot are globals, so the
 * fixture saves or resets them around each test.
 */
#include "navigation/RadioStackLink.h"

#include <gtest/gtest.h>

#include "cockpit/PanelActions.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/RadioStack.h"
#include "navigation/NavEnvironment.h"
#include "navigation/RadioGauges.h"

namespace {

class RadioStackLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStack_ = GetRadioStackHooks();
    savedActions_ = GetPanelActionHooks();
    savedEnvironment_ = svc::ServiceSlot<NavEnvironment>::Installed();
    // Comes after the saving, since installing replaces the very globals that TearDown puts back.
    InstallRadioStackLink();
  }
  void TearDown() override {
    GetRadioStackHooks() = savedStack_;
    GetPanelActionHooks() = savedActions_;
    svc::ServiceSlot<NavEnvironment>::Set(savedEnvironment_);
    gMasterSwitch.switchState = gAvionicsSwitch.switchState = 0;
    gRadioPanel = RadioPanel{};
    for (PanelGauge* g : {&gCom1Radio, &gTransponder, &gNavGpsSelector, &gAudioPanelHead})
      g->pressed = 0, g->button[0] = g->button[1] = 0, g->markerLamp[0] = 0;
  }
  RadioStackHooks savedStack_;
  PanelActionHooks savedActions_;
  NavEnvironment* savedEnvironment_ = nullptr;
};

TEST_F(RadioStackLinkTest, HeadsDrawFromTheRadiosAndHandBackWhatTheDrawsPutOut) {
  RadioGauge& com1 = gRadioPanel.com1Radio;
  // The active frequency is in hundredths, so 12600 is 126.00, and the head gets its whole part
  // less 100, which is 26. The standby whole is already in that form.
  com1.SetActiveFrequency(12600);
  com1.SetStandbyWhole(24);
  com1.SetPressed(1);
  // The records count buttons and lamps from 1, the heads' arrays from 0: button 1 lands in
  // button[0] and lamp 2 in markerLamp[1].
  gRadioPanel.transponder.SetButton(1, 1);  // IDENT
  gRadioPanel.audioPanel.SetMarkerLamp(2, 1);
  GetRadioStackHooks().beforeDraw();
  EXPECT_EQ(gCom1Radio.activeWhole, 26);
  EXPECT_EQ(gCom1Radio.standbyWhole, 24);
  EXPECT_EQ(gCom1Radio.pressed, 1);
  EXPECT_EQ(gTransponder.button[0], 1);
  EXPECT_EQ(gAudioPanelHead.markerLamp[1], 1);
  // The click is over: the draws put the lamps out, and so do the radios' records.
  gCom1Radio.pressed = 0;
  gTransponder.button[0] = 0;
  GetRadioStackHooks().afterDraw();
  EXPECT_EQ(com1.IsPressed(), 0);
  EXPECT_EQ(gRadioPanel.transponder.GetButton(1), 0);
}

TEST_F(RadioStackLinkTest, PanelSelectorButtonsReachTheRadiosRecord) {
  // The two arguments are the states of buttons 1 and 2. The head itself is only checked after the
  // next beforeDraw, which brings the state back from the record.
  GetPanelActionHooks().storeNavGpsSelector(1, 0);
  EXPECT_EQ(gRadioPanel.gpsNavSwitch.GetButton(1), 1);
  EXPECT_EQ(gRadioPanel.gpsNavSwitch.GetButton(2), 0);
  GetRadioStackHooks().beforeDraw();
  EXPECT_EQ(gNavGpsSelector.GetButton(1), 1);
}

// The program's radios have power only while the panel's master and avionics switches are
// both on.
TEST_F(RadioStackLinkTest, TheRadiosTakeTheirPowerFromThePanelsSwitches) {
  struct Case {
    int16_t master, avionics;
    bool powered;
  };
  for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, 1, false},
                        Case{1, 1, true}}) {
    // The link was installed before the switches move, so the power has to be read from them at
    // each call.
    gMasterSwitch.switchState = c.master;
    gAvionicsSwitch.switchState = c.avionics;
    EXPECT_EQ(NavEnv().IsPowered(), c.powered) << c.master << " " << c.avionics;
  }
}

}  // namespace
