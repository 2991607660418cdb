#include "dialogs/weather/WeatherDialogs.h"

#include <cstdio>

#include "aircraft/flightmodel/FlightModelStep.h"
#include "app/services/CockpitServices.h"
#include "atc/AtcState.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/UpDown.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "world/weather/Weather.h"
#include "world/weather/WeatherSubsystem.h"

namespace {

// The pressure frame's procedure reaches its dialog through these while the dialog is open.
plat::Hwnd gPressureDialog = nullptr;
plat::WndProc gPressureFrameOldProc = nullptr;

bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

void Enable(plat::Hwnd window, int id, bool on) {
  plat::EnableWindow(plat::GetDlgItem(window, id), on);
}

int ReadInt(plat::Hwnd window, int id, bool isSigned) {
  return static_cast<int>(plat::GetDlgItemInt(window, id, nullptr, isSigned));
}

void SetSpin(plat::Hwnd window, int spin, int low, int high, int position, int buddy) {
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetRange, 0,
                           static_cast<plat::LParam>((static_cast<uint32_t>(low) << 16) |
                                                     (static_cast<uint32_t>(high) & 0xFFFF)));
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetPos, 0, position);
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetBuddy,
                           reinterpret_cast<plat::WParam>(plat::GetDlgItem(window, buddy)), 0);
}

void InitHelp(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(IDC_HELP_BUTTON);
}

// A press in the frame over the pressure fields focuses the half it falls in.
plat::LResult PressureFrameProc(plat::Hwnd frame, uint32_t message, plat::WParam wParam,
                                plat::LParam lParam) {
  if (message == plat::kWmLButtonDown && gPressureDialog) {
    plat::Rect client;
    plat::GetClientRect(frame, &client);
    const int x = static_cast<int16_t>(lParam & 0xFFFF);
    const int field = x > (client.right - client.left) / 2 ? IDC_SC_HUNDREDTHS : IDC_SC_INCHES;
    plat::SetFocus(plat::GetDlgItem(gPressureDialog, field));
    return 0;
  }
  return gPressureFrameOldProc
             ? plat::CallWindowProc(gPressureFrameOldProc, frame, message, wParam, lParam)
             : plat::DefWindowProc(frame, message, wParam, lParam);
}

}  // namespace

SurfaceConditionsDialog::SurfaceConditionsDialog()
    : Dialog("SurfaceConditions", PAL_SURFACE_CONDITIONS) {}

SurfaceConditionsDialog::~SurfaceConditionsDialog() {
  gPressureDialog = nullptr;
  gPressureFrameOldProc = nullptr;
}

plat::LResult SurfaceConditionsDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitHelp(this, window, HELP_SURFACE_CONDITIONS);
  gPressureDialog = window;
  if (plat::Hwnd frame = plat::GetDlgItem(window, IDC_SC_PRESSURE_FRAME))
    gPressureFrameOldProc = reinterpret_cast<plat::WndProc>(plat::SetWindowLongPtr(
        frame, plat::kGwlpWndProc, reinterpret_cast<intptr_t>(&PressureFrameProc)));
  const int pressure = Weather::GetPressure();
  inches_ = openingInches_ = pressure / 100;
  hundredths_ = openingHundredths_ = pressure % 100;
  pressureField_ = IDC_SC_INCHES;
  ValidatePressure(false);
  temperature_ = openingTemperature_ = Weather::GetTemperatureF();
  SetSpin(window, IDC_SC_TEMPERATURE_SPIN, -50, 120, temperature_, IDC_SC_TEMPERATURE);
  ValidateTemperature(false);
  const Weather* weather = GetWeather();
  direction_ = weather ? weather->GetSurfaceWindDirection() : 360;
  SetSpin(window, IDC_SC_DIRECTION_SPIN, 1, 360, direction_, IDC_SC_DIRECTION);
  ValidateDirection();
  speed_ = weather ? weather->GetSurfaceWindSpeed() : 0;
  SetSpin(window, IDC_SC_SPEED_SPIN, 0, 120, speed_, IDC_SC_SPEED);
  ValidateSpeed(false);
  gust_ = weather ? weather->GetSurfaceWindGust() : 0;
  ValidateGust();
  Check(window, IDC_SC_SET_ALTIMETER, true);
  SelectGusty(weather && weather->GetSurfaceWindCharacter() != 0);
  return 1;
}

