/*
 * Connects list boxes of stations and airports with a facility directory, and turns the chosen row
 * into a set-up flight or a runway start. A selected row becomes the directory's current row, the
 * directory maps it to an entry, and that entry's information is shown. A nav-aid page then runs a
 * modal set-up dialog, whose positive result posts OK to the sheet. In the wizard the runway page
 * reads the current row that the airport page left in the directory. The first page of either
 * dialog opens the directory, so it has to be initialised before the others.
 */
#include "dialogs/facility/FacilityPages.h"

#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/display/MouseCursor.h"
#include "app/services/AtcServices.h"
#include "app/services/UiServices.h"
#include "atc/AtcState.h"
#include "dialogs/facility/StationSetup.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/RadioGauges.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr uint32_t kNavAidSheetHelp = 20060;
constexpr uint32_t kVorPageHelp = 20027;
constexpr uint32_t kNdbPageHelp = 20028;
constexpr uint32_t kIlsPageHelp = 20029;
constexpr uint32_t kWaypointPageHelp = 20030;
constexpr uint32_t kAirportsWizardHelp = 20059;
constexpr uint32_t kAirportsPageHelp = 20020;
constexpr uint32_t kRunwaysPageHelp = 20032;
// The choices are rows of a table in StartPositionOfChoice and consecutive string ids from
// IDS_START_CHOICE_FIRST, so a change here has to be made in both.
constexpr int kStartChoices = 5;
constexpr int kStartChoiceSize = 100;
// Right of the moved frame, in the Europe layout, the marks start this far on.
constexpr int kEuropeMarksGap = 20;

// Page titles from the language pack; the texts stay for the run, as the pages keep them.
const char* PageTitle(uint32_t id) {
  // One slot per id from IDS_PAGE_VORS to IDS_PAGE_RUNWAYS; an id beyond that range would index
  // outside the array. A filled slot is not written again, which keeps the returned pointer valid.
  static std::string titles[IDS_PAGE_RUNWAYS - IDS_PAGE_VORS + 1];
  std::string& title = titles[id - IDS_PAGE_VORS];
  if (title.empty()) title = svc::PackText(id);
  return title.c_str();
}

void InitHelp(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(kIdcHelpButton);
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

// The search edit takes the keys, its text selected whole so that typing replaces it.
void SelectAllText(plat::Hwnd window, int edit) {
  plat::SendDlgItemMessage(window, edit, plat::kEmSetSel, 0, -1);
  plat::SetFocus(plat::GetDlgItem(window, edit));
}

// A sheet that ended runs no set-up of its pages; without a window nothing is posted.
void PostToSheet(plat::Hwnd page, int command) {
  if (plat::Hwnd sheet = plat::GetParent(page))
    plat::PostMessage(sheet, plat::kWmCommand, static_cast<plat::WParam>(command), 0);
}

}  // namespace

// ---- The list of a page ----

int FacilityList::TakeSelection(plat::Hwnd page, FacilityDirectory& directory, bool intoEdit) {
  // The list box answers -1 without a selection. That value goes to the directory as well, so its
  // current row is not left on an older choice; item_ keeps its last text.
  const plat::LResult row = plat::SendDlgItemMessage(page, listBox_, plat::kLbGetCurSel, 0, 0);
  directory.SetCurrentRow(static_cast<int32_t>(row));
  if (row < 0) return -1;
  const plat::LResult length = plat::SendDlgItemMessage(page, listBox_, plat::kLbGetTextLen,
                                                        static_cast<plat::WParam>(row), 0);
  // The length leaves out the terminator, for which the buffer has one extra byte: 50 characters
  // fit exactly, 51 take the other branch.
  if (length >= 0 && length <= kItemSize) {
    plat::SendDlgItemMessage(page, listBox_, plat::kLbGetText, static_cast<plat::WParam>(row),
                             reinterpret_cast<plat::LParam>(item_));
  } else {
    // A longer item than the buffer takes is cut, never written past it.
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    plat::SendDlgItemMessage(page, listBox_, plat::kLbGetText, static_cast<plat::WParam>(row),
                             reinterpret_cast<plat::LParam>(text.data()));
    std::strncpy(item_, text.c_str(), kItemSize);
    item_[kItemSize] = 0;
  }
  if (intoEdit) plat::SetDlgItemText(page, searchEdit_, item_);
  return directory.RowEntry(list_, static_cast<int>(row));
}

