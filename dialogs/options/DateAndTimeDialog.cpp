/*
 * Lets the user edit the simulation clock's date, time and zone through a DateAndTimeFields object
 * that holds the working values. OnInitDialog loads that object from the clock and fills the
 * controls. Focus changes, list choices and spin steps then alter the object, and ShowDate or
 * ShowTime writes the result back into the edits. The date and time reach the clock on OK, through
 * Apply; Cancel drops them. One spin control serves the three date edits and another the three
 * time edits, so the dialog remembers which edit each of them steps.
 */
#include "dialogs/options/DateAndTimeDialog.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/UiServices.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/UpDown.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr uint32_t kDateAndTimeHelp = 20003;

// Ties an edit control to the field it shows. The date flag picks the spin control and the redraw
// function for it.
struct FieldControl {
  int control;
  DateAndTimeFields::Field field;
  bool date;
};
// Month has to stand before day: OK limits the fields in this order, and the day's upper end
// depends on the month just read.
constexpr FieldControl kFieldControls[] = {
    {IDC_TIME_HOURS, DateAndTimeFields::kHour, false},
    {IDC_TIME_MINUTES, DateAndTimeFields::kMinute, false},
    {IDC_TIME_SECONDS, DateAndTimeFields::kSecond, false},
    {IDC_DATE_MONTH, DateAndTimeFields::kMonth, true},
    {IDC_DATE_DAY, DateAndTimeFields::kDay, true},
    {IDC_DATE_YEAR, DateAndTimeFields::kYear, true},
};

// Null means that the control is not one of the six edits, which is how OnCommand tells them from
// the buttons and lists.
const FieldControl* FindField(int id) {
  for (const FieldControl& f : kFieldControls)
    if (f.control == id) return &f;
  return nullptr;
}

// Row i gets the text with id first + i, so the ids must run on without gaps in the order of the
// rows.
void AddStrings(plat::Hwnd window, int list, uint32_t first, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string text = svc::PackText(first + static_cast<uint32_t>(i));
    plat::SendDlgItemMessage(window, list, plat::kCbAddString, 0,
                             reinterpret_cast<plat::LParam>(text.c_str()));
  }
}

// Attaches the spin control to an edit and gives it that field's range and value. The range goes
// in before the position, because a position is held to the range in force. The range message
// wants the upper limit in the low word and the lower limit in the high word, so hours are packed
// as 23 and 0. The masks keep each number within its own 16 bits.
void ArmSpin(plat::Hwnd window, int spin, int buddy, int32_t low, int32_t high, int32_t value) {
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetBuddy,
                           reinterpret_cast<plat::WParam>(plat::GetDlgItem(window, buddy)), 0);
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetRange, 0,
                           plat::MakeLParam(static_cast<uint32_t>(high) & 0xFFFFu,
                                            static_cast<uint32_t>(low) & 0xFFFFu));
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetPos, 0,
                           plat::MakeLParam(static_cast<uint32_t>(value) & 0xFFFFu, 0));
}

}  // namespace

DateAndTimeDialog::DateAndTimeDialog() : Dialog("TimeDate", PAL_TIME_DATE) {}

// An empty selection comes back negative and is read as the first row.
int DateAndTimeDialog::ZoneSelection() const {
  const auto selection = static_cast<int>(
      plat::SendDlgItemMessage(GetWindow(), IDC_DATE_MANUAL_ZONE, plat::kCbGetCurSel, 0, 0));
  return selection < 0 ? 0 : selection;
}

