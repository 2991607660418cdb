/*
 * Runs three dialogs that edit the aircraft's loading, its reliability settings and its instrument
 * covers. On opening, a dialog copies the current state into its controls; OK writes it back and
 * ends with 1, while Cancel or Close ends with 0 and leaves the aircraft as it was. The loading
 * dialog works on its own LoadingRecord in between, and the other two let the controls hold the
 * edits and walk tables that pair a control with its setting. Commands not handled here go on to
 * Dialog.
 */
#include "dialogs/aircraft/AircraftDialogs.h"

#include <cstdio>
#include <string>

#include "aircraft/Aircraft.h"
#include "aircraft/SystemReliability.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/World.h"
#include "app/services/UiServices.h"
#include "cockpit/PartialPanel.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr uint32_t kLoadingHelp = 20012;
constexpr uint32_t kReliabilityHelp = 20014;
constexpr uint32_t kPartialPanelHelp = 20015;

// Leaves the help topic number in the window's DWLP_USER slot, where it can be fetched with only
// the window at hand. Runs after Dialog::OnInitDialog in all three dialogs.
void InitAircraftDialog(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(IDC_HELP_BUTTON);
}

bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

bool IsDismiss(int id) { return id == plat::kIdCancel || id == IDC_CLOSE_BUTTON; }

// With no aircraft loaded the answer is 5, a type whose instruments can be covered, so the dialogs
// still open usable.
int AircraftType() {
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetType() : 5;
}

// The format is a resource text, so the compiler cannot check it: its conversions must match the
// arguments in number and type. Output past 95 characters is cut off.
template <typename... Args>
void SetFormatted(plat::Hwnd window, int id, uint32_t format, Args... args) {
  char text[96];
  std::snprintf(text, sizeof text, svc::PackText(format).c_str(), args...);
  plat::SetDlgItemText(window, id, text);
}

struct Percent {
  int control;
  int (*get)();
  void (*set)(int);
};
const Percent kPercents[] = {
    {IDC_REL_VACUUM, SystemReliability::GetVacuumPercent, SystemReliability::SetVacuumPercent},
    {IDC_REL_PITOT, SystemReliability::GetPitotStaticPercent,
     SystemReliability::SetPitotStaticPercent},
    {IDC_REL_ELECTRICAL, SystemReliability::GetElectricalPercent,
     SystemReliability::SetElectricalPercent},
    {IDC_REL_POWER, SystemReliability::GetPowerPercent, SystemReliability::SetPowerPercent},
};

struct MayFail {
  int control;
  int (*get)();
  void (*set)(int);
};
// Pastes the stem into both names, so a row cannot pair one system's getter with another's setter.
#define KESTRO_MAY_FAIL(id, Stem) \
  { id, SystemReliability::Get##Stem##MayFail, SystemReliability::Set##Stem##MayFail }
const MayFail kMayFail[] = {
    KESTRO_MAY_FAIL(IDC_REL_ATTITUDE, Attitude),
    KESTRO_MAY_FAIL(IDC_REL_HEADING, Heading),
    KESTRO_MAY_FAIL(IDC_REL_AIRSPEED, Airspeed),
    KESTRO_MAY_FAIL(IDC_REL_ALTIMETER, Altimeter),
    KESTRO_MAY_FAIL(IDC_REL_VERTICAL_SPEED, VerticalSpeed),
    KESTRO_MAY_FAIL(IDC_REL_TURN, TurnCoordinator),
    KESTRO_MAY_FAIL(IDC_REL_NAV1, Nav1),
    KESTRO_MAY_FAIL(IDC_REL_NAV2, Nav2),
    KESTRO_MAY_FAIL(IDC_REL_ADF, Adf),
    KESTRO_MAY_FAIL(IDC_REL_DME, Dme),
    KESTRO_MAY_FAIL(IDC_REL_TRANSPONDER, Transponder),
    KESTRO_MAY_FAIL(IDC_REL_LEFT_ENGINE, LeftEngine),
    KESTRO_MAY_FAIL(IDC_REL_RIGHT_ENGINE, RightEngine),
};
#undef KESTRO_MAY_FAIL

// Ties a checkbox to a PartialPanel index; the rows' order carries no meaning, as both opening and
// OK walk the whole table.
struct Cover {
  int control;
  int instrument;
};
constexpr Cover kCovers[] = {
    {IDC_PP_AIRSPEED, PartialPanel::kAirspeed},
    {IDC_PP_ATTITUDE, PartialPanel::kAttitude},
    {IDC_PP_ALTIMETER, PartialPanel::kAltimeter},
    {IDC_PP_TURN, PartialPanel::kTurnCoordinator},
    {IDC_PP_HEADING, PartialPanel::kHeading},
    {IDC_PP_VERTICAL_SPEED, PartialPanel::kVerticalSpeed},
};

}  // namespace