int FacilityList::Search(plat::Hwnd page, FacilityDirectory& directory) {
  char typed[kItemSize + 1] = {};
  plat::GetDlgItemText(page, searchEdit_, typed, sizeof typed);
  const plat::LResult row = plat::SendDlgItemMessage(page, listBox_, plat::kLbSelectString, 1,
                                                     reinterpret_cast<plat::LParam>(typed));
  // A failed search puts -1 in the directory while the list box keeps its old selection, so the
  // set-up command of a nav-aid page does nothing until a row is found or clicked.
  directory.SetCurrentRow(static_cast<int32_t>(row));
  if (row < 0) return -1;
  plat::SendDlgItemMessage(page, listBox_, plat::kLbSetTopIndex,
                           static_cast<plat::WParam>(row > 0 ? row - 1 : 0), 0);
  // The edit is left alone here, since writing the full item into it would overwrite the prefix
  // being typed.
  TakeSelection(page, directory, false);
  return directory.RowEntry(list_, static_cast<int>(row));
}

void FacilityList::Remember(plat::Hwnd page, FacilityDirectory& directory) const {
  // Read from the list box and not from the directory, whose current row may be -1 after a failed
  // search; without a selection row 0 is remembered.
  const plat::LResult row = plat::SendDlgItemMessage(page, listBox_, plat::kLbGetCurSel, 0, 0);
  directory.SetRememberedRow(list_, static_cast<int32_t>(row < 0 ? 0 : row));
}

// ---- Nav-aid pages ----

FacilityListPage::FacilityListPage(const char* templateName, const char* title, int list,
                                   int listBox, int searchEdit, uint32_t helpContext)
    : FakeTabPropertyPage(templateName, title),
      list_(list, listBox, searchEdit),
      helpContext_(helpContext) {}

bool FacilityListPage::IsChecked(int id) const {
  return plat::IsDlgButtonChecked(GetWindow(), id) == plat::kBstChecked;
}

// DoModal gives back what the set-up dialog passed to EndDialog: 1 after Accept, 0 after cancel,
// which leaves the sheet open. The OK is posted, not sent, so that the page's command handler
// returns before the sheet acts on it.
void FacilityListPage::CloseSheetWhen(intptr_t setupResult) {
  if (setupResult > 0) PostToSheet(GetWindow(), plat::kIdOk);
}

// Fills the list first, then takes over the row selected in it and shows that station. Without a
// directory the page still opens, but its list is not filled; without a selected row the
// information and the search text are left as they are.
plat::LResult FacilityListPage::OnInitDialog(plat::Hwnd window) {
  MouseCursor::ShowWait();
  if (directory_) directory_->FillListBox(window, list_.GetList());
  const plat::LResult result = FakeTabPropertyPage::OnInitDialog(window);
  InitHelp(this, window, helpContext_);
  if (directory_) {
    const int entry = list_.TakeSelection(window, *directory_, true);
    if (entry >= 0) {
      ShowInfo(static_cast<uint32_t>(entry));
      SelectAllText(window, list_.GetSearchEdit());
    }
    ShowChoices();
  }
  MouseCursor::ShowArrow();
  return result;
}

plat::LResult FacilityListPage::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (id == list_.GetSearchEdit()) {
    // The modify flag is set by typing, not by text the program puts in, so copying a chosen item
    // into the edit starts no search.
    if (directory_ && plat::SendDlgItemMessage(w, id, plat::kEmGetModify, 0, 0)) {
      const int entry = list_.Search(w, *directory_);
      if (entry >= 0) ShowInfo(static_cast<uint32_t>(entry));
    }
    return 1;
  }
  if (id == list_.GetListBox()) {
    if (!directory_) return 1;
    const int entry = list_.TakeSelection(w, *directory_, true);
    if (entry >= 0) {
      ShowInfo(static_cast<uint32_t>(entry));
      // A double click goes through the same command as the set-up button, posted so that the list
      // box finishes its notification first.
      if (notifyCode == plat::kLbnDblClk)
        plat::PostMessage(w, plat::kWmCommand, static_cast<plat::WParam>(SetupCommand()), 0);
    }
    return 1;
  }
  if (id == SetupCommand()) {
    // Nothing chosen, nothing to set up.
    if (directory_ && directory_->GetCurrentRow() >= 0) RunSetup();
    return 1;
  }
  switch (id) {
    case plat::kIdOk:
    case plat::kIdCancel:
    case kIdcCloseButton:
      if (directory_) list_.Remember(w, *directory_);
      return 1;
    default:
      return FakeTabPropertyPage::OnCommand(notifyCode, id, control);
  }
}

