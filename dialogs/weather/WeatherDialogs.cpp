/*
 * Shows and edits the simulated weather through four modal dialogs, opened by way of the scenery
 * service once InstallWeatherDialogs has run. The three editors fill their controls from the
 * weather on opening, pass values through the wxform functions when a field is left or a spin is
 * stepped, and write to the weather only on OK; the briefing just lists text for the loaded flight
 * plan. Pressure and temperature are static in Weather and work without a weather object, while
 * the other values fall back to defaults or are skipped when GetWeather gives null.
 */
#include "dialogs/weather/WeatherDialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "aircraft/flightmodel/FlightModelStep.h"
#include "app/services/SceneryServices.h"
#include "app/services/CockpitServices.h"
#include "atc/AtcState.h"
#include "navigation/PlanWeather.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Trackbar.h"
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
// The procedure the frame had before OnInitDialog replaced it. Messages that PressureFrameProc
// does not handle go on to it.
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

// No success flag is requested, so a field that cannot be read is not told apart from a number
// here; the callers' validation has to cope with whatever comes back. Temperature needs isSigned,
// as it can be below zero.
int ReadInt(plat::Hwnd window, int id, bool isSigned) {
  return static_cast<int>(plat::GetDlgItemInt(window, id, nullptr, isSigned));
}

// The range message packs the upper limit into the low word and the lower limit into the high
// word, both as signed 16-bit values: -50 to 120 becomes 0xFFCE0078. The mask keeps the sign bits
// of a negative upper limit out of the lower one.
void SetSpin(plat::Hwnd window, int spin, int low, int high, int position, int buddy) {
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetRange, 0,
                           static_cast<plat::LParam>((static_cast<uint32_t>(low) << 16) |
                                                     (static_cast<uint32_t>(high) & 0xFFFF)));
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetPos, 0, position);
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetBuddy,
                           reinterpret_cast<plat::WParam>(plat::GetDlgItem(window, buddy)), 0);
}

// The help topic is kept in the window's DWLP_USER slot, so these dialogs must not use that slot
// for anything else.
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
    // The low word is a signed client coordinate. In a frame 80 wide, x = 40 still picks the
    // inches and x = 41 the hundredths.
    const int x = static_cast<int16_t>(lParam & 0xFFFF);
    const int field = x > (client.right - client.left) / 2 ? IDC_SC_HUNDREDTHS : IDC_SC_INCHES;
    // The focus change comes back to OnCommand as kEnSetFocus, and ShowPressure then ties the spin
    // to the chosen field.
    plat::SetFocus(plat::GetDlgItem(gPressureDialog, field));
    return 0;
  }
  // Without a saved procedure, as after the dialog's destructor, the default window procedure
  // takes the message.
  return gPressureFrameOldProc
             ? plat::CallWindowProc(gPressureFrameOldProc, frame, message, wParam, lParam)
             : plat::DefWindowProc(frame, message, wParam, lParam);
}

}  // namespace

SurfaceConditionsDialog::SurfaceConditionsDialog()
    : Dialog("SurfaceConditions", PAL_SURFACE_CONDITIONS) {}

// The two globals serve one dialog at a time. Clearing them keeps the frame procedure from using
// the handle of a dialog that is gone.
SurfaceConditionsDialog::~SurfaceConditionsDialog() {
  gPressureDialog = nullptr;
  gPressureFrameOldProc = nullptr;
}

plat::LResult SurfaceConditionsDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitHelp(this, window, HELP_SURFACE_CONDITIONS);
  gPressureDialog = window;
  // The frame gets its new procedure only after gPressureDialog is set, so a press always finds
  // the dialog. A template without the frame just goes without this shortcut.
  if (plat::Hwnd frame = plat::GetDlgItem(window, IDC_SC_PRESSURE_FRAME))
    gPressureFrameOldProc = reinterpret_cast<plat::WndProc>(plat::SetWindowLongPtr(
        frame, plat::kGwlpWndProc, reinterpret_cast<intptr_t>(&PressureFrameProc)));
  // The pressure is held in hundredths of an inch: 2992 splits into 29 and 92. The opening values
  // are stored before validation, so a saved value that validation alters counts as changed in
  // Apply.
  const int pressure = Weather::GetPressure();
  inches_ = openingInches_ = pressure / 100;
  hundredths_ = openingHundredths_ = pressure % 100;
  // Has to be set before ValidatePressure, because ShowPressure uses it to choose the spin's range
  // and field.
  pressureField_ = IDC_SC_INCHES;
  ValidatePressure(false);
  temperature_ = openingTemperature_ = Weather::GetTemperatureF();
  SetSpin(window, IDC_SC_TEMPERATURE_SPIN, -50, 120, temperature_, IDC_SC_TEMPERATURE);
  ValidateTemperature(false);
  const Weather* weather = GetWeather();
  // Without a weather object the wind opens as 360 at 0. North is 360 here, as the spin's range
  // starts at 1.
  direction_ = weather ? weather->GetSurfaceWindDirection() : 360;
  SetSpin(window, IDC_SC_DIRECTION_SPIN, 1, 360, direction_, IDC_SC_DIRECTION);
  ValidateDirection();
  speed_ = weather ? weather->GetSurfaceWindSpeed() : 0;
  SetSpin(window, IDC_SC_SPEED_SPIN, 0, 120, speed_, IDC_SC_SPEED);
  ValidateSpeed(false);
  // The gust comes after the speed, since ValidateGust checks it against speed_.
  gust_ = weather ? weather->GetSurfaceWindGust() : 0;
  ValidateGust();
  // The box starts ticked at each opening, whatever was chosen the last time.
  Check(window, IDC_SC_SET_ALTIMETER, true);
  SelectGusty(weather && weather->GetSurfaceWindCharacter() != 0);
  return 1;
}