plat::LResult DateAndTimeDialog::OnInitDialog(plat::Hwnd window) {
  SimClock& clock = gWorld.GetClock();
  // Region 1 lists zones as 0 or negative numbers, so a positive zone has no row: zone 8 would ask
  // for row -8. A positive manual zone therefore becomes 0, and a positive position zone is worked
  // out again from the aircraft's position.
  if (clock.GetRegion() == 1) {
    if (clock.GetManualZone() > 0) clock.SetManualZone(0);
    if (clock.GetPositionZone() > 0)
      clock.UpdatePositionZone(svc::FlightModel().GetPositionX(),
                               svc::FlightModel().GetPositionZ());
  }
  Dialog::OnInitDialog(window);
  plat::SetWindowLongPtr(window, plat::kDwlpUser, kDateAndTimeHelp);
  SetHelpButtonId(IDC_HELP_BUTTON);

  const int region = clock.GetRegion();
  AddStrings(window, IDC_DATE_ZONE_MODE, IDS_ZONE_MODE_FIRST, clock.GetZoneModeCount());
  AddStrings(window, IDC_DATE_MANUAL_ZONE,
             region == 0 ? IDS_ZONE_REGION0_FIRST : IDS_ZONE_REGION1_FIRST, clock.GetZoneCount());
  // Comes after the zone correction above, since Open takes its zone hours and shown time from the
  // clock.
  fields.Open(clock);
  plat::SendDlgItemMessage(window, IDC_DATE_ZONE_MODE, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(fields.zoneMode), 0);
  plat::SendDlgItemMessage(
      window, IDC_DATE_MANUAL_ZONE, plat::kCbSetCurSel,
      static_cast<plat::WParam>(DateAndTimeFields::SelectionOfZone(region, clock.GetManualZone())),
      0);
  plat::EnableWindow(plat::GetDlgItem(window, IDC_DATE_MANUAL_ZONE), fields.zoneMode == 1);

  // No edit has had the focus yet. OnNotify reads 0 as month or hours, the two edits that the spin
  // controls are attached to here.
  activeDateField = 0;
  activeTimeField = 0;
  ArmSpin(window, IDC_DATE_SPIN, IDC_DATE_MONTH, 1, 12, fields.month);
  ArmSpin(window, IDC_TIME_SPIN, IDC_TIME_HOURS, 0, 23, fields.hour);
  for (const FieldControl& f : kFieldControls)
    plat::SendDlgItemMessage(window, f.control, plat::kEmLimitText, 2, 0);
  ShowDate();
  ShowTime();
  return 1;
}

void DateAndTimeDialog::ShowTime() {
  for (const FieldControl& f : kFieldControls) {
    if (f.date) continue;
    char text[8];
    std::snprintf(text, sizeof text, "%02d", fields.Get(f.field));
    plat::SetDlgItemText(GetWindow(), f.control, text);
  }
}

void DateAndTimeDialog::ShowDate() {
  for (const FieldControl& f : kFieldControls) {
    if (!f.date) continue;
    char text[8];
    std::snprintf(text, sizeof text, "%02d", fields.Get(f.field));
    plat::SetDlgItemText(GetWindow(), f.control, text);
  }
}

// Moves the date or time spin control to the edit that got the focus. The range is asked for each
// time because the day's upper end changes with the month and year.
void DateAndTimeDialog::OnFieldFocus(int id) {
  const FieldControl* f = FindField(id);
  if (!f) return;
  int32_t low = 0, high = 0;
  fields.Range(f->field, &low, &high);
  (f->date ? activeDateField : activeTimeField) = id;
  ArmSpin(GetWindow(), f->date ? IDC_DATE_SPIN : IDC_TIME_SPIN, id, low, high,
          fields.Get(f->field));
  f->date ? ShowDate() : ShowTime();
}

// Takes over what was typed once the edit is left. Text that is not a number, or none at all,
// reads as 0 and is then brought into range, so an emptied month becomes 1. The redraw also
// restores the two-digit form.
void DateAndTimeDialog::OnFieldDone(int id) {
  const FieldControl* f = FindField(id);
  if (!f) return;
  fields.LimitField(f->field, plat::GetDlgItemInt(GetWindow(), id, nullptr, false));
  f->date ? ShowDate() : ShowTime();
}