NavAidVORPage::NavAidVORPage()
    : FacilityListPage("NAVAIDSVORFAKE", PageTitle(IDS_PAGE_VORS), facility::kVors,
                       IDC_FAC_VOR_LIST, IDC_FAC_VOR_SEARCH, kVorPageHelp) {}

plat::LResult NavAidVORPage::OnInitDialog(plat::Hwnd window) {
  // The first page of the sheet loads the directory for all four.
  if (directory_) directory_->Open(window);
  // The base fills the list from the directory, so Open has to come before it. The other nav-aid
  // pages do not call Open, which is why this page must be the first one initialised.
  return FacilityListPage::OnInitDialog(window);
}

void NavAidVORPage::ShowInfo(uint32_t entry) { directory_->ShowVorInfo(GetWindow(), entry); }

void NavAidVORPage::ShowChoices() {
  Check(GetWindow(), IDC_FAC_VOR_NAV1, gSetupTuneNav1 != 0);
  Check(GetWindow(), IDC_FAC_VOR_NAV2, gSetupTuneNav2 != 0);
}

int NavAidVORPage::SetupCommand() const { return IDC_FAC_VOR_SETUP; }

// The check boxes are copied to the shared choices before the dialog runs, because VorSetupDialog
// reads them when it opens to decide whether the OBS choice is available. They stay changed when
// the dialog is cancelled.
void NavAidVORPage::RunSetup() {
  gSetupTuneNav1 = IsChecked(IDC_FAC_VOR_NAV1);
  gSetupTuneNav2 = IsChecked(IDC_FAC_VOR_NAV2);
  VorSetupDialog dialog;
  dialog.SetContext(directory_);
  CloseSheetWhen(dialog.DoModal(GetWindow()));
}

NavAidNDBPage::NavAidNDBPage()
    : FacilityListPage("NAVAIDSNDBFAKE", PageTitle(IDS_PAGE_NDBS), facility::kNdbs,
                       IDC_FAC_NDB_LIST, IDC_FAC_NDB_SEARCH, kNdbPageHelp) {}

void NavAidNDBPage::ShowInfo(uint32_t entry) { directory_->ShowNdbInfo(GetWindow(), entry); }

void NavAidNDBPage::ShowChoices() { Check(GetWindow(), IDC_FAC_TUNE_FIRST, gSetupTuneAdf != 0); }

int NavAidNDBPage::SetupCommand() const { return IDC_FAC_NDB_SETUP; }

void NavAidNDBPage::RunSetup() {
  gSetupTuneAdf = IsChecked(IDC_FAC_TUNE_FIRST);
  NDBSetupDialog dialog;
  dialog.SetContext(directory_);
  CloseSheetWhen(dialog.DoModal(GetWindow()));
}

NavAidILSPage::NavAidILSPage()
    : FacilityListPage("NAVAIDSILSFAKE", PageTitle(IDS_PAGE_ILS), facility::kIls, IDC_FAC_ILS_LIST,
                       IDC_FAC_ILS_SEARCH, kIlsPageHelp) {}

void NavAidILSPage::ShowInfo(uint32_t entry) { directory_->ShowIlsInfo(GetWindow(), entry); }

void NavAidILSPage::ShowChoices() {
  Check(GetWindow(), IDC_FAC_TUNE_FIRST, gSetupTuneNav1 != 0);
  Check(GetWindow(), IDC_FAC_TUNE_SECOND, gSetupTuneNav2 != 0);
}

int NavAidILSPage::SetupCommand() const { return IDC_FAC_ILS_SETUP; }

void NavAidILSPage::RunSetup() {
  gSetupTuneNav1 = IsChecked(IDC_FAC_TUNE_FIRST);
  // The radios are tuned before the record is looked up and the dialog opens, so the frequency
  // stays set whether the dialog is accepted or cancelled.
  if (gSetupTuneNav1) gRadioPanel.nav1Radio.SetActiveFromBcd(directory_->GetIlsFrequency());
  gSetupTuneNav2 = IsChecked(IDC_FAC_TUNE_SECOND);
  if (gSetupTuneNav2) gRadioPanel.nav2Radio.SetActiveFromBcd(directory_->GetIlsFrequency());
  char ident[FacilityList::kItemSize + 1];
  // The dialog works on an index into the ILS table, not on the directory's entry, so the
  // identifier is cut out of the list text and looked up; an unknown one opens no dialog.
  setup::IlsIdentFromItem(GetItemText(), ident, sizeof ident);
  const int record = setup::FindIlsRecord(ident);
  if (record < 0) return;
  ILSSetupDialog dialog;
  dialog.SetContext(directory_);
  dialog.SetIlsIndex(record);
  CloseSheetWhen(dialog.DoModal(GetWindow()));
}