// One spin serves both pressure fields. This ties it to the given field with that field's range,
// 28 to 31 or 0 to 99, and then writes both fields, since validation works on the pair.
void SurfaceConditionsDialog::ShowPressure(int field) {
  const plat::Hwnd w = GetWindow();
  pressureField_ = field;
  if (field == IDC_SC_INCHES)
    SetSpin(w, IDC_SC_PRESSURE_SPIN, 28, 31, inches_, IDC_SC_INCHES);
  else
    SetSpin(w, IDC_SC_PRESSURE_SPIN, 0, 99, hundredths_, IDC_SC_HUNDREDTHS);
  plat::SetDlgItemInt(w, IDC_SC_INCHES, static_cast<uint32_t>(inches_), false);
  char text[8];
  // Two digits are needed to read the fields as one number: 5 hundredths must appear as 05, so
  // that 29 and 05 mean 29.05 and not 29.5.
  std::snprintf(text, sizeof text, "%02d", hundredths_);
  plat::SetDlgItemText(w, IDC_SC_HUNDREDTHS, text);
}

// In this dialog wrap is true for spin steps and false for typed or saved values; the same holds
// for temperature and speed.
void SurfaceConditionsDialog::ValidatePressure(bool wrap) {
  wxform::ValidatePressure(inches_, hundredths_, wrap);
  ShowPressure(pressureField_);
}

// The Celsius text is derived from temperature_ here, so a change has to pass through this method
// to keep the two displays in step. The field is written signed for values below zero.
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

// The result depends on speed_, so whoever changes the speed has to call this afterwards.
void SurfaceConditionsDialog::ValidateGust() {
  gust_ = wxform::ValidateGust(gust_, speed_);
  plat::SetDlgItemInt(GetWindow(), IDC_SC_GUST, static_cast<uint32_t>(gust_), false);
}

// Keeps the two buttons opposite to each other. With a steady wind the gust field is only
// disabled; its value stays and is still stored by Apply.
void SurfaceConditionsDialog::SelectGusty(bool gusty) {
  const plat::Hwnd w = GetWindow();
  Check(w, IDC_SC_STEADY, !gusty);
  Check(w, IDC_SC_GUSTY, gusty);
  Enable(w, IDC_SC_GUST, gusty);
}

plat::LResult SurfaceConditionsDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (notifyCode == plat::kEnSetFocus && (id == IDC_SC_INCHES || id == IDC_SC_HUNDREDTHS)) {
    // When the focus moves between the two fields, the kill-focus of the old one arrives first and
    // stores its text. ShowPressure may therefore rewrite both fields without losing typing.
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
        // A new speed can make the present gust invalid, so the gust is read back and checked
        // against it.
        gust_ = ReadInt(w, IDC_SC_GUST, false);
        ValidateGust();
        return 1;
      default:
        break;
    }
  }
  switch (id) {
    case IDC_SC_STEADY:
      // The state after the click decides: steady ticked gives a steady wind, steady cleared gives
      // a gusty one. One of the two buttons is thus ticked after either click.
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

// The notification comes before the spin moves, so the wanted value is the old position plus the
// step: 120 + 1 = 121 for the speed, which validation then brings back into range. Returning 0
// lets the spin move.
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
      // A gust still being typed has not reached gust_ yet, so it is taken from the field before
      // the check against the new speed.
      gust_ = ReadInt(GetWindow(), IDC_SC_GUST, false);
      ValidateGust();
      break;
    case IDC_SC_TEMPERATURE_SPIN:
      temperature_ = value;
      ValidateTemperature(true);
      break;
    // The step belongs to whichever field ShowPressure last tied the spin to.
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
  // Pressure and temperature are stored even without a weather object; only the surface wind needs
  // one.
  Weather* weather = GetWeather();
  // Joins the fields again: 29 x 100 + 92 = 2992.
  Weather::SetPressure(inches_ * 100 + hundredths_);
  Weather::SetTemperatureF(temperature_);
  if (weather) {
    weather->SetSurfaceWindDirection(direction_);
    weather->SetSurfaceWindSpeed(speed_);
    weather->SetSurfaceWindGust(gust_);
    weather->SetSurfaceWindCharacter(Checked(w, IDC_SC_STEADY) ? 0 : 1);
    // Comes after all the wind setters, so that the restarted cycle begins with the complete new
    // wind.
    weather->RestartUpdateCycle();
  }
  // Reads the pressure back from Weather, so it must follow SetPressure to give the altimeter the
  // new setting.
  if (Checked(w, IDC_SC_SET_ALTIMETER))
    svc::Cockpit().SetAltimeterSetting(static_cast<int16_t>(Weather::GetPressure()));
  plat::DebugPrintf("Surface conditions: %d.%02d inHg, %d F, wind %d at %d gust %d\n", inches_,
                    hundredths_, temperature_, direction_, speed_, gust_);
}

