// The ATC dialogs run for real on the headless platform, a hook playing the user: the
// options shown and stored both ways, the altitude evaluation, the COM preset taking the
// co-pilot's radios with it, Cancel, and the traffic's see option locked once it flies.
#include <gtest/gtest.h>

#include <functional>

#include "app/Application.h"
#include "app/tests/MessageBoxDriver.h"
#include "atc/AtcState.h"
#include "atc/CoPilot.h"
#include "atc/tests/ScriptedContext.h"
#include "dialogs/atc/AtcDialogs.h"
#include "navigation/FlightPlan.h"
#include "platform/backend/Headless.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScratchFolder.h"

namespace {

using atc::gAtc;

std::function<void(plat::Hwnd)> gUser;
Dialog* gDialog = nullptr;

void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop == plat::ModalLoop::Dialog && gDialog && window == gDialog->GetWindow() && gUser) {
    gUser(window);
    return;
  }
  msgbox::Answer(loop, window);
}

void Press(plat::Hwnd dialog, int id, uint32_t code = 0) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), code),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

bool Checked(plat::Hwnd dialog, int id) {
  return plat::IsDlgButtonChecked(dialog, id) == plat::kBstChecked;
}

void Click(plat::Hwnd dialog, int id) {
  plat::CheckDlgButton(dialog, id, Checked(dialog, id) ? plat::kBstUnchecked : plat::kBstChecked);
  Press(dialog, id);
}

class AtcDialogsTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    savedLibrary_ = gApplication.resourceLibrary;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    msgbox::Reset();
    plat::InitCommonControls();
    plat::headless::SetModalHook(&Hook, nullptr);
    gAtc = atc::AtcGlobals();
    atc::gAtcPilot = atc::AtcPilotState();
    gCoPilot = CoPilot();
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    gUser = nullptr;
    gDialog = nullptr;
    gApplication.resourceLibrary = savedLibrary_;
    gCoPilot = CoPilot();
    ScratchTest::TearDown();
  }
  intptr_t Run(Dialog& dialog, std::function<void(plat::Hwnd)> user) {
    gDialog = &dialog;
    gUser = std::move(user);
    return dialog.DoModal(nullptr);
  }
  // A dialogue at departure control, where an altitude may be asked for.
  void AtDepartureControl() {
    gAtc.atcOn = 1;
    atc::gAtcPilot.spSeq = atc::kDeparture;
    atc::gAtcPilot.spPos = 4;
  }
  atctest::ScriptedWorld world;
  plat::Hinstance savedLibrary_ = nullptr;
};

TEST_F(AtcDialogsTest, TheAltitudeIsBroughtToACruisingLevelWithinTheLimits) {
  struct Case {
    int type;
    bool ifr;
    uint32_t typed;
    bool fromEdit;
    int expected;
  } const cases[] = {{5, false, 15000, true, 13000}, {2, false, 32000, true, 30000},
                     {5, false, 4500, true, 4500},   {5, false, 4500, false, 5500},
                     {5, false, 1000, true, 2500},   {5, true, 1000, true, 2000}};
  for (const Case& c : cases) {
    world.context.type = c.type;
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    if (c.ifr) {
      gFlightPlan.InsertNode(plannode::kAirport, "KOAK", 0);
      gFlightPlan.InsertNode(plannode::kAirport, "KSFO", 1);
      gFlightPlan.SetIFR(1);
      gFlightPlan.SetActive(1);
    }
    EXPECT_EQ(ATCCommunicationDialog::EvaluateAltitude(c.typed, c.fromEdit), c.expected)
        << c.type << " " << c.typed << " " << c.fromEdit;
  }
  gFlightPlan.Clear();
  gFlightPlan.SetActive(0);
}

TEST_F(AtcDialogsTest, TheOptionsShowAndStoreBothWays) {
  gAtc.tandgo = 1;
  gAtc.lHand = 1;
  gAtc.reqClosed = 0;
  gAtc.listen = 1;
  gAtc.autoTaxi = 0;
  gAtc.presetCom = 1;
  gCoPilot.radios = 1;
  AtDepartureControl();
  ATCCommunicationDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  EXPECT_TRUE(Checked(w, IDC_ATC_TOUCH_AND_GO));
                  EXPECT_FALSE(Checked(w, IDC_ATC_FULL_STOP));
                  EXPECT_TRUE(Checked(w, IDC_ATC_LEFT_HAND));
                  EXPECT_FALSE(Checked(w, IDC_ATC_AUTO_TAXI));
                  EXPECT_EQ(plat::GetDlgItemInt(w, IDC_ATC_ALTITUDE, nullptr, false), 2500u);
                  Click(w, IDC_ATC_LEFT_HAND);  // cleared: right hand takes over
                  EXPECT_TRUE(Checked(w, IDC_ATC_RIGHT_HAND));
                  Click(w, IDC_ATC_FULL_STOP);
                  EXPECT_FALSE(Checked(w, IDC_ATC_TOUCH_AND_GO));
                  Click(w, IDC_ATC_CLOSED_TRAFFIC);
                  Click(w, IDC_ATC_AUTO_TAXI);
                  Click(w, IDC_ATC_PRESET_COM);
                  Press(w, plat::kIdOk);
                }),
            1);
  EXPECT_EQ(gAtc.tandgo, 0);
  EXPECT_EQ(gAtc.lHand, 0);
  EXPECT_EQ(gAtc.reqClosed, 1);
  EXPECT_EQ(gAtc.listen, 1);
  EXPECT_EQ(gAtc.autoTaxi, 1);
  EXPECT_EQ(gAtc.presetCom, 0);
  EXPECT_EQ(gCoPilot.radios, 0);  // the preset cleared takes the co-pilot's radios with it
}

TEST_F(AtcDialogsTest, CancelChangesNoOptionButTheRequestsStay) {
  gAtc.tandgo = 0;
  gAtc.lHand = 1;
  ATCCommunicationDialog dialog;
  EXPECT_EQ(Run(dialog,
                [](plat::Hwnd w) {
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(w, IDC_ATC_ALTITUDE)));
                  Click(w, IDC_ATC_TOUCH_AND_GO);
                  Click(w, IDC_ATC_RIGHT_HAND);
                  Press(w, IDC_ATC_REPEAT);
                  Press(w, plat::kIdCancel);
                }),
            0);
  EXPECT_EQ(gAtc.tandgo, 0);
  EXPECT_EQ(gAtc.lHand, 1);
  EXPECT_EQ(gAtc.repMsg, 1);
}

TEST_F(AtcDialogsTest, TheSeeTrafficOptionIsLockedWhileTrafficFlies) {
  for (int flying : {0, 1}) {
    gAtc.vPilots = flying;
    gAtc.seeVP = gAtc.listenVP = 1;
    AirTrafficDialog dialog;
    EXPECT_EQ(Run(dialog,
                  [](plat::Hwnd w) {
                    EXPECT_TRUE(Checked(w, IDC_TRAFFIC_SEE));
                    Click(w, IDC_TRAFFIC_SEE);
                    Click(w, IDC_TRAFFIC_HEAR);
                    Press(w, plat::kIdOk);
                  }),
              1);
    EXPECT_EQ(gAtc.listenVP, 0);
    EXPECT_EQ(gAtc.seeVP, flying ? 1 : 0) << flying;
  }
}

}  // namespace
