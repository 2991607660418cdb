/*
 * Runs the logbook window by moving data between a pilot record that reads and writes the file, a
 * model that holds the rows and the date being edited, and the Windows controls. Opening loads the
 * record, fills the model from it and then fills the controls. After that, edits change the model
 * alone until OK hands its entries back to the record. Handlers update the model first and then
 * redraw from it, so the date fields, the list and the totals follow its state. One spin control
 * serves three date fields and acts on the one that last took the focus.
 */
#include "dialogs/pilot/LogbooksDialog.h"

#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/UiServices.h"
#include "dialogs/pilot/PilotDialogs.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/UpDown.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr uint32_t kLogbookHelp = 20040;
constexpr int kListX = 66, kListY = 131, kListWidth = 507, kListHeight = 112;
// The widths add up to 650 pixels against a list 507 wide, so the last columns are reached by
// scrolling sideways.
constexpr int kColumnWidths[kLogbookColumns] = {60, 65, 45, 45, 115, 80, 75, 95, 70};
constexpr uint32_t kListStyle = plat::kWsChild | plat::kWsVisible | plat::kWsBorder |
                                plat::kLvsReport | plat::kLvsSingleSel | plat::kLvsShowSelAlways |
                                plat::kLvsOwnerDrawFixed | plat::kLvsNoSortHeader;
// Where a click in the date box lands: the year field from this x on, the first field of
// the language's order below the other.
constexpr int kDateBoxYearX = 60;
constexpr int kDateBoxSecondX = 28;
// Counts characters without the terminator; ItemText adds one byte for it.
constexpr int kTextLimit = 127;

// The window procedure that DateBoxProc replaced. It lives at file level because a window
// procedure is static and has no dialog object to ask.
plat::WndProc gDateBoxDefault = nullptr;

// None doubles as the answer "not a date field", which OnCommand uses to separate the date edits
// from the other controls.
DateField FieldOf(int id) {
  switch (id) {
    case IDC_LOGBOOK_MONTH:
      return DateField::Month;
    case IDC_LOGBOOK_DAY:
      return DateField::Day;
    case IDC_LOGBOOK_YEAR:
      return DateField::Year;
    default:
      return DateField::None;
  }
}

std::string ItemText(plat::Hwnd window, int id) {
  char text[kTextLimit + 1] = {};
  plat::GetDlgItemText(window, id, text, sizeof text);
  return text;
}

// Gives an empty string when nothing is selected, since the list then answers with a negative
// index.
std::string ComboText(plat::Hwnd window, int id) {
  const plat::LResult at = plat::SendDlgItemMessage(window, id, plat::kCbGetCurSel, 0, 0);
  if (at < 0) return {};
  // This message takes no buffer size, so the array must be longer than any text in the list. The
  // class, conditions and pilot time texts are cut to 31 characters when PilotRecord loads them.
  char text[64] = {};
  plat::SendDlgItemMessage(window, id, plat::kCbGetLbText, static_cast<plat::WParam>(at),
                           reinterpret_cast<plat::LParam>(text));
  return text;
}

// Rounds to one decimal for display: 1.26 shows as "1.3".
void SetHours(plat::Hwnd window, int id, double hours) {
  char text[48];
  std::snprintf(text, sizeof text, "%1.1f", hours);
  plat::SetDlgItemText(window, id, text);
}

}  // namespace

LogbooksDialog::LogbooksDialog() : Dialog("LOGBOOKS", PAL_LOGBOOK) {}

LogbooksDialog::~LogbooksDialog() = default;

void LogbooksDialog::CreateList() {
  list = std::make_unique<ListView>(kListStyle, kListX, kListY, kListWidth, kListHeight,
                                    GetWindow(), IDC_LOGBOOK_LIST, kLogbookColumns);
  list->Create();
  for (int c = 0; c < kLogbookColumns; ++c) {
    std::string title = svc::PackText(IDS_LOGBOOK_COLUMN_FIRST + static_cast<uint32_t>(c));
    if (title.size() > 63) title.resize(63);
    list->InsertColumn(c, kColumnWidths[c], plat::kLvcfmtCenter, title.c_str());
  }
}