namespace {

// Owner-drawn rows are measured and painted through messages to the parent window, which is why
// the dialog hands OnMeasureItem and OnDrawItem on to the list.
constexpr uint32_t kWindListStyle = plat::kWsChild | plat::kWsVisible | plat::kWsBorder |
                                    plat::kLvsReport | plat::kLvsShowSelAlways |
                                    plat::kLvsOwnerDrawFixed | plat::kLvsNoSortHeader;
// One width for each of the six columns, 377 in total within a list 386 wide. The count has to
// match the column loop and the headings.
constexpr int kWindColumnWidths[6] = {54, 58, 43, 94, 68, 60};

}  // namespace

WindsAloftDialog::WindsAloftDialog() : Dialog("WindAloft", PAL_WINDS_ALOFT) {}

WindsAloftDialog::~WindsAloftDialog() = default;

// The table is static and outlives the dialog. Opening reloads it from the weather; when there is
// no weather object, rows applied earlier are still in it.
wxform::WindsAloftTable& WindsAloftDialog::Table() {
  static wxform::WindsAloftTable table;
  return table;
}

plat::LResult WindsAloftDialog::OnInitDialog(plat::Hwnd window) {
  // The list is created before the base class initialises the dialog, so the window handle is set
  // by hand first.
  SetWindowHandle(window);
  const wxform::Words& words = wxform::LoadWeatherDialogStrings();
  list_ = std::make_unique<ListView>(kWindListStyle, 66, 105, 386, 160, window, IDC_WA_LIST, 6);
  list_->Create();
  for (int c = 0; c < 6; ++c)
    list_->InsertColumn(c, kWindColumnWidths[c], plat::kLvcfmtCenter, words.headings[c].c_str());
  // No item has index -1, so the first row selected is always loaded into the edit fields.
  lastSelected_ = -1;
  Dialog::OnInitDialog(window);
  InitHelp(this, window, HELP_WINDS_ALOFT);
  if (const Weather* weather = GetWeather()) Table().LoadFromWeather(*weather);
  FillList();
  // A word's position in the list is the value stored in the row, for turbulence and duration
  // alike, so the order of the words matters.
  for (const std::string& word : words.turbulence)
    plat::SendDlgItemMessage(window, IDC_WA_TURBULENCE, plat::kCbAddString, 0,
                             reinterpret_cast<plat::LParam>(word.c_str()));
  for (const std::string& word : words.duration)
    plat::SendDlgItemMessage(window, IDC_WA_DURATION, plat::kCbAddString, 0,
                             reinterpret_cast<plat::LParam>(word.c_str()));
  // The fields start from a default row, not from a table row; selecting a row replaces it.
  edit_ = wxform::WindRow{};
  SetSpin(window, IDC_WA_DIRECTION_SPIN, 1, 360, 360, IDC_WA_DIRECTION);
  SetSpin(window, IDC_WA_SPEED_SPIN, 0, 120, 0, IDC_WA_SPEED);
  ShowEdit();
  return 1;
}

// Rebuilds the whole list from the table. Table row 0 is not listed, so list item i stands for
// table row i + 1, an offset that ApplyToSelectedRows and OnNotify rely on.
void WindsAloftDialog::FillList() {
  if (!list_) return;
  list_->DeleteAllItems();
  const wxform::Words& words = wxform::LoadWeatherDialogStrings();
  for (int row = 1; row < wxform::WindsAloftTable::kRows; ++row) {
    const std::vector<std::string> cells = wxform::SplitCells(Table().FormatRow(row, words));
    if (cells.empty()) continue;
    list_->InsertItem(row - 1, cells[0].c_str(), row);
    for (size_t c = 1; c < cells.size(); ++c)
      list_->SetItemText(row - 1, static_cast<int>(c), cells[c].c_str());
  }
}