// ---- FuelAndCabinLoadingDialog ----

FuelAndCabinLoadingDialog::FuelAndCabinLoadingDialog() : Dialog("Loading", PAL_LOADING) {}

plat::LResult FuelAndCabinLoadingDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitAircraftDialog(this, window, kLoadingHelp);
  // Must come before the Show calls, which read the record and not the flight model.
  record.LoadFromFlightModel(gFlightModelState, AircraftType());
  // Thousands and the rest go in as two numbers, so 2400 gives 2 and 400. The text must pad the
  // second to three digits, or 2050 would read as 2,50.
  const int32_t maxPounds = LoadingRecord::ShownPounds(record.maxGrossWeight);
  SetFormatted(window, IDC_LOAD_MAX_GROSS, IDS_LOADING_MAX_GROSS, maxPounds / 1000,
               maxPounds % 1000);
  // The capacity is per tank. It is doubled after conversion, and a gallon counts as 6 pounds: 28
  // gallons a tank gives 56 gallons and 336 pounds.
  const int32_t gallons = LoadingRecord::KilogramsToGallons(record.tankCapacity) * 2;
  SetFormatted(window, IDC_LOAD_CAPACITY, IDS_LOADING_CAPACITY, gallons, gallons * 6);
  ShowTank(LoadingRecord::kLeft);
  ShowTank(LoadingRecord::kRight);
  ShowWeights();
  return 1;
}

// The edit box holds pounds for a jet and gallons for a piston aircraft, with the other unit
// beside it; tankEdited must read the box in that same unit. 20 piston gallons show 120 pounds
// alongside.
void FuelAndCabinLoadingDialog::ShowTank(LoadingRecord::Tank tank) {
  const plat::Hwnd w = GetWindow();
  const bool left = tank == LoadingRecord::kLeft;
  const int edit = left ? IDC_LOAD_LEFT : IDC_LOAD_RIGHT;
  const int other = left ? IDC_LOAD_LEFT_OTHER : IDC_LOAD_RIGHT_OTHER;
  if (record.jet) {
    plat::SetDlgItemInt(w, edit, static_cast<uint32_t>(record.TankPounds(tank)), false);
    SetFormatted(w, other, IDS_LOADING_JET_OTHER, record.TankGallons(tank));
    plat::SetDlgItemText(
        w, left ? IDC_LOAD_LEFT_UNIT : IDC_LOAD_RIGHT_UNIT,
        svc::PackText(left ? IDS_LOADING_JET_LEFT : IDS_LOADING_JET_RIGHT).c_str());
  } else {
    plat::SetDlgItemInt(w, edit, static_cast<uint32_t>(record.TankGallons(tank)), false);
    SetFormatted(w, other, IDS_LOADING_PISTON_OTHER, record.TankGallons(tank) * 6);
  }
}

void FuelAndCabinLoadingDialog::ShowWeights() {
  const plat::Hwnd w = GetWindow();
  plat::SetDlgItemInt(w, IDC_LOAD_PAYLOAD,
                      static_cast<uint32_t>(LoadingRecord::KilogramsToPounds(record.payload)),
                      false);
  const int32_t gross = LoadingRecord::ShownPounds(record.GrossWeight());
  SetFormatted(w, IDC_LOAD_GROSS, IDS_LOADING_GROSS, gross / 1000, gross % 1000);
}