NavAidWaypointsPage::NavAidWaypointsPage()
    : FacilityListPage("NAVAIDSWPTFAKE", PageTitle(IDS_PAGE_WAYPOINTS), facility::kIntersections,
                       IDC_FAC_WPT_LIST, IDC_FAC_WPT_SEARCH, kWaypointPageHelp) {}

void NavAidWaypointsPage::ShowInfo(uint32_t entry) {
  directory_->ShowWaypointInfo(GetWindow(), entry);
}

int NavAidWaypointsPage::SetupCommand() const { return IDC_FAC_WPT_SETUP; }

void NavAidWaypointsPage::RunSetup() {
  WPTSetupDialog dialog;
  dialog.SetContext(directory_);
  CloseSheetWhen(dialog.DoModal(GetWindow()));
}

// ---- The nav-aid sheet ----

NavAidTabDialog::NavAidTabDialog(FacilityDirectory* directory)
    : FakeTabPropertySheet("NAVAIDSTABSHEET", PAL_NAVAID_SETUP), directory_(directory) {
  // The sheet owns the pages through this array until DeleteSheet. They are added in array order,
  // with the VOR page ahead because it opens the directory.
  pages_[0] = new NavAidVORPage();
  pages_[1] = new NavAidNDBPage();
  pages_[2] = new NavAidILSPage();
  pages_[3] = new NavAidWaypointsPage();
  for (FacilityListPage* page : pages_) {
    AddPage(page);
    page->SetContext(directory_);
  }
}

NavAidTabDialog::~NavAidTabDialog() { DeleteSheet(); }

void NavAidTabDialog::DeleteSheet() {
  for (FacilityListPage*& page : pages_) {
    delete page;
    page = nullptr;
  }
}

plat::LResult NavAidTabDialog::OnInitDialog(plat::Hwnd window) {
  FakeTabPropertySheet::OnInitDialog(window);
  InitHelp(this, window, kNavAidSheetHelp);
  return 0;
}

void RunNavAidTabDialog(plat::Hwnd parent, FacilityDirectory& directory) {
  NavAidTabDialog sheet(&directory);
  sheet.DoModal(parent);
}

// ---- The airports wizard ----

int StartPositionOfChoice(int row) {
  // Indexed by the row of the start list: row 1 gives position 0 and row 4 gives 9. A combo box
  // without a selection reports -1, which falls back to 3 like row 0.
  static const int kPositions[kStartChoices] = {3, 0, 6, 8, 9};
  return row >= 0 && row < kStartChoices ? kPositions[row] : 3;
}

AirportsPage::AirportsPage()
    : FakePropertyPage("AIRPORTS_PAGE", PageTitle(IDS_PAGE_AIRPORTS)),
      list_(facility::kAirports, IDC_FAC_AIRPORT_LIST, IDC_FAC_AIRPORT_SEARCH) {}

void AirportsPage::MoveForEurope(plat::Hwnd window) { MoveAirportFieldsForEurope(window); }