// Writes edit_ into the controls, so edit_ must be up to date first: text typed but not yet taken
// over is replaced. The duration can be chosen only when there is turbulence.
void WindsAloftDialog::ShowEdit() {
  const plat::Hwnd w = GetWindow();
  plat::SetDlgItemInt(w, IDC_WA_DIRECTION, static_cast<uint32_t>(edit_.direction), false);
  plat::SetDlgItemInt(w, IDC_WA_SPEED, static_cast<uint32_t>(edit_.speed), false);
  plat::SetDlgItemInt(w, IDC_WA_GUST, static_cast<uint32_t>(edit_.gust), false);
  plat::SendDlgItemMessage(w, IDC_WA_TURBULENCE, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(edit_.turbulence), 0);
  plat::SendDlgItemMessage(w, IDC_WA_DURATION, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(edit_.duration), 0);
  Enable(w, IDC_WA_DURATION, edit_.turbulence != 0);
  SelectGusty(edit_.character != 0);
}

// Besides the buttons this also records the choice in edit_, which is what Apply copies into the
// rows.
void WindsAloftDialog::SelectGusty(bool gusty) {
  const plat::Hwnd w = GetWindow();
  Check(w, IDC_WA_STEADY, !gusty);
  Check(w, IDC_WA_GUSTY, gusty);
  Enable(w, IDC_WA_GUST, gusty);
  edit_.character = gusty ? 1 : 0;
}

// Copies the whole edit row into every selected row: with items 0 and 2 selected, table rows 1 and
// 3 change. The list is filled again afterwards, as its cells are only text made from the table.
void WindsAloftDialog::ApplyToSelectedRows() {
  if (!list_) return;
  for (int i = 0; i < list_->GetItemCount() && i + 1 < wxform::WindsAloftTable::kRows; ++i)
    if (list_->IsItemSelected(i)) Table().Row(i + 1) = edit_;
  FillList();
}

plat::LResult WindsAloftDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (id == IDC_WA_DIRECTION || id == IDC_WA_SPEED || id == IDC_WA_GUST) {
    // Other notifications from these fields end here. In particular, half-typed numbers are not
    // validated.
    if (notifyCode != plat::kEnKillFocus) return 1;
    if (id == IDC_WA_DIRECTION) {
      edit_.direction = wxform::ValidateDirection(ReadInt(w, id, false));
    } else {
      // A new speed is validated first because the gust check on the next line uses it. Leaving
      // the gust field runs that check alone, against the speed already held.
      if (id == IDC_WA_SPEED) edit_.speed = wxform::ValidateSpeed(ReadInt(w, id, false), false);
      edit_.gust = wxform::ValidateGust(ReadInt(w, IDC_WA_GUST, false), edit_.speed);
    }
    ShowEdit();
    return 1;
  }
  switch (id) {
    case IDC_WA_STEADY:
      SelectGusty(!Checked(w, IDC_WA_STEADY));
      return 1;
    case IDC_WA_GUSTY:
      SelectGusty(Checked(w, IDC_WA_GUSTY));
      return 1;
    case IDC_WA_TURBULENCE: {
      const int selected = static_cast<int>(
          plat::SendDlgItemMessage(w, IDC_WA_TURBULENCE, plat::kCbGetCurSel, 0, 0));
      // With nothing selected the list returns a negative index, which becomes 0. Turbulence 0
      // also disables the duration.
      edit_.turbulence = selected >= 0 && selected <= 4 ? selected : 0;
      Enable(w, IDC_WA_DURATION, edit_.turbulence != 0);
      return 1;
    }
    case IDC_WA_DURATION: {
      const int selected =
          static_cast<int>(plat::SendDlgItemMessage(w, IDC_WA_DURATION, plat::kCbGetCurSel, 0, 0));
      edit_.duration = selected >= 0 && selected <= 2 ? selected : 0;
      return 1;
    }
    case IDC_WA_APPLY:
      ApplyToSelectedRows();
      return 1;
    case plat::kIdOk:
      // Only the table is stored: values in the edit fields that were not applied to a row are
      // dropped. The gusts are stopped even when there is no weather object.
      if (Weather* weather = GetWeather()) Table().StoreToWeather(*weather);
      FlightModel::StopAllGusts();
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

plat::LResult WindsAloftDialog::OnNotify(plat::WParam id, plat::NmHdr* header) {
  if (!header) return 0;
  // The list sees each notification first, before the tests below filter by control and code.
  if (list_) list_->OnHeaderNotify(id, header);
  if (header->idFrom == IDC_WA_LIST && header->code == plat::kLvnItemChanged && list_ &&
      list_->GetItemCount() > 0) {
    const auto* change = reinterpret_cast<const plat::NmListView*>(header);
    const int row = change->iItem + 1;
    // A repeated change on the row already shown is ignored, so that it does not overwrite values
    // entered since. An item index of -1 gives row 0, which the range test refuses.
    if (change->iItem != lastSelected_ && row >= 1 && row < wxform::WindsAloftTable::kRows) {
      // The values come from the table, whatever the words of the row's cells.
      lastSelected_ = change->iItem;
      edit_ = Table().Row(row);
      ShowEdit();
    }
    return 0;
  }
  if (header->code != plat::kUdnDeltaPos) return 0;
  const auto* spin = reinterpret_cast<const plat::NmUpDown*>(header);
  if (header->idFrom == IDC_WA_DIRECTION_SPIN) {
    edit_.direction = wxform::WrapDirection(spin->iPos + spin->iDelta);
  } else if (header->idFrom == IDC_WA_SPEED_SPIN) {
    // The speed is validated without wrap here, unlike the spin of the surface dialog. The gust
    // then follows from edit_, not from the text of its field.
    edit_.speed = wxform::ValidateSpeed(spin->iPos + spin->iDelta, false);
    edit_.gust = wxform::ValidateGust(edit_.gust, edit_.speed);
  }
  ShowEdit();
  return 0;
}

// The list does not exist until OnInitDialog has made it, so an earlier message is answered with
// 0.
plat::LResult WindsAloftDialog::OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) {
  return list_ ? list_->OnDrawItem(id, item) : 0;
}