// Edits take effect when a box loses focus, not at each keystroke, since the Show calls write the
// accepted value back into the box and would overwrite a half-typed number.
plat::LResult FuelAndCabinLoadingDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  // An empty or unreadable box yields 0, which then goes to the record like a typed 0.
  auto typed = [&](int edit) { return plat::GetDlgItemInt(w, edit, nullptr, false); };
  auto tankEdited = [&](LoadingRecord::Tank tank, int edit) {
    if (record.jet)
      record.SetTankPounds(tank, typed(edit));
    else
      record.SetTankGallons(tank, typed(edit));
    // A limit may have taken fuel from either tank.
    ShowTank(LoadingRecord::kLeft);
    ShowTank(LoadingRecord::kRight);
    ShowWeights();
  };
  switch (id) {
    case IDC_LOAD_PAYLOAD:
      if (notifyCode == plat::kEnKillFocus) {
        record.SetPayloadPounds(typed(IDC_LOAD_PAYLOAD));
        ShowWeights();
      }
      return 1;
    case IDC_LOAD_LEFT:
      if (notifyCode == plat::kEnKillFocus) tankEdited(LoadingRecord::kLeft, id);
      return 1;
    case IDC_LOAD_RIGHT:
      if (notifyCode == plat::kEnKillFocus) tankEdited(LoadingRecord::kRight, id);
      return 1;
    case IDC_LOAD_FILL:
      record.FillTanks();
      ShowTank(LoadingRecord::kLeft);
      ShowTank(LoadingRecord::kRight);
      ShowWeights();
      return 1;
    case plat::kIdOk:
      // The store comes first: the two fuel globals are then copied from what the flight model
      // holds, so they agree with it.
      record.StoreToFlightModel(gFlightModelState);
      gFuelTank1 = gFlightModelState.FMFuel1;
      gFuelTank2 = gFlightModelState.FMFuel2;
      EndDialog(1);
      return 1;
    default:
      if (IsDismiss(id)) {
        EndDialog(0);
        return 1;
      }
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- SystemReliabilityDialog ----

SystemReliabilityDialog::SystemReliabilityDialog()
    : Dialog("SystemReliability", PAL_SYSTEM_RELIABILITY) {}

plat::LResult SystemReliabilityDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitAircraftDialog(this, window, kReliabilityHelp);
  for (const Percent& p : kPercents)
    Dialog::InitTrackbar(plat::GetDlgItem(window, p.control), p.get(), 0, 100, 10);
  // Anything other than 0 shows as ticked; OK writes back exactly 0 or 1.
  for (const MayFail& f : kMayFail) Check(window, f.control, f.get() != 0);
  return 1;
}

plat::LResult SystemReliabilityDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (id == plat::kIdOk) {
    for (const Percent& p : kPercents)
      p.set(static_cast<int>(plat::SendDlgItemMessage(w, p.control, plat::kTbmGetPos, 0, 0)));
    for (const MayFail& f : kMayFail) f.set(Checked(w, f.control) ? 1 : 0);
    // Runs once all settings are written, and not when the dialog is dismissed.
    SystemReliability::ResetSubsystems();
    EndDialog(1);
    return 1;
  }
  if (IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

// ---- PartialPanelDialog ----

PartialPanelDialog::PartialPanelDialog() : Dialog("PartialPanel", PAL_PARTIAL_PANEL) {}

plat::LResult PartialPanelDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitAircraftDialog(this, window, kPartialPanelHelp);
  const int type = AircraftType();
  // Other types get greyed, unticked boxes even if a cover is set, and OK relies on that to
  // uncover everything.
  const bool coverable = type == 0 || type == 5;
  for (const Cover& c : kCovers) {
    plat::EnableWindow(plat::GetDlgItem(window, c.control), coverable);
    Check(window, c.control, coverable && PartialPanel::IsHidden(c.instrument) != 0);
  }
  return 1;
}

plat::LResult PartialPanelDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (id == plat::kIdOk) {
    // Disabled boxes are unchecked: OK then shows every instrument.
    for (const Cover& c : kCovers) PartialPanel::SetHidden(c.instrument, Checked(w, c.control));
    gWorld.ClearPanelDrawn();
    EndDialog(1);
    return 1;
  }
  if (IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}