plat::LResult LogbooksDialog::OnInitDialog(plat::Hwnd window) {
  // The handle has to be set first, because CreateList makes the list a child of GetWindow().
  SetWindowHandle(window);
  CreateList();
  Dialog::OnInitDialog(window);
  plat::SetWindowLongPtr(window, plat::kDwlpUser, kLogbookHelp);
  SetHelpButtonId(kIdcHelpButton);
  // Clipping keeps the background control from painting over the controls that lie above it.
  if (plat::Hwnd background = plat::GetDlgItem(window, kIdcBackground))
    plat::SetWindowLong(background, plat::kGwlStyle,
                        plat::GetWindowLong(background, plat::kGwlStyle) |
                            static_cast<int32_t>(plat::kWsClipSiblings));
  if (plat::Hwnd box = plat::GetDlgItem(window, IDC_LOGBOOK_DATE_BOX)) {
    auto previous = reinterpret_cast<plat::WndProc>(
        plat::SetWindowLongPtr(box, plat::kGwlpWndProc, reinterpret_cast<intptr_t>(&DateBoxProc)));
    // If the box already runs DateBoxProc, storing that as the default would make the procedure
    // call itself without end.
    if (previous != &DateBoxProc) gDateBoxDefault = previous;
  }
  pilot.LoadCurrent();
  // Has to follow LoadCurrent, which is what records the name of a damaged file's copy.
  TellAboutDamagedPilotFile(window, pilot);
  plat::SetDlgItemText(window, IDC_LOGBOOK_PILOT, pilot.GetName());
  FillChoices();
  focusedField = DateField::None;
  selectedRow = -1;
  CalendarTime now;
  gWorld.GetClock().GetZuluTime(now);
  // The clock's month counts from 0, so January arrives as 0 and becomes 1. The remainder leaves
  // two digits of the year: 103 becomes 3.
  model.SetDate(now.mon + 1, now.mday, now.year % 100);
  ShowDate();
  model.Load(pilot);
  ShowList();
  const int type = svc::Aircraft().GetType();
  plat::SendDlgItemMessage(window, IDC_LOGBOOK_AIRCRAFT, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(type >= 0 && type <= 5 ? type : 0), 0);
  for (int id : {IDC_LOGBOOK_CLASS, IDC_LOGBOOK_CONDITION, IDC_LOGBOOK_PILOTTIME})
    plat::SendDlgItemMessage(window, id, plat::kCbSetCurSel, 0, 0);
  // Gives the spin a valid range at once, though OnNotify ignores its steps while focusedField is
  // None.
  AttachSpin(DateField::Month);
  for (int id : {IDC_LOGBOOK_MONTH, IDC_LOGBOOK_DAY, IDC_LOGBOOK_YEAR})
    plat::SendDlgItemMessage(window, id, plat::kEmLimitText, 2, 0);
  for (int id : {IDC_LOGBOOK_FROM, IDC_LOGBOOK_TO, IDC_LOGBOOK_REMARKS})
    plat::SendDlgItemMessage(window, id, plat::kEmLimitText, kTextLimit, 0);
  ShowTotals();
  return 1;
}

void LogbooksDialog::FillChoices() {
  struct Choice {
    int id;
    int count;
    const char* (*text)(int);
  };
  // The counts match the table sizes in PilotRecord.cpp; a larger count would add blank rows,
  // because a name past the end of its table is an empty string.
  const Choice choices[] = {{IDC_LOGBOOK_AIRCRAFT, 6, &PilotRecord::GetAircraftName},
                            {IDC_LOGBOOK_CLASS, 2, &PilotRecord::GetClassName},
                            {IDC_LOGBOOK_CONDITION, 3, &PilotRecord::GetConditionsName},
                            {IDC_LOGBOOK_PILOTTIME, 3, &PilotRecord::GetPilotTimeName}};
  for (const Choice& choice : choices)
    for (int i = 0; i < choice.count; ++i)
      plat::SendDlgItemMessage(GetWindow(), choice.id, plat::kCbAddString, 0,
                               reinterpret_cast<plat::LParam>(choice.text(i)));
}

// The list follows the model, which keeps the rows in date order.
void LogbooksDialog::ShowList() {
  list->DeleteAllItems();
  int index = 0;
  for (const LogbookRow& row : model.Rows()) {
    // The date is the item's own text, so the loop over the remaining cells starts at column 1.
    list->InsertItem(index, row.cells[kColumnDate].c_str(), static_cast<plat::LParam>(row.dateKey));
    for (int c = 1; c < kLogbookColumns; ++c) list->SetItemText(index, c, row.cells[c].c_str());
    ++index;
  }
  // Row numbers have changed their meaning, so forgetting the old one lets the next selection fill
  // the entry fields even if its number is the same.
  selectedRow = -1;
}