plat::LResult WindsAloftDialog::OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item) {
  return list_ ? list_->OnMeasureItem(id, item) : 0;
}

namespace {

// The rows of the clouds dialog from the top: layer, coverage list, base and thickness
// fields with their spins, and how many coverage words the list offers.
struct CloudRow {
  int layer, coverage, base, baseSpin, thickness, thicknessSpin, words;
};
// The rows run from the top of the dialog, so layer 2 comes first and an index into this array is
// not a layer number; RowOfLayer does that lookup. The top layer offers 6 coverage words, the
// others 9.
constexpr CloudRow kCloudRows[Weather::kCloudLayers] = {
    {2, IDC_CL_COVERAGE_2, IDC_CL_BASE_2, IDC_CL_BASE_SPIN_2, IDC_CL_THICKNESS_2,
     IDC_CL_THICKNESS_SPIN_2, 6},
    {1, IDC_CL_COVERAGE_1, IDC_CL_BASE_1, IDC_CL_BASE_SPIN_1, IDC_CL_THICKNESS_1,
     IDC_CL_THICKNESS_SPIN_1, 9},
    {0, IDC_CL_COVERAGE_0, IDC_CL_BASE_0, IDC_CL_BASE_SPIN_0, IDC_CL_THICKNESS_0,
     IDC_CL_THICKNESS_SPIN_0, 9},
};
// The controls that SetImcMode switches together: enabled for cloud layers, disabled for
// instrument conditions.
constexpr int kCloudControls[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1008,
                                  1009, 1011, 1012, 1013, 1014, 1015, 1016};

// The slider position whose text is on display. OnInitDialog sets it anew for each opening, and
// OnHScroll compares against it.
int gLastVisibilityPosition = 0;

const CloudRow* RowOfLayer(int layer) {
  for (const CloudRow& row : kCloudRows)
    if (row.layer == layer) return &row;
  return nullptr;
}

// The layer whose field or spin the control is, and whether it is the base.
const CloudRow* RowOfControl(int id, bool* base) {
  // When no row matches, *base is left untouched, so callers initialise it. The coverage lists are
  // not matched either.
  for (const CloudRow& row : kCloudRows) {
    if (id == row.base || id == row.baseSpin) {
      *base = true;
      return &row;
    }
    if (id == row.thickness || id == row.thicknessSpin) {
      *base = false;
      return &row;
    }
  }
  return nullptr;
}

// The range 0 to -1 covers the whole text, so the next key typed replaces the number.
void SelectAll(plat::Hwnd window, int id) {
  plat::SendDlgItemMessage(window, id, plat::kEmSetSel, 0, -1);
}

// The slider counts in tenths: position 25 is shown as 2.5 and the highest, 200, as 20.0.
void ShowVisibility(plat::Hwnd window, int position) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", position / 10.0);
  plat::SetDlgItemText(window, IDC_CL_VISIBILITY_TEXT, text);
}

}  // namespace

CloudsAndVisibilityDialog::CloudsAndVisibilityDialog() : Dialog("CLOUDS", PAL_CLOUDS) {}