void MoveAirportFieldsForEurope(plat::Hwnd window) {
  const plat::Hwnd label = plat::GetDlgItem(window, IDC_FAC_AIRPORT_LABEL);
  const plat::Hwnd frame = plat::GetDlgItem(window, IDC_FAC_AIRPORT_FRAME);
  const plat::Hwnd marks = plat::GetDlgItem(window, IDC_FAC_AIRPORT_MARKS);
  // Checked before the first change, so a template lacking one of the three is left wholly as it
  // was.
  if (!label || !frame || !marks) return;
  plat::ShowWindow(label, plat::kSwHide);
  plat::ShowWindow(plat::GetDlgItem(window, IDC_FAC_AIRPORT_TYPE), plat::kSwHide);
  // Window rectangles are in screen coordinates, but MoveWindow places a child in its parent's
  // client coordinates, so both corners are converted.
  auto clientRect = [window](plat::Hwnd control) {
    plat::Rect r;
    plat::GetWindowRect(control, &r);
    plat::Point topLeft{r.left, r.top};
    plat::Point bottomRight{r.right, r.bottom};
    plat::ScreenToClient(window, &topLeft);
    plat::ScreenToClient(window, &bottomRight);
    return plat::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  };
  // A hidden control keeps its rectangle, so the label's place can still be read after hiding it.
  const plat::Rect to = clientRect(label);
  const plat::Rect own = clientRect(frame);
  const int width = own.right - own.left;
  plat::MoveWindow(frame, to.left, to.top, width, own.bottom - own.top, true);
  const plat::Rect marksRect = clientRect(marks);
  // With the label at left 10 and a frame 150 wide, the marks start at 10 + 150 + 20 = 180, level
  // with the frame's top. Both controls keep their own size.
  plat::MoveWindow(marks, to.left + width + kEuropeMarksGap, to.top,
                   marksRect.right - marksRect.left, marksRect.bottom - marksRect.top, true);
}

plat::LResult AirportsPage::OnInitDialog(plat::Hwnd window) {
  MouseCursor::ShowWait();
  if (directory_) {
    directory_->Open(window);
    directory_->FillListBox(window, facility::kAirports);
  }
  const plat::LResult result = FakePropertyPage::OnInitDialog(window);
  InitHelp(this, window, kAirportsPageHelp);
  if (directory_ &&
      plat::SendDlgItemMessage(window, IDC_FAC_AIRPORT_LIST, plat::kLbGetCurSel, 0, 0) >= 0) {
    if (gApplication.sceneryRegion == 1) MoveForEurope(window);
    const int entry = list_.TakeSelection(window, *directory_, true);
    if (entry >= 0) directory_->ShowAirportInfo(window, static_cast<uint32_t>(entry));
    SelectAllText(window, IDC_FAC_AIRPORT_SEARCH);
  }
  MouseCursor::ShowArrow();
  return result;
}

plat::LResult AirportsPage::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_FAC_AIRPORT_LIST:
      if (directory_) {
        const int entry = list_.TakeSelection(w, *directory_, true);
        if (entry >= 0) {
          directory_->ShowAirportInfo(w, static_cast<uint32_t>(entry));
          // Posted after the row has become current, because the runway page builds its list from
          // that row.
          if (notifyCode == plat::kLbnDblClk) PostToSheet(w, kIdcWizardNext);
        }
      }
      return 1;
    case IDC_FAC_AIRPORT_SEARCH:
      // Losing the focus is left out, so a click into the list does not run the typed search
      // again.
      if (directory_ && notifyCode != plat::kEnKillFocus &&
          plat::SendDlgItemMessage(w, id, plat::kEmGetModify, 0, 0)) {
        const int entry = list_.Search(w, *directory_);
        if (entry >= 0) directory_->ShowAirportInfo(w, static_cast<uint32_t>(entry));
      }
      return 1;
    case plat::kIdOk:
    case plat::kIdCancel:
    case kIdcCloseButton:
      if (directory_) list_.Remember(w, *directory_);
      // The sheet closing its pages sends no control; only the page's own buttons cancel.
      if (control && id != plat::kIdOk) CancelSheet();
      return 1;
    default:
      return FakePropertyPage::OnCommand(notifyCode, id, control);
  }
}

RunwaysPage::RunwaysPage() : FakePropertyPage("RUNWAY_PAGE", PageTitle(IDS_PAGE_RUNWAYS)) {}

plat::LResult RunwaysPage::OnInitDialog(plat::Hwnd window) {
  const plat::LResult result = FakePropertyPage::OnInitDialog(window);
  InitHelp(this, window, kRunwaysPageHelp);
  if (directory_) {
    plat::SendDlgItemMessage(window, IDC_FAC_START_CHOICE, plat::kCbResetContent, 0, 0);
    for (int i = 0; i < kStartChoices; ++i) {
      std::string text = svc::PackText(static_cast<uint32_t>(IDS_START_CHOICE_FIRST + i));
      if (text.size() > kStartChoiceSize - 1) text.resize(kStartChoiceSize - 1);
      plat::SendDlgItemMessage(window, IDC_FAC_START_CHOICE, plat::kCbAddString, 0,
                               reinterpret_cast<plat::LParam>(text.c_str()));
    }
    plat::SendDlgItemMessage(window, IDC_FAC_START_CHOICE, plat::kCbSetCurSel, 0, 0);
  }
  return result;
}

