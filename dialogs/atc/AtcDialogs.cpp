#include "dialogs/atc/AtcDialogs.h"

#include "atc/AirportData.h"
#include "atc/AtcContext.h"
#include "atc/AtcState.h"
#include "atc/CoPilot.h"
#include "atc/Guidance.h"
#include "navigation/FlightPlan.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

using atc::gAtc;

namespace {

constexpr uint32_t kRadioCommHelp = 20021;
constexpr uint32_t kAirTrafficHelp = 20022;

void InitAtcDialog(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(kIdcHelpButton);
}

bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

// A pair shows its second choice exactly when the option is 1.
void ShowPair(plat::Hwnd window, int first, int second, int32_t option) {
  Check(window, first, option != 1);
  Check(window, second, option == 1);
}

bool IfrPlan() { return atc::IsPlanActive() && gFlightPlan.IsIfr(); }

}  // namespace

// ---- ATCCommunicationDialog ----

ATCCommunicationDialog::ATCCommunicationDialog() : Dialog("RadioComm", PAL_RADIO_COMM) {}

int ATCCommunicationDialog::MaxAltitude() {
  const int type = atc::Context().GetAircraftType();
  return type == 0 || type == 5 ? 13000 : 30000;
}

int ATCCommunicationDialog::MinAltitude() { return IfrPlan() ? 2000 : 2500; }

int ATCCommunicationDialog::EvaluateAltitude(uint32_t typed, bool fromEdit) {
  int value = static_cast<int>(typed > 100000 ? 100000 : typed);
  if (fromEdit) value -= 1;
  value = atc::CruisingAltitude(value);
  if (value > MaxAltitude()) return MaxAltitude();
  if (value < MinAltitude()) return MinAltitude();
  return value;
}

plat::LResult ATCCommunicationDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitAtcDialog(this, window, kRadioCommHelp);
  ShowPair(window, IDC_ATC_FULL_STOP, IDC_ATC_TOUCH_AND_GO, gAtc.tandgo);
  ShowPair(window, IDC_ATC_RIGHT_HAND, IDC_ATC_LEFT_HAND, gAtc.lHand);
  Check(window, IDC_ATC_CLOSED_TRAFFIC, gAtc.reqClosed == 1);
  Check(window, IDC_ATC_LISTEN, gAtc.listen == 1);
  Check(window, IDC_ATC_AUTO_TAXI, gAtc.autoTaxi == 1);
  Check(window, IDC_ATC_PRESET_COM, gAtc.presetCom == 1);
  altitudeChanged = 0;
  if (atc::CanRequestAltitude()) {
    plat::EnableWindow(plat::GetDlgItem(window, IDC_ATC_ALTITUDE), true);
    requestedAltitude = atc::gAtcPilot.spPropAlt ? atc::gAtcPilot.spPropAlt : gAtc.ceilAlt;
    if (!requestedAltitude) requestedAltitude = IfrPlan() ? 2000 : 2500;
    plat::SetDlgItemInt(window, IDC_ATC_ALTITUDE, static_cast<uint32_t>(requestedAltitude), false);
  } else {
    plat::EnableWindow(plat::GetDlgItem(window, IDC_ATC_ALTITUDE), false);
  }
  runwayChosen = 0;
  if (atc::CanSelectRunway()) {
    plat::EnableWindow(plat::GetDlgItem(window, IDC_ATC_RUNWAYS), true);
    for (int i = 0; i < atc::kRunwayEntries; ++i) {
      char text[32] = {};
      atc::ReadAirportRecord(i, text);
      if (!text[0]) break;
      plat::SendDlgItemMessage(window, IDC_ATC_RUNWAYS, plat::kCbAddString, 0,
                               reinterpret_cast<plat::LParam>(text));
    }
    plat::SendDlgItemMessage(window, IDC_ATC_RUNWAYS, plat::kCbSetCurSel, 0, 0);
  } else {
    plat::EnableWindow(plat::GetDlgItem(window, IDC_ATC_RUNWAYS), false);
  }
  return 1;
}

