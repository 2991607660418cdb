/*
 * Shows the pilot selection and pilot status windows, and the notices about pilot files that other
 * dialogs use as well. The selection window leaves its rules to SelectPilotModel: it passes on the
 * typed text or the chosen row, then refills its list or turns the model's answer into a message.
 * The status window is filled when it opens, and its rows carry a bitmap handle as item data that
 * the drawing handler reads back. Those bitmaps have to live as long as the rows can be drawn, so
 * they are released on destruction.
 */
#include "dialogs/pilot/PilotDialogs.h"

#include <cstring>

#include "app/Application.h"
#include "app/services/UiServices.h"
#include "platform/base/Metrics.h"
#include "platform/controls/ListBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace {

constexpr uint32_t kSelectPilotHelp = 20008;
constexpr uint32_t kPilotStatusHelp = 20009;
constexpr int kStatusTextX = 22;
constexpr int kMarkSize = 16;
// The order is the status number that AddRow receives; the last entry also stands in for any other
// number.
const char* const kMarkNames[4] = {"GREENCHECK", "GRAYCHECK", "REDX", "NOCHECK"};

// Puts the name in place of the first "%s", or after a space at the end when the text has none.
// The text is spliced and not run through printf, so other percent signs in it do no harm.
std::string WithFile(uint32_t text, const std::string& file) {
  std::string message = svc::PackText(text);
  const size_t at = message.find("%s");
  return at == std::string::npos ? message + " " + file : message.replace(at, 2, file);
}

// The base operation, the help context as the window's user value and the help button.
void InitPilotDialog(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(kIdcHelpButton);
}

}  // namespace

void TellAboutDamagedPilotFile(plat::Hwnd parent, const PilotRecord& record) {
  TellAboutDamagedPilotFile(parent, record.GetDamagedCopy());
}

void TellAboutDamagedPilotFile(plat::Hwnd parent, const std::string& copy) {
  // An empty name means that no file was set aside, so callers may call this after every load
  // without testing first.
  if (copy.empty()) return;
  ::ShowErrorBox(parent, WithFile(IDS_PILOT_FILE_DAMAGED, copy).c_str(),
                 svc::PackText(IDS_PILOT_TITLE).c_str(), plat::kMbIconError);
}

void TellPilotFileNotSaved(plat::Hwnd parent, const std::string& pilot) {
  ::ShowErrorBox(parent, WithFile(IDS_PILOT_FILE_NOT_SAVED, pilot).c_str(),
                 svc::PackText(IDS_PILOT_TITLE).c_str(), plat::kMbIconError);
}

// ---- SelectPilotDialog ----

SelectPilotDialog::SelectPilotDialog() : Dialog("SelectPilot", PAL_SELECT_PILOT) {}

plat::LResult SelectPilotDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitPilotDialog(this, window, kSelectPilotHelp);
  std::string offered = svc::PackText(IDS_PILOT_NO_PILOT_NAME);
  if (offered.size() > 31) offered.resize(31);
  model.Open(offered);
  // Comes after Open so that a copy the model recorded while opening is reported.
  TellAboutDamagedPilotFile(window, model.GetDamagedCopy());
  FillNames();
  // Without a current pilot there is nothing to fall back on, so the user has to choose one;
  // OnCommand guards the close button through MayCancel.
  if (!model.HasCurrentPilot())
    plat::EnableWindow(plat::GetDlgItem(window, plat::kIdCancel), false);
  UpdateDeleteButton();
  return 1;
}

// List rows and model indices have to agree, because the selection goes back and forth as a plain
// row number. The names are therefore added in the model's order.
void SelectPilotDialog::FillNames() {
  plat::Hwnd window = GetWindow();
  plat::SendDlgItemMessage(window, IDC_PILOT_NAMES, plat::kCbResetContent, 0, 0);
  for (const std::string& name : model.Names())
    plat::SendDlgItemMessage(window, IDC_PILOT_NAMES, plat::kCbAddString, 0,
                             reinterpret_cast<plat::LParam>(name.c_str()));
  plat::SendDlgItemMessage(window, IDC_PILOT_NAMES, plat::kCbSetCurSel,
                           static_cast<plat::WParam>(model.GetSelected()), 0);
}

void SelectPilotDialog::UpdateDeleteButton() {
  plat::EnableWindow(plat::GetDlgItem(GetWindow(), IDC_PILOT_DELETE), model.CanDelete());
}

void SelectPilotDialog::ShowError(uint32_t text) {
  ::ShowErrorBox(GetWindow(), svc::PackText(text).c_str(), svc::PackText(IDS_PILOT_TITLE).c_str(),
                 plat::kMbIconError);
}

void SelectPilotDialog::Accept() {
  // Holds 512 characters and the terminator; longer input is cut.
  char typed[513] = {};
  plat::GetDlgItemText(GetWindow(), IDC_PILOT_NAMES, typed, sizeof typed);
  const SelectPilotModel::Answer answer = model.Accept(typed);
  // Reported before the answer is handled, since the Done case closes the window that owns the
  // message.
  TellAboutDamagedPilotFile(GetWindow(), model.GetDamagedCopy());
  switch (answer) {
    case SelectPilotModel::Answer::Done:
      EndDialog(1);
      return;
    // A bad name brings two messages in a row, what is wrong and then the request for a name, and
    // the window stays open for another try.
    case SelectPilotModel::Answer::BadName:
      ShowError(IDS_PILOT_BAD_NAME);
      ShowError(IDS_PILOT_NAME_MISSING);
      return;
    case SelectPilotModel::Answer::MissingName:
      ShowError(IDS_PILOT_NAME_MISSING);
      return;
    case SelectPilotModel::Answer::NotCreated:
      TellPilotFileNotSaved(GetWindow(), typed);
      return;
  }
}