plat::LResult CloudsAndVisibilityDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitHelp(this, window, HELP_CLOUDS);
  const wxform::Words& words = wxform::LoadWeatherDialogStrings();
  const Weather* weather = GetWeather();
  // The spins of this dialog supply only the direction and size of a step. OnNotify starts from
  // the number in the field, so their positions here are mere starting values.
  SetSpin(window, IDC_CL_CEILING_SPIN, 50, 1000, 50, IDC_CL_CEILING);
  plat::SetDlgItemInt(window, IDC_CL_CEILING,
                      static_cast<uint32_t>(weather ? weather->GetImcCeiling() : 0), false);
  const int position = wxform::VisibilityPosition(weather ? weather->GetImcVisibility() : 0);
  InitTrackbar(plat::GetDlgItem(window, IDC_CL_VISIBILITY), position, 1, 200, 1);
  gLastVisibilityPosition = position;
  ShowVisibility(window, position);
  // Without a weather object the dialog opens in cloud layer mode, with the base and thickness
  // fields left unfilled.
  const bool imc = weather && weather->IsImc();
  Check(window, IDC_CL_IMC_MODE, imc);
  Check(window, IDC_CL_CLOUDS_MODE, !imc);
  SetImcMode(imc);
  for (const CloudRow& row : kCloudRows) {
    plat::SendDlgItemMessage(window, row.coverage, plat::kCbResetContent, 0, 0);
    for (int i = 0; i < row.words; ++i)
      plat::SendDlgItemMessage(window, row.coverage, plat::kCbAddString, 0,
                               reinterpret_cast<plat::LParam>(words.coverage[i].c_str()));
    if (weather) {
      const WeatherCloudLayer& layer = weather->GetCloudLayer(row.layer);
      // A saved coverage the list has no word for shows no selection.
      plat::SendDlgItemMessage(
          window, row.coverage, plat::kCbSetCurSel,
          static_cast<plat::WParam>(layer.GetCoverage() < row.words ? layer.GetCoverage() : -1), 0);
      plat::SetDlgItemInt(window, row.base, static_cast<uint32_t>(layer.GetBase()), false);
      plat::SetDlgItemInt(window, row.thickness, static_cast<uint32_t>(layer.GetThickness()),
                          false);
    }
    SetSpin(window, row.baseSpin, 0, 5000, 0, row.base);
    SetSpin(window, row.thicknessSpin, 0, 5000, 0, row.thickness);
  }
  return 1;
}

// The layer controls and the instrument controls exclude each other, so one group is always
// disabled.
void CloudsAndVisibilityDialog::SetImcMode(bool imc) {
  const plat::Hwnd w = GetWindow();
  for (int id : kCloudControls) Enable(w, id, !imc);
  Enable(w, IDC_CL_CEILING, imc);
  Enable(w, IDC_CL_CEILING_SPIN, imc);
  Enable(w, IDC_CL_VISIBILITY, imc);
}

// Moves a layer's base by delta within the layer's band; a delta of 0 only checks the number in
// the field. The band comes from the weather, so without a weather object the field stays as
// typed.
void CloudsAndVisibilityDialog::StepBase(int layer, bool wrap, int delta) {
  const Weather* weather = GetWeather();
  const CloudRow* row = RowOfLayer(layer);
  if (!weather || !row) return;
  const WeatherCloudLayer& band = weather->GetCloudLayer(layer);
  const plat::Hwnd w = GetWindow();
  const int base = wxform::StepBase(ReadInt(w, row->base, false), delta, wrap, band.GetBandBottom(),
                                    band.GetBandTop());
  plat::SetDlgItemInt(w, row->base, static_cast<uint32_t>(base), false);
  // The thickness depends on the base, so it is checked again with the new base and the top of the
  // band.
  const int thickness =
      wxform::ClampThickness(ReadInt(w, row->thickness, false), base, band.GetBandTop());
  plat::SetDlgItemInt(w, row->thickness, static_cast<uint32_t>(thickness), false);
}

// Takes the base from its field, so that field should already hold a checked value. The base
// itself is not changed here.
void CloudsAndVisibilityDialog::StepThickness(int layer, bool wrap, int delta) {
  const Weather* weather = GetWeather();
  const CloudRow* row = RowOfLayer(layer);
  if (!weather || !row) return;
  const plat::Hwnd w = GetWindow();
  const int thickness = wxform::StepThickness(ReadInt(w, row->thickness, false), delta, wrap,
                                              ReadInt(w, row->base, false),
                                              weather->GetCloudLayer(layer).GetBandTop());
  plat::SetDlgItemInt(w, row->thickness, static_cast<uint32_t>(thickness), false);
}