// The runway list depends on the airport chosen on the other page, so it is built here from the
// directory's current row and not in OnInitDialog. Without an entry the list is not filled and the
// ATC choice is switched off.
void RunwaysPage::OnUser99(plat::WParam, int) {
  const plat::Hwnd w = GetWindow();
  if (!directory_ || !w) return;
  const int entry = directory_->RowEntry(facility::kAirports, directory_->GetCurrentRow());
  if (entry >= 0) directory_->FillRunwayList(w, static_cast<uint32_t>(entry));
  plat::SendDlgItemMessage(w, IDC_FAC_RUNWAYS, plat::kLbSetCurSel, 0, 0);
  // With an empty tower text ATC cannot be chosen for this airport: the box is greyed and
  // unchecked. With a tower it shows the current ATC setting.
  const bool tower = entry >= 0 && directory_->GetTowerFrequencyText()[0] != 0;
  plat::EnableWindow(plat::GetDlgItem(w, IDC_FAC_START_WITH_ATC), tower);
  Check(w, IDC_FAC_START_WITH_ATC, tower && atc::gAtc.enabledATC != 0);
}

// The runway, the start position ATC places the aircraft at, and whether ATC starts there.
void RunwaysPage::Apply() {
  const plat::Hwnd w = GetWindow();
  // When ChooseRunway reports failure, the start position and the ATC setting stay unchanged.
  if (!directory_ || !directory_->ChooseRunway(w)) return;
  const plat::LResult row =
      plat::SendDlgItemMessage(w, IDC_FAC_START_CHOICE, plat::kCbGetCurSel, 0, 0);
  svc::Atc().SetStartPosition(StartPositionOfChoice(static_cast<int>(row)));
  const plat::Hwnd withAtc = plat::GetDlgItem(w, IDC_FAC_START_WITH_ATC);
  // A greyed box counts as off even if checked, so ATC is switched off for an airport without a
  // tower.
  const bool atcOn = withAtc && plat::IsWindowEnabled(withAtc) &&
                     plat::IsDlgButtonChecked(w, IDC_FAC_START_WITH_ATC) == plat::kBstChecked;
  atc::gAtc.enabledATC = atcOn ? 1 : 0;
  char runway[8];
  FormatRunwayId(directory_->GetSelectedRunwayId(), runway, sizeof runway);
  plat::DebugPrintf("Airports wizard: runway %s of %s, start %d, ATC %s\n", runway,
                    directory_->GetCurrentEntry().name, svc::Atc().GetStartPosition(),
                    atcOn ? "on" : "off");
}

plat::LResult RunwaysPage::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_FAC_RUNWAYS:
      if (notifyCode == plat::kLbnDblClk) PostToSheet(w, kIdcWizardNext);
      return 1;
    case plat::kIdOk:
      Apply();
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      if (control) CancelSheet();
      return 1;
    default:
      return FakePropertyPage::OnCommand(notifyCode, id, control);
  }
}

AirportsWizard::AirportsWizard(FacilityDirectory* directory)
    : FakePropertySheet("AIRPORTS_WIZBKGND", PAL_AIRPORTS_WIZARD), directory_(directory) {
  // The wizard owns both pages until DeleteSheet. The airport page is added first, as it opens the
  // directory and sets the row that the runway page reads.
  airports_ = new AirportsPage();
  runways_ = new RunwaysPage();
  AddPage(airports_);
  airports_->SetContext(directory_);
  AddPage(runways_);
  runways_->SetContext(directory_);
}

AirportsWizard::~AirportsWizard() { DeleteSheet(); }

void AirportsWizard::DeleteSheet() {
  delete airports_;
  delete runways_;
  airports_ = nullptr;
  runways_ = nullptr;
}

plat::LResult AirportsWizard::OnInitDialog(plat::Hwnd window) {
  FakePropertySheet::OnInitDialog(window);
  InitHelp(this, window, kAirportsWizardHelp);
  return 0;
}

void RunAirportsWizardDialog(plat::Hwnd parent, FacilityDirectory& directory) {
  AirportsWizard wizard(&directory);
  wizard.DoModal(parent);
}

void InstallFacilityDialogs() {
  // Both runners have the same signature, so swapping them would compile and open the wrong
  // dialog: the wizard goes first, the nav-aid sheet second.
  SetFacilityDialogRunners(&RunAirportsWizardDialog, &RunNavAidTabDialog);
}