// Writes the model's date over whatever the edits hold, so typed text the model did not take
// disappears. The change notices this raises end in OnCommand, which acts only on focus notices
// from these fields.
void LogbooksDialog::ShowDate() {
  plat::Hwnd window = GetWindow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d", model.GetMonth());
  plat::SetDlgItemText(window, IDC_LOGBOOK_MONTH, text);
  std::snprintf(text, sizeof text, "%02d", model.GetDay());
  plat::SetDlgItemText(window, IDC_LOGBOOK_DAY, text);
  std::snprintf(text, sizeof text, "%02d", model.GetYear());
  plat::SetDlgItemText(window, IDC_LOGBOOK_YEAR, text);
}

void LogbooksDialog::ShowTotals() {
  const std::array<double, 4> totals = model.Totals();
  // The order has to match the array from Totals(): three separate sums, then the one for the
  // TOTAL_ALL control.
  const int ids[4] = {IDC_LOGBOOK_TOTAL_0, IDC_LOGBOOK_TOTAL_1, IDC_LOGBOOK_TOTAL_2,
                      IDC_LOGBOOK_TOTAL_ALL};
  for (int i = 0; i < 4; ++i) {
    SetHours(GetWindow(), ids[i], totals[static_cast<size_t>(i)]);
    InvalidateControl(ids[i]);
  }
}

void LogbooksDialog::AttachSpin(DateField field) {
  int low = 1, high = 12, position = 1;
  // The position comes from the model too, so the spin continues from the field's present value
  // and not from where it stood for another field.
  model.FieldRange(field, &low, &high, &position);
  plat::SendDlgItemMessage(GetWindow(), IDC_LOGBOOK_SPIN, plat::kUdmSetRange32,
                           static_cast<plat::WParam>(low), high);
  plat::SendDlgItemMessage(GetWindow(), IDC_LOGBOOK_SPIN, plat::kUdmSetPos32, 0, position);
}

// Collects everything but the date, which the model already holds. Aircraft travels as a row
// index, -1 if none is selected, while class, conditions and pilot time travel as texts and hours
// stay unparsed.
LogbookFields LogbooksDialog::ReadFields() const {
  plat::Hwnd window = GetWindow();
  LogbookFields f;
  f.aircraft = static_cast<int>(
      plat::SendDlgItemMessage(window, IDC_LOGBOOK_AIRCRAFT, plat::kCbGetCurSel, 0, 0));
  f.from = ItemText(window, IDC_LOGBOOK_FROM);
  f.to = ItemText(window, IDC_LOGBOOK_TO);
  f.remarks = ItemText(window, IDC_LOGBOOK_REMARKS);
  f.classText = ComboText(window, IDC_LOGBOOK_CLASS);
  f.conditionsText = ComboText(window, IDC_LOGBOOK_CONDITION);
  f.pilotTimeText = ComboText(window, IDC_LOGBOOK_PILOTTIME);
  f.hours = ItemText(window, IDC_LOGBOOK_HOURS);
  return f;
}

// The counterpart of ReadFields for a row picked in the list. The date comes from the model and
// not from f, and the three text choices are set by index here.
void LogbooksDialog::ShowFields(const LogbookFields& f) {
  plat::Hwnd window = GetWindow();
  ShowDate();
  plat::SendDlgItemMessage(window, IDC_LOGBOOK_AIRCRAFT, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(f.aircraft), 0);
  plat::SetDlgItemText(window, IDC_LOGBOOK_FROM, f.from.c_str());
  plat::SetDlgItemText(window, IDC_LOGBOOK_TO, f.to.c_str());
  plat::SetDlgItemText(window, IDC_LOGBOOK_REMARKS, f.remarks.c_str());
  plat::SendDlgItemMessage(window, IDC_LOGBOOK_CLASS, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(f.classIndex), 0);
  plat::SendDlgItemMessage(window, IDC_LOGBOOK_CONDITION, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(f.conditionsIndex), 0);
  plat::SendDlgItemMessage(window, IDC_LOGBOOK_PILOTTIME, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(f.pilotTimeIndex), 0);
  plat::SetDlgItemText(window, IDC_LOGBOOK_HOURS, f.hours.c_str());
}

void LogbooksDialog::Add() {
  if (!model.Add(ReadFields())) return;
  ShowDate();
  // The list is rebuilt whole because date order can put the new row anywhere, not just at the
  // end.
  ShowList();
  ShowTotals();
  // Undoes the disabling that DeleteFocusedRow does when the last row goes.
  plat::EnableWindow(plat::GetDlgItem(GetWindow(), IDC_LOGBOOK_REMOVE), true);
}