void SurfaceConditionsDialog::ShowPressure(int field) {
  const plat::Hwnd w = GetWindow();
  pressureField_ = field;
  if (field == IDC_SC_INCHES)
    SetSpin(w, IDC_SC_PRESSURE_SPIN, 28, 31, inches_, IDC_SC_INCHES);
  else
    SetSpin(w, IDC_SC_PRESSURE_SPIN, 0, 99, hundredths_, IDC_SC_HUNDREDTHS);
  plat::SetDlgItemInt(w, IDC_SC_INCHES, static_cast<uint32_t>(inches_), false);
  char text[8];
  std::snprintf(text, sizeof text, "%02d", hundredths_);
  plat::SetDlgItemText(w, IDC_SC_HUNDREDTHS, text);
}

void SurfaceConditionsDialog::ValidatePressure(bool wrap) {
  wxform::ValidatePressure(inches_, hundredths_, wrap);
  ShowPressure(pressureField_);
}

void SurfaceConditionsDialog::ValidateTemperature(bool wrap) {
  temperature_ = wxform::ValidateTemperature(temperature_, wrap);
  plat::SetDlgItemInt(GetWindow(), IDC_SC_TEMPERATURE, static_cast<uint32_t>(temperature_), true);
  plat::SetDlgItemText(
      GetWindow(), IDC_SC_CELSIUS,
      wxform::CelsiusText(temperature_, wxform::LoadWeatherDialogStrings()).c_str());
}

void SurfaceConditionsDialog::ValidateDirection() {
  direction_ = wxform::ValidateDirection(direction_);
  plat::SetDlgItemInt(GetWindow(), IDC_SC_DIRECTION, static_cast<uint32_t>(direction_), false);
}

void SurfaceConditionsDialog::ValidateSpeed(bool wrap) {
  speed_ = wxform::ValidateSpeed(speed_, wrap);
  plat::SetDlgItemInt(GetWindow(), IDC_SC_SPEED, static_cast<uint32_t>(speed_), false);
}

void SurfaceConditionsDialog::ValidateGust() {
  gust_ = wxform::ValidateGust(gust_, speed_);
  plat::SetDlgItemInt(GetWindow(), IDC_SC_GUST, static_cast<uint32_t>(gust_), false);
}

void SurfaceConditionsDialog::SelectGusty(bool gusty) {
  const plat::Hwnd w = GetWindow();
  Check(w, IDC_SC_STEADY, !gusty);
  Check(w, IDC_SC_GUSTY, gusty);
  Enable(w, IDC_SC_GUST, gusty);
}