void ATCCommunicationDialog::EvaluateField(bool fromEdit) {
  if (!atc::CanRequestAltitude()) return;
  altitudeChanged = 1;
  const uint32_t typed = plat::GetDlgItemInt(GetWindow(), IDC_ATC_ALTITUDE, nullptr, false);
  plat::SetDlgItemInt(GetWindow(), IDC_ATC_ALTITUDE,
                      static_cast<uint32_t>(EvaluateAltitude(typed, fromEdit)), false);
}

void ATCCommunicationDialog::Apply() {
  const plat::Hwnd w = GetWindow();
  gAtc.tandgo = Checked(w, IDC_ATC_TOUCH_AND_GO);
  gAtc.lHand = Checked(w, IDC_ATC_LEFT_HAND);
  gAtc.reqClosed = Checked(w, IDC_ATC_CLOSED_TRAFFIC);
  gAtc.listen = Checked(w, IDC_ATC_LISTEN);
  gAtc.autoTaxi = Checked(w, IDC_ATC_AUTO_TAXI);
  gAtc.presetCom = Checked(w, IDC_ATC_PRESET_COM);
  if (!gAtc.presetCom) gCoPilot.radios = 0;
  if (altitudeChanged)
    atc::RequestAltitude(
        static_cast<int>(plat::GetDlgItemInt(w, IDC_ATC_ALTITUDE, nullptr, false)));
  if (runwayChosen)
    atc::SelectRunway(
        static_cast<int>(plat::SendDlgItemMessage(w, IDC_ATC_RUNWAYS, plat::kCbGetCurSel, 0, 0)));
}

plat::LResult ATCCommunicationDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  // Each pair always holds exactly one choice: the other box follows the clicked one.
  auto pair = [&](int other) { Check(w, other, !Checked(w, id)); };
  switch (id) {
    case IDC_ATC_FULL_STOP:
      pair(IDC_ATC_TOUCH_AND_GO);
      return 1;
    case IDC_ATC_TOUCH_AND_GO:
      pair(IDC_ATC_FULL_STOP);
      return 1;
    case IDC_ATC_RIGHT_HAND:
      pair(IDC_ATC_LEFT_HAND);
      return 1;
    case IDC_ATC_LEFT_HAND:
      pair(IDC_ATC_RIGHT_HAND);
      return 1;
    case IDC_ATC_MISSED:
      gAtc.missed = 1;
      return 1;
    case IDC_ATC_CANCEL_ATC:
      gAtc.atcCan = 1;
      return 1;
    case IDC_ATC_REPEAT:
      gAtc.repMsg = 1;
      return 1;
    case IDC_ATC_RUNWAY_PICK:
    case IDC_ATC_RUNWAYS:
      runwayChosen = 1;
      return 1;
    case IDC_ATC_ALTITUDE:
      if (notifyCode == plat::kEnKillFocus) EvaluateField(true);
      return 1;
    case IDC_ATC_EVALUATE:
      EvaluateField(false);
      return 1;
    case plat::kIdOk:
      Apply();
      EndDialog(1);
      return 1;
    case plat::kIdCancel:
    case IDC_ATC_CLOSE:
      EndDialog(0);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- AirTrafficDialog ----

AirTrafficDialog::AirTrafficDialog() : Dialog("Virtual_Airspace", PAL_VIRTUAL_AIRSPACE) {}

plat::LResult AirTrafficDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitAtcDialog(this, window, kAirTrafficHelp);
  Check(window, IDC_TRAFFIC_SEE, gAtc.seeVP == 1);
  Check(window, IDC_TRAFFIC_HEAR, gAtc.listenVP == 1);
  return 1;
}

plat::LResult AirTrafficDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case plat::kIdOk:
      gAtc.listenVP = Checked(GetWindow(), IDC_TRAFFIC_HEAR);
      // Traffic already flying keeps its artifacts until the controller resets.
      if (!gAtc.vPilots) gAtc.seeVP = Checked(GetWindow(), IDC_TRAFFIC_SEE);
      EndDialog(1);
      return 1;
    case plat::kIdCancel:
    case IDC_ATC_CLOSE:
      EndDialog(0);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}