plat::LResult SelectPilotDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case IDC_PILOT_DELETE:
      // The model is not told of selection changes as they happen, so it gets the row just before
      // the deletion. The index is -1 when no row is selected.
      model.Select(static_cast<int>(
          plat::SendDlgItemMessage(GetWindow(), IDC_PILOT_NAMES, plat::kCbGetCurSel, 0, 0)));
      model.MarkSelectedForDeletion();
      FillNames();
      UpdateDeleteButton();
      return 1;
    case plat::kIdOk:
      Accept();
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      // Cancel and the close button share this test; a refusal explains itself and leaves the
      // window open.
      if (model.MayCancel())
        EndDialog(0);
      else
        ShowError(IDS_PILOT_NAME_MISSING);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- PilotStatusDialog ----

PilotStatusDialog::PilotStatusDialog() : Dialog("PilotStatus", PAL_PILOT_STATUS) {}

plat::LResult PilotStatusDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitPilotDialog(this, window, kPilotStatusHelp);
  // The bitmaps must be loaded before the rows are added, because AddRow stores their handles in
  // the list.
  for (int i = 0; i < 4; ++i)
    marks[i] = plat::LoadBitmap(gApplication.resourceLibrary, kMarkNames[i]);
  PilotRecord record;
  // If no pilot can be loaded, the window still opens, with an empty list.
  if (record.LoadCurrent()) {
    TellAboutDamagedPilotFile(window, record);
    for (const PilotStatusRow& row : BuildPilotStatusRows(record))
      AddRow(row.text.c_str(), static_cast<int>(row.mark));
  }
  return 1;
}

void PilotStatusDialog::AddRow(const char* text, int status) {
  // Statuses 0 to 2 pick their own mark; anything else, such as 5 or -1, gets the fourth.
  const int mark = status >= 0 && status <= 2 ? status : 3;
  const plat::LResult at =
      plat::SendDlgItemMessage(GetWindow(), IDC_PILOT_STATUS_LIST, plat::kLbAddString, 0,
                               reinterpret_cast<plat::LParam>(text));
  // A negative answer means the row was not added, so there is no row to attach a mark to.
  if (at < 0) return;
  plat::SendDlgItemMessage(GetWindow(), IDC_PILOT_STATUS_LIST, plat::kLbSetItemData,
                           static_cast<plat::WParam>(at),
                           reinterpret_cast<plat::LParam>(marks[mark]));
}

plat::LResult PilotStatusDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case plat::kIdOk:
      EndDialog(1);
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

plat::LResult PilotStatusDialog::OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) {
  // An item number of -1 is what an empty list box sends.
  if (id != IDC_PILOT_STATUS_LIST || !item || item->itemID == static_cast<uint32_t>(-1)) return 0;
  if (item->itemAction != plat::kOdaDrawEntire && item->itemAction != plat::kOdaSelect) return 0;
  plat::Hdc dc = item->hDC;
  const bool selected = (item->itemState & plat::kOdsSelected) != 0;
  plat::SetBkColor(dc, plat::GetSysColor(selected ? plat::kColorHighlight : plat::kColorWindow));
  plat::SetTextColor(
      dc, plat::GetSysColor(selected ? plat::kColorHighlightText : plat::kColorWindowText));
  const plat::Rect& r = item->rcItem;
  // The whole row is filled white even when selected; the highlight colour appears only behind the
  // text, where TextOut paints its own background.
  plat::FillRect(dc, &r, plat::HandleCast<plat::Hbrush>(plat::GetStockObject(plat::kWhiteBrush)));
  if (plat::Hdc memory = plat::CreateCompatibleDC(dc)) {
    auto bitmap = reinterpret_cast<plat::Hbitmap>(item->itemData);
    if (bitmap) {
      plat::Hgdiobj old = plat::SelectObject(memory, plat::HandleCast<plat::Hgdiobj>(bitmap));
      plat::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0,
                   plat::kSrcCopy);
      // The bitmap has to leave the memory context before that is deleted, and a bitmap still
      // selected could not be freed in OnDestroy.
      plat::SelectObject(memory, old);
    }
    plat::DeleteDC(memory);
  }
  char text[256] = {};
  const plat::LResult length =
      plat::SendMessage(item->hwndItem, plat::kLbGetTextLen, item->itemID, 0);
  // The text message takes no buffer size, so the length is checked first: 255 characters fit with
  // the terminator, and a longer text is drawn as nothing.
  if (length >= 0 && length < static_cast<plat::LResult>(sizeof text))
    plat::SendMessage(item->hwndItem, plat::kLbGetText, item->itemID,
                      reinterpret_cast<plat::LParam>(text));
  plat::TextMetric metrics{};
  plat::GetTextMetrics(dc, &metrics);
  // Centres the text: a row 20 pixels high and a font 16 high leave 2 above.
  const int y = r.top + (r.bottom - r.top - metrics.tmHeight) / 2;
  plat::TextOut(dc, r.left + kStatusTextX, y, text, static_cast<int>(std::strlen(text)));
  if (selected) {
    // The focus frame surrounds just the mark, 16 by 16 pixels at the row's left edge.
    plat::Rect focus{r.left, r.top, r.left + kMarkSize, r.top + kMarkSize};
    plat::DrawFocusRect(dc, &focus);
  }
  return 1;
}

plat::LResult PilotStatusDialog::OnDestroy() {
  for (plat::Hbitmap& mark : marks) {
    if (mark) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(mark));
    // Clearing the handle makes a second call harmless.
    mark = nullptr;
  }
  return 1;
}