plat::LResult SurfaceConditionsDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (notifyCode == plat::kEnSetFocus && (id == IDC_SC_INCHES || id == IDC_SC_HUNDREDTHS)) {
    ShowPressure(id);
    return 1;
  }
  if (notifyCode == plat::kEnKillFocus) {
    switch (id) {
      case IDC_SC_INCHES:
        inches_ = ReadInt(w, id, false);
        ValidatePressure(false);
        return 1;
      case IDC_SC_HUNDREDTHS:
        hundredths_ = ReadInt(w, id, false);
        ValidatePressure(false);
        return 1;
      case IDC_SC_DIRECTION:
        direction_ = ReadInt(w, id, false);
        ValidateDirection();
        return 1;
      case IDC_SC_TEMPERATURE:
        temperature_ = ReadInt(w, id, true);
        ValidateTemperature(false);
        return 1;
      case IDC_SC_GUST:
        gust_ = ReadInt(w, id, false);
        ValidateGust();
        return 1;
      case IDC_SC_SPEED:
        speed_ = ReadInt(w, id, false);
        ValidateSpeed(false);
        gust_ = ReadInt(w, IDC_SC_GUST, false);
        ValidateGust();
        return 1;
      default:
        break;
    }
  }
  switch (id) {
    case IDC_SC_STEADY:
      SelectGusty(!Checked(w, IDC_SC_STEADY));
      return 1;
    case IDC_SC_GUSTY:
      SelectGusty(Checked(w, IDC_SC_GUSTY));
      return 1;
    case plat::kIdOk:
      Apply();
      EndDialog(1);
      return 1;
    case plat::kIdCancel:
    case IDC_CLOSE_BUTTON:
      EndDialog(0);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

plat::LResult SurfaceConditionsDialog::OnNotify(plat::WParam, plat::NmHdr* header) {
  if (!header || header->code != plat::kUdnDeltaPos) return 0;
  const auto* spin = reinterpret_cast<const plat::NmUpDown*>(header);
  const int value = spin->iPos + spin->iDelta;
  switch (header->idFrom) {
    case IDC_SC_DIRECTION_SPIN:
      direction_ = value;
      ValidateDirection();
      break;
    case IDC_SC_SPEED_SPIN:
      speed_ = value;
      ValidateSpeed(true);
      gust_ = ReadInt(GetWindow(), IDC_SC_GUST, false);
      ValidateGust();
      break;
    case IDC_SC_TEMPERATURE_SPIN:
      temperature_ = value;
      ValidateTemperature(true);
      break;
    case IDC_SC_PRESSURE_SPIN:
      (pressureField_ == IDC_SC_HUNDREDTHS ? hundredths_ : inches_) = value;
      ValidatePressure(true);
      break;
    default:
      break;
  }
  return 0;
}

void SurfaceConditionsDialog::Apply() {
  const plat::Hwnd w = GetWindow();
  // Return presses OK without the focused field losing the focus: every field is read and
  // checked once more, so a value typed last is not lost.
  inches_ = ReadInt(w, IDC_SC_INCHES, false);
  hundredths_ = ReadInt(w, IDC_SC_HUNDREDTHS, false);
  ValidatePressure(false);
  temperature_ = ReadInt(w, IDC_SC_TEMPERATURE, true);
  ValidateTemperature(false);
  direction_ = ReadInt(w, IDC_SC_DIRECTION, false);
  ValidateDirection();
  speed_ = ReadInt(w, IDC_SC_SPEED, false);
  ValidateSpeed(false);
  gust_ = ReadInt(w, IDC_SC_GUST, false);
  ValidateGust();
  // A changed temperature or pressure makes the broadcast compose its text again.
  if (temperature_ != openingTemperature_ || inches_ != openingInches_ ||
      hundredths_ != openingHundredths_)
    atc::gAtc.atisComposed = 0;
  Weather* weather = GetWeather();
  Weather::SetPressure(inches_ * 100 + hundredths_);
  Weather::SetTemperatureF(temperature_);
  if (weather) {
    weather->SetSurfaceWindDirection(direction_);
    weather->SetSurfaceWindSpeed(speed_);
    weather->SetSurfaceWindGust(gust_);
    weather->SetSurfaceWindCharacter(Checked(w, IDC_SC_STEADY) ? 0 : 1);
    weather->RestartUpdateCycle();
  }
  if (Checked(w, IDC_SC_SET_ALTIMETER))
    svc::Cockpit().SetAltimeterSetting(static_cast<int16_t>(Weather::GetPressure()));
  plat::DebugPrintf("Surface conditions: %d.%02d inHg, %d F, wind %d at %d gust %d\n", inches_,
                    hundredths_, temperature_, direction_, speed_, gust_);
}

int WeatherDialogScenery::RunDialog(svc::WeatherDialog dialog, plat::Hwnd parent) {
  switch (dialog) {
    case svc::WeatherDialog::SurfaceConditions: {
      SurfaceConditionsDialog surface;
      return static_cast<int>(surface.DoModal(parent));
    }
    default:
      return SceneryServices::RunDialog(dialog, parent);
  }
}

void InstallWeatherDialogs() {
  static WeatherDialogScenery scenery;
  svc::ServiceSlot<svc::SceneryService>::Set(&scenery);
}