void LogbooksDialog::DeleteFocusedRow() {
  // Works on the row with the focus, not on selectedRow; if the model refuses the index, the
  // window stays as it is.
  if (!model.Delete(list->GetFocusedItem())) return;
  ShowList();
  if (model.Rows().empty())
    plat::EnableWindow(plat::GetDlgItem(GetWindow(), IDC_LOGBOOK_REMOVE), false);
  ShowTotals();
}

// The whole logbook is written once; a failed write keeps the old file and the dialog open.
void LogbooksDialog::WriteBack() {
  // Without a pilot name there is no file to write, and the dialog simply closes with 1.
  if (pilot.GetName()[0] && !pilot.ReplaceEntries(model.BuildEntries())) {
    TellPilotFileNotSaved(GetWindow(), pilot.GetName());
    return;
  }
  EndDialog(1);
}

plat::LResult LogbooksDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const DateField field = FieldOf(id);
  if (field != DateField::None) {
    if (notifyCode == plat::kEnSetFocus) {
      focusedField = field;
      AttachSpin(field);
      ShowDate();
    } else if (notifyCode == plat::kEnKillFocus) {
      // Empty or non-numeric text reaches the model as 0, because atoi reports no errors.
      model.EnterField(field, std::atoi(ItemText(GetWindow(), id).c_str()));
      ShowDate();
    }
    return 0;
  }
  switch (id) {
    case IDC_LOGBOOK_ADD:
      Add();
      return 1;
    case IDC_LOGBOOK_REMOVE:
      DeleteFocusedRow();
      return 1;
    case plat::kIdOk:
      WriteBack();
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      // Closing this way drops the model's changes; the pilot file has not been touched.
      EndDialog(0);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

plat::LResult LogbooksDialog::OnNotify(plat::WParam id, plat::NmHdr* header) {
  if (!header) return 0;
  if (list) list->OnHeaderNotify(id, header);
  if (header->idFrom == IDC_LOGBOOK_LIST && header->code == plat::kLvnItemChanged) {
    auto* change = reinterpret_cast<plat::NmListView*>(header);
    // The same notice also reports lost selection and focus changes. Comparing with selectedRow
    // keeps a repeat for the same row from overwriting what the user has typed since.
    if ((change->uNewState & plat::kLvisSelected) && change->iItem != selectedRow) {
      LogbookFields fields;
      if (model.SelectRow(change->iItem, &fields)) {
        selectedRow = change->iItem;
        ShowFields(fields);
      }
    }
    return 0;
  }
  if (header->idFrom == IDC_LOGBOOK_SPIN && header->code == plat::kUdnDeltaPos &&
      focusedField != DateField::None) {
    auto* step = reinterpret_cast<plat::NmUpDown*>(header);
    // Passes on the position the spin proposes: at 12 with a step of 1 the model gets 13 and
    // decides what that means. AttachSpin then puts the model's result back into the control.
    model.StepField(focusedField, step->iPos + step->iDelta);
    AttachSpin(focusedField);
    ShowDate();
    // The spin control keeps the position set here rather than applying the step itself.
    plat::SetWindowLongPtr(GetWindow(), plat::kDwlpMsgResult, 1);
    return 1;
  }
  return 0;
}

plat::LResult LogbooksDialog::OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) {
  // The list does not exist until CreateList has run, and messages may arrive earlier.
  return list ? list->OnDrawItem(id, item) : 0;
}

plat::LResult LogbooksDialog::OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item) {
  return list ? list->OnMeasureItem(id, item) : 0;
}

// A left click in the date box moves the focus to the date field under it.
intptr_t LogbooksDialog::DateBoxProc(plat::Hwnd box, uint32_t message, plat::WParam wParam,
                                     plat::LParam lParam) {
  if (message == plat::kWmLButtonDown) {
    const int x = plat::GetXLParam(lParam);
    const bool monthFirst = gApplication.language == 0;
    // With the month first, x = 10 picks the month, x = 40 the day and x = 60 the year; in other
    // languages the first two swap.
    int target = IDC_LOGBOOK_YEAR;
    if (x < kDateBoxSecondX)
      target = monthFirst ? IDC_LOGBOOK_MONTH : IDC_LOGBOOK_DAY;
    else if (x < kDateBoxYearX)
      target = monthFirst ? IDC_LOGBOOK_DAY : IDC_LOGBOOK_MONTH;
    // The focus change makes OnCommand attach the spin to the chosen field.
    plat::SetFocus(plat::GetDlgItem(plat::GetParent(box), target));
    return 0;
  }
  return gDateBoxDefault ? plat::CallWindowProc(gDateBoxDefault, box, message, wParam, lParam) : 0;
}
