// The loading, reliability and partial-panel dialogs run headless, a hook playing the user:
// each writes the aircraft's state on OK only, the loading dialog shows the lowered payload
// after an over-full tank, and the partial panel covers and uncovers the instruments.
#include <gtest/gtest.h>

#include "aircraft/SystemReliability.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "cockpit/PartialPanel.h"
#include "dialogs/aircraft/AircraftDialogs.h"
#include "dialogs/options/tests/DialogUser.h"
#include "platform/controls/Edit.h"
#include "resources/common/ids.h"

namespace {

using dialoguser::Check;
using dialoguser::Press;
using dialoguser::SetTrackbar;

class AircraftDialogsTest : public dialoguser::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    saved_ = gFlightModelState;
    gFlightModelState.FMDWeight = 767;
    gFlightModelState.FMMXGW = 1111;
    gFlightModelState.FMMXFW = 157;
    gFlightModelState.FMFuel1 = 30 * 256 + 5;
    gFlightModelState.FMFuel2 = 30 * 256 + 9;
    gFlightModelState.FMPLoad = 300;
    for (int i = 0; i < PartialPanel::kCount; ++i) PartialPanel::SetHidden(i, 0);
  }
  void TearDown() override {
    gFlightModelState = saved_;
    for (int i = 0; i < PartialPanel::kCount; ++i) PartialPanel::SetHidden(i, 0);
    DialogTest::TearDown();
  }
  template <typename D>
  intptr_t Run(std::function<void(plat::Hwnd)> user) {
    dialoguser::Next() = std::move(user);
    D dialog;
    return dialog.DoModal(nullptr);
  }
  FlightModelState saved_;
};

void Type(plat::Hwnd d, int edit, uint32_t value) {
  plat::SetDlgItemInt(d, edit, value, false);
  Press(d, edit, plat::kEnKillFocus);
}

TEST_F(AircraftDialogsTest, LoadingTakesEffectOnOkOnly) {
  EXPECT_EQ(Run<FuelAndCabinLoadingDialog>([](plat::Hwnd d) {
              Type(d, IDC_LOAD_LEFT, 90);
              Press(d, plat::kIdCancel);
            }),
            0);
  EXPECT_EQ(gFlightModelState.FMFuel1, 30 * 256 + 5);
  EXPECT_EQ(gFlightModelState.FMPLoad, 300);

  uint32_t shownPayload = 0;
  EXPECT_EQ(Run<FuelAndCabinLoadingDialog>([&](plat::Hwnd d) {
              Type(d, IDC_LOAD_RIGHT, 11);  // the shown gallons: left untouched
              Type(d, IDC_LOAD_LEFT, 90);   // over capacity: the tank is full
              shownPayload = plat::GetDlgItemInt(d, IDC_LOAD_PAYLOAD, nullptr, false);
              Press(d, plat::kIdOk);
            }),
            1);
  EXPECT_EQ(gFlightModelState.FMFuel1, 78 * 256);
  EXPECT_EQ(gFlightModelState.FMFuel2, 30 * 256 + 9);
  // 767 + 78 + 30 = 875 leaves 236 kg of the 300 typed before.
  EXPECT_EQ(gFlightModelState.FMPLoad, 236);
  EXPECT_EQ(shownPayload, 520u);  // 236 kg in pounds
  EXPECT_EQ(gFuelTank1, 78.0 * 256);
}

TEST_F(AircraftDialogsTest, ReliabilityIsWrittenOnOkOnly) {
  SystemReliability::SetVacuumPercent(80);
  SystemReliability::SetAdfMayFail(1);
  auto edit = [](int finish) {
    return [finish](plat::Hwnd d) {
      SetTrackbar(d, IDC_REL_VACUUM, 25);
      Check(d, IDC_REL_ADF, false);
      Press(d, finish);
    };
  };
  EXPECT_EQ(Run<SystemReliabilityDialog>(edit(IDC_CLOSE_BUTTON)), 0);
  EXPECT_EQ(SystemReliability::GetVacuumPercent(), 80);
  EXPECT_EQ(SystemReliability::GetAdfMayFail(), 1);
  EXPECT_EQ(Run<SystemReliabilityDialog>(edit(plat::kIdOk)), 1);
  EXPECT_EQ(SystemReliability::GetVacuumPercent(), 25);
  EXPECT_EQ(SystemReliability::GetAdfMayFail(), 0);
}

TEST_F(AircraftDialogsTest, PartialPanelCoversOnOkOnly) {
  auto cover = [](int finish) {
    return [finish](plat::Hwnd d) {
      Check(d, IDC_PP_AIRSPEED, true);
      Check(d, IDC_PP_HEADING, true);
      Press(d, finish);
    };
  };
  EXPECT_EQ(Run<PartialPanelDialog>(cover(plat::kIdCancel)), 0);
  EXPECT_EQ(PartialPanel::IsHidden(PartialPanel::kAirspeed), 0);
  EXPECT_EQ(Run<PartialPanelDialog>(cover(plat::kIdOk)), 1);
  EXPECT_NE(PartialPanel::IsHidden(PartialPanel::kAirspeed), 0);
  EXPECT_NE(PartialPanel::IsHidden(PartialPanel::kHeading), 0);
  EXPECT_EQ(PartialPanel::IsHidden(PartialPanel::kAltimeter), 0);
  // The next opening shows the covers; unchecking one uncovers it.
  EXPECT_EQ(Run<PartialPanelDialog>([](plat::Hwnd d) {
              EXPECT_EQ(plat::IsDlgButtonChecked(d, IDC_PP_HEADING), plat::kBstChecked);
              Check(d, IDC_PP_HEADING, false);
              Press(d, plat::kIdOk);
            }),
            1);
  EXPECT_EQ(PartialPanel::IsHidden(PartialPanel::kHeading), 0);
  EXPECT_NE(PartialPanel::IsHidden(PartialPanel::kAirspeed), 0);
}

}  // namespace