plat::LResult DateAndTimeDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  // Other notifications from the edits, such as the change notices that follow the dialog's own
  // redraws, end here without effect.
  if (FindField(id)) {
    if (notifyCode == plat::kEnSetFocus) OnFieldFocus(id);
    if (notifyCode == plat::kEnKillFocus) OnFieldDone(id);
    return 1;
  }
  switch (id) {
    case IDC_DATE_NOW: {
      const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
      // The bias is the number of minutes to add to local time to get UTC, so it is taken off: a
      // bias of 300 moves the time back 18000 seconds, or 5 hours. If it can't be read, UTC itself
      // is shown.
      int32_t bias = 0;
      if (!plat::GetTimeZoneBias(&bias)) bias = 0;
      fields.SetFrom(UtcSecondsToCalendar(static_cast<int64_t>(now) - bias * 60));
      ShowDate();
      ShowTime();
      return 1;
    }
    case IDC_DATE_ZONE_MODE: {
      if (notifyCode != plat::kCbnSelChange) return 1;
      const auto mode = static_cast<int>(
          plat::SendDlgItemMessage(w, IDC_DATE_ZONE_MODE, plat::kCbGetCurSel, 0, 0));
      if (mode < 0) return 1;
      plat::EnableWindow(plat::GetDlgItem(w, IDC_DATE_MANUAL_ZONE), mode == 1);
      // The returned row is shown even if it is the one passed in; in mode 2 it follows the
      // position zone. A redraw of the time is enough, as a zone change touches no field but the
      // hour.
      const int selection =
          fields.ChangeZoneMode(mode, ZoneSelection(), gWorld.GetClock().GetPositionZone());
      plat::SendDlgItemMessage(w, IDC_DATE_MANUAL_ZONE, plat::kCbSetCurSel,
                               static_cast<plat::WParam>(selection), 0);
      ShowTime();
      return 1;
    }
    case IDC_DATE_MANUAL_ZONE:
      if (notifyCode == plat::kCbnSelChange) {
        fields.ChangeManualZone(ZoneSelection());
        ShowTime();
      }
      return 1;
    case plat::kIdOk: {
      // A field still being typed in counts as left.
      for (const FieldControl& f : kFieldControls)
        fields.LimitField(f.field, plat::GetDlgItemInt(w, f.control, nullptr, false));
      const auto mode = static_cast<int>(
          plat::SendDlgItemMessage(w, IDC_DATE_ZONE_MODE, plat::kCbGetCurSel, 0, 0));
      // With no mode selected in the list, the mode the fields already have is kept.
      fields.Apply(gWorld.GetClock(), mode < 0 ? fields.zoneMode : mode, ZoneSelection());
      EndDialog(1);
      return 1;
    }
    case plat::kIdCancel:
    case IDC_CLOSE_BUTTON:
      EndDialog(0);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// Turns a spin step into a change of the active field, so wrapping and the year window follow the
// rules of the fields and not those of the spin control.
plat::LResult DateAndTimeDialog::OnNotify(plat::WParam id, plat::NmHdr* header) {
  if (header && header->code == plat::kUdnDeltaPos &&
      (id == IDC_DATE_SPIN || id == IDC_TIME_SPIN)) {
    const bool date = id == IDC_DATE_SPIN;
    const int active = date ? (activeDateField ? activeDateField : IDC_DATE_MONTH)
                            : (activeTimeField ? activeTimeField : IDC_TIME_HOURS);
    if (const FieldControl* f = FindField(active)) {
      // The cast is valid because this notification's structure starts with the plain header.
      // iDelta is signed, so one call serves both directions.
      fields.Spin(f->field, reinterpret_cast<plat::NmUpDown*>(header)->iDelta);
      date ? ShowDate() : ShowTime();
    }
    // For this notification 0 lets the spin control carry out its own step too; another value
    // would hold it back.
    return 0;
  }
  return Dialog::OnNotify(id, header);
}