plat::LResult CloudsAndVisibilityDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  bool base = false;
  // RowOfControl also finds spins, so the second condition lets only the two edit fields into this
  // branch.
  if (const CloudRow* row = RowOfControl(id, &base);
      row && (id == row->base || id == row->thickness)) {
    if (notifyCode == plat::kEnKillFocus) {
      if (base)
        StepBase(row->layer, false, 0);
      else
        StepThickness(row->layer, false, 0);
    } else if (notifyCode == plat::kEnSetFocus) {
      SelectAll(w, id);
    }
    return 1;
  }
  switch (id) {
    case IDC_CL_CEILING:
      // A step of 0 checks the typed ceiling without moving it.
      if (notifyCode == plat::kEnKillFocus)
        plat::SetDlgItemInt(
            w, id, static_cast<uint32_t>(wxform::StepCeiling(ReadInt(w, id, false), 0, false)),
            false);
      else if (notifyCode == plat::kEnSetFocus)
        SelectAll(w, id);
      return 1;
    // The id of the clicked button decides, not its state, so clicking the active mode again
    // leaves it active.
    case IDC_CL_CLOUDS_MODE:
    case IDC_CL_IMC_MODE:
      Check(w, IDC_CL_CLOUDS_MODE, id == IDC_CL_CLOUDS_MODE);
      Check(w, IDC_CL_IMC_MODE, id == IDC_CL_IMC_MODE);
      SetImcMode(id == IDC_CL_IMC_MODE);
      return 1;
    case plat::kIdOk:
      Apply();
      // Has to follow Apply, because it works on the cloud layers just stored.
      if (Weather* weather = GetWeather())
        weather->RemoveCloudsBelowGround(svc::Scenery().GetTerrainOffset());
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

plat::LResult CloudsAndVisibilityDialog::OnHScroll(int, int, plat::Hwnd) {
  const plat::Hwnd w = GetWindow();
  // The scroll arguments are not used; the position is read from the slider itself, the only one
  // this handler serves.
  const int position = wxform::SliderPosition(
      static_cast<int>(plat::SendDlgItemMessage(w, IDC_CL_VISIBILITY, plat::kTbmGetPos, 0, 0)));
  if (position != gLastVisibilityPosition) {
    ShowVisibility(w, position);
    gLastVisibilityPosition = position;
  }
  return 0;
}

plat::LResult CloudsAndVisibilityDialog::OnNotify(plat::WParam, plat::NmHdr* header) {
  if (!header || header->code != plat::kUdnDeltaPos) return 0;
  const auto* spin = reinterpret_cast<const plat::NmUpDown*>(header);
  const plat::Hwnd w = GetWindow();
  const int id = static_cast<int>(header->idFrom);
  if (id == IDC_CL_CEILING_SPIN) {
    // Taking the focus first makes the field that loses it check its own value before the step is
    // made.
    plat::SetFocus(plat::GetDlgItem(w, IDC_CL_CEILING));
    plat::SetDlgItemInt(w, IDC_CL_CEILING,
                        static_cast<uint32_t>(wxform::StepCeiling(ReadInt(w, IDC_CL_CEILING, false),
                                                                  spin->iDelta, true)),
                        false);
    // Writing the new number drops the selection made on gaining the focus, so the text is
    // selected again.
    SelectAll(w, IDC_CL_CEILING);
    return 0;
  }
  bool base = false;
  if (const CloudRow* row = RowOfControl(id, &base)) {
    // The flag tells which of the row's two fields the spin belongs to.
    const int field = base ? row->base : row->thickness;
    plat::SetFocus(plat::GetDlgItem(w, field));
    if (base)
      StepBase(row->layer, true, spin->iDelta);
    else
      StepThickness(row->layer, true, spin->iDelta);
    SelectAll(w, field);
  }
  return 0;
}

// Stores only the values of the chosen mode: cloud mode leaves the saved ceiling and visibility
// alone, and instrument mode leaves the layers alone.
void CloudsAndVisibilityDialog::Apply() {
  Weather* weather = GetWeather();
  if (!weather) return;
  const plat::Hwnd w = GetWindow();
  if (Checked(w, IDC_CL_CLOUDS_MODE)) {
    weather->SetImc(0);
    for (const CloudRow& row : kCloudRows) {
      // The field being typed in when OK is pressed counts as left.
      StepBase(row.layer, false, 0);
      WeatherCloudLayer& layer = weather->GetCloudLayer(row.layer);
      const int selected =
          static_cast<int>(plat::SendDlgItemMessage(w, row.coverage, plat::kCbGetCurSel, 0, 0));
      // With no selection (a saved coverage the list has no word for) the coverage stays.
      if (selected >= 0) layer.SetCoverage(selected);
      // Both fields are read after StepBase has checked them, so the stored base and thickness fit
      // the layer's band.
      layer.SetBase(ReadInt(w, row.base, false));
      layer.SetThickness(ReadInt(w, row.thickness, false));
    }
  } else {
    weather->SetImc(1);
    // Slider tenths become a distance again: 25 / 10.0 = 2.5. An integer divisor would cut off the
    // fraction.
    weather->SetImcVisibility(wxform::SliderPosition(static_cast<int>(plat::SendDlgItemMessage(
                                  w, IDC_CL_VISIBILITY, plat::kTbmGetPos, 0, 0))) /
                              10.0);
    weather->SetImcCeiling(wxform::StepCeiling(ReadInt(w, IDC_CL_CEILING, false), 0, false));
  }
  plat::DebugPrintf("Clouds and visibility: instrument conditions %d, visibility %.1f\n",
                    weather->IsImc() ? 1 : 0, weather->GetImcVisibility());
}

WxBriefingDialog::WxBriefingDialog() : Dialog("WxBrief", PAL_WX_BRIEFING) {}

// The record holds a single cloud layer, taken from the section's cloud1 fields.
wxform::BriefingRecord BriefingRecordOf(const PlanWeather& section) {
  wxform::BriefingRecord record;
  record.pressureWord = section.pressure;
  record.temperature = section.temperature;
  record.cloudBase = section.cloud1Base;
  record.coverage = section.cloud1Cover;
  record.elevation = section.wind[0][1];
  return record;
}

namespace {

void AddBriefingSection(plat::Hwnd window, int list, const PlanWeather& section,
                        const Weather& weather, const char* place) {
  // Emptied first, so the list holds the lines of this section only.
  plat::SendDlgItemMessage(window, list, plat::kLbResetContent, 0, 0);
  for (const std::string& line : wxform::BriefingLines(BriefingRecordOf(section), weather, place,
                                                       wxform::LoadWeatherDialogStrings())) {
    plat::SendDlgItemMessage(window, list, plat::kLbAddString, 0,
                             reinterpret_cast<plat::LParam>(line.c_str()));
    // The log stays plain text: the pack's degree sign is not.
    std::string plain = line;
    // Works on a copy, so the list keeps the real characters. The cast matters where char is
    // signed: a byte such as 0xB0 would be negative and never reach 0x80.
    for (char& c : plain)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    plat::DebugPrintf("Weather briefing %d: %s\n", list, plain.c_str());
  }
}

// A node's ident field need not hold its terminator.
std::string IdentOf(const FlightPlanNode& node) {
  // The length stops at the field's size, so an ident that fills the field is taken whole.
  return std::string(node.ident, strnlen(node.ident, sizeof node.ident));
}

}  // namespace

plat::LResult WxBriefingDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitHelp(this, window, HELP_WX_BRIEFING);
  // The world has a plan to brief only while one is loaded.
  const int count = gFlightPlan.GetNodeCount();
  // Without an active plan the dialog still opens, with its lists unfilled. The count test also
  // keeps GetNode(count - 1) below from being asked for node -1.
  if (!gFlightPlan.IsActive() || count < 1) return 1;
  const PlanEnviron& environ = gFlightPlan.GetEnviron();
  const std::string first = IdentOf(gFlightPlan.GetNode(0));
  const std::string last = IdentOf(gFlightPlan.GetNode(count - 1));
  AddBriefingSection(window, IDC_WX_DEPARTURE, environ.departure, gDepartureWeather, first.c_str());
  // The en-route section belongs to no single place, so it passes null where the other two pass an
  // ident.
  AddBriefingSection(window, IDC_WX_EN_ROUTE, environ.enRoute, gEnRouteWeather, nullptr);
  AddBriefingSection(window, IDC_WX_DESTINATION, environ.destination, gDestinationWeather,
                     last.c_str());
  plat::DebugPrintf("Weather briefing: %s to %s\n", first.c_str(), last.c_str());
  return 1;
}

// The briefing changes nothing: OK, cancel and close only end it.
plat::LResult WxBriefingDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  if (id != plat::kIdOk && id != plat::kIdCancel && id != IDC_CLOSE_BUTTON)
    return Dialog::OnCommand(notifyCode, id, control);
  EndDialog(id == plat::kIdOk ? 1 : 0);
  return 1;
}

// Each dialog object lives just as long as its modal run, and the caller gets the value given to
// EndDialog, 1 for OK and 0 otherwise. A kind not listed here goes to the base class.
int WeatherDialogScenery::RunDialog(svc::WeatherDialog dialog, plat::Hwnd parent) {
  switch (dialog) {
    case svc::WeatherDialog::SurfaceConditions: {
      SurfaceConditionsDialog surface;
      return static_cast<int>(surface.DoModal(parent));
    }
    case svc::WeatherDialog::WindsAloft: {
      WindsAloftDialog winds;
      return static_cast<int>(winds.DoModal(parent));
    }
    case svc::WeatherDialog::CloudsAndVisibility: {
      CloudsAndVisibilityDialog clouds;
      return static_cast<int>(clouds.DoModal(parent));
    }
    case svc::WeatherDialog::WxBriefing: {
      WxBriefingDialog briefing;
      return static_cast<int>(briefing.DoModal(parent));
    }
    default:
      return SceneryServices::RunDialog(dialog, parent);
  }
}

void InstallWeatherDialogs() {
  // The slot receives a pointer to this object, so it is static to outlive the call. Calling the
  // function again sets the same object.
  static WeatherDialogScenery scenery;
  svc::ServiceSlot<svc::SceneryService>::Set(&scenery);
}
