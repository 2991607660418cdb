/*
 * Imitates property sheets with ordinary dialogs: a sheet window holds page dialogs as children
 * and shows one at a time. The wizard steps back and forward through its list, while the tabbed
 * sheet jumps to the page of the pressed tab. Leaving a page hides its window without destroying
 * it, so its controls remain for a return visit. On finish or cancel, CloseAll sends the open
 * pages one common command, destroys them and ends the sheet. The old page has to be hidden before
 * currentPage changes, because hiding goes by that index.
 */
#include "ui/PropertySheet.h"

#include "platform/controls/Button.h"
#include "platform/dialog/Dialog.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "ui/DialogHost.h"

namespace {

constexpr int kCaptionSize = 16;

// The forward button's two captions, loaded once per run.
const char* ForwardCaption(bool last) {
  // Both captions load together on the first call, and the returned pointers stay valid for the
  // whole run.
  static bool loaded = false;
  static char next[kCaptionSize] = {};
  static char finish[kCaptionSize] = {};
  if (!loaded) {
    loaded = true;
    plat::Hinstance library = GetDialogHost().GetResourceLibrary();
    plat::LoadString(library, kWizardNextString, next, kCaptionSize);
    plat::LoadString(library, kWizardFinishString, finish, kCaptionSize);
  }
  return last ? finish : next;
}

// Every page gets the command (1 apply, 2 discard) and goes, in list order.
template <class Page>
void ClosePages(const std::vector<Page*>& pages, int commandId) {
  // A template because the two sheets keep lists of different page types.
  for (Page* page : pages) page->Close(commandId);
}

void ShowFresh(plat::Hwnd page) {
  plat::ShowWindow(page, plat::kSwShow);
  plat::InvalidateRect(page, nullptr, false);
}

}  // namespace

// ---- Pages ----

FakePropertyPage::FakePropertyPage(const char* templateName, const char* title)
    : Dialog(templateName, 0), title(title) {}

int FakePropertyPage::CancelSheet() {
  // Posted rather than sent: cancelling destroys the pages, and this page must first return from
  // the handler that called here.
  plat::PostMessage(GetParentWindow(), plat::kWmCommand, plat::kIdCancel, 0);
  return 1;
}

void FakePropertyPage::Close(int commandId) {
  // A page that was never opened has no window, so it is skipped and gets no command.
  if (!GetWindow()) return;
  // Sent, not posted, so the page has dealt with the command before its window goes.
  plat::SendMessage(GetWindow(), plat::kWmCommand, static_cast<plat::WParam>(commandId), 0);
  Destroy();
}

plat::LResult FakePropertyPage::PlacePage(plat::Hwnd window, plat::Point at) {
  // Pages do not run the base class's OnInitDialog, so the handle is stored here, ahead of the
  // steps that work on the window. The page stays hidden until the sheet shows it.
  SetWindowHandle(window);
  // Dragging a page moves the sheet.
  SetDragTarget(plat::GetParent(window));
  FitToBackgroundOrSay();
  // Over the sheet's own controls: its background picture covers the whole client area, and
  // a page below it would neither show nor take the clicks.
  plat::SetWindowPos(window, plat::kHwndTop, at.x, at.y, 0, 0,
                     plat::kSwpNoSize | plat::kSwpNoActivate | plat::kSwpHideWindow);
  // Comes last, when the window already stands in its final place.
  ReadWindowRect();
  return 1;
}

plat::LResult FakePropertyPage::OnInitDialog(plat::Hwnd window) {
  return PlacePage(window, plat::Point{0, 0});
}

plat::LResult FakePropertyPage::OnCtlColorStatic(plat::Hwnd, plat::WParam, plat::LParam) {
  return 0;
}

FakeTabPropertyPage::FakeTabPropertyPage(const char* templateName, const char* title)
    : FakePropertyPage(templateName, title) {}

plat::LResult FakeTabPropertyPage::OnInitDialog(plat::Hwnd window) {
  plat::Hwnd sheet = plat::GetParent(window);
  // The page goes under the first tab, one pixel to the right: a bottom left corner at (10, 40) in
  // the sheet gives (11, 40). Without that control the page stays at (0, 0).
  plat::Point at{0, 0};
  if (plat::Hwnd tab = plat::GetDlgItem(sheet, kIdcFirstTab)) {
    plat::Rect r;
    plat::GetWindowRect(tab, &r);
    at = plat::Point{r.left, r.bottom};
    plat::ScreenToClient(sheet, &at);
    at.x += 1;
  }
  return PlacePage(window, at);
}

// ---- The wizard ----

FakePropertySheet::FakePropertySheet(const char* templateName, uint32_t paletteId)
    : Dialog(templateName, paletteId) {}

FakePropertyPage* FakePropertySheet::Page(int index) const {
  // Null for an index outside the list, which callers test instead of checking the range
  // themselves.
  return index >= 0 && index < GetPageCount() ? pages[static_cast<size_t>(index)] : nullptr;
}

plat::LResult FakePropertySheet::OnInitDialog(plat::Hwnd window) {
  plat::LResult result = Dialog::OnInitDialog(window);
  ShowPage();
  return result;
}

void FakePropertySheet::ShowPage() {
  FakePropertyPage* page = Page(currentPage);
  if (!page) return;
  plat::Hwnd sheet = GetWindow();
  plat::SetWindowText(sheet, page->GetTitle());
  OnPagesDone();
  // Runs at every showing, also on a return visit to a page whose window was only hidden.
  page->Create(sheet);
  // Until it is updated below, previousPage names the page shown before, and the new page is told
  // of it while still hidden. After CloseAll both indices are 0, so in a new run the first page is
  // given its own window here.
  FakePropertyPage* previous = Page(previousPage);
  plat::Hwnd previousWindow = previous ? previous->GetWindow() : nullptr;
  if (page->GetWindow())
    plat::SendMessage(page->GetWindow(), kMsgPageActivated,
                      reinterpret_cast<plat::WParam>(previousWindow), previousPage);
  previousPage = currentPage;
  if (page->GetWindow()) ShowFresh(page->GetWindow());
  plat::EnableWindow(plat::GetDlgItem(sheet, kIdcWizardBack), currentPage > 0);
  // The same test chooses between Finish and Next in OnCommand, so caption and action agree: with
  // three pages, index 2 shows the finish caption.
  plat::SetDlgItemText(sheet, kIdcWizardNext, ForwardCaption(currentPage >= GetPageCount() - 1));
  OnPageShown(sheet);
}

// Creates a page without turning to it: the window stays hidden and currentPage does not change.
// Having a window, the page then also receives the closing command.
void FakePropertySheet::ShowPageByIndex(int index) {
  FakePropertyPage* page = Page(index);
  if (!page) return;
  plat::SetWindowText(GetWindow(), page->GetTitle());
  page->Create(GetWindow());
  if (page->GetWindow()) plat::ShowWindow(page->GetWindow(), plat::kSwHide);
}

void FakePropertySheet::OnUser100(plat::WParam index) {
  // The comparison is made before narrowing to int, so a negative or huge value is refused and
  // cannot wrap round to a valid index.
  if (index < static_cast<plat::WParam>(GetPageCount())) ShowPageByIndex(static_cast<int>(index));
}

plat::LResult FakePropertySheet::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case kIdcWizardNext:
      return currentPage >= GetPageCount() - 1 ? Finish() : Next();
    case kIdcWizardBack:
      return Back();
    case plat::kIdCancel:
    case kIdcCloseButton:
      return Cancel();
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

plat::LResult FakePropertySheet::OnPageShown(plat::Hwnd) { return 1; }

void FakePropertySheet::HideCurrent() {
  FakePropertyPage* page = Page(currentPage);
  if (page && page->GetWindow()) plat::ShowWindow(page->GetWindow(), plat::kSwHide);
}

// The buttons' states are not trusted: a press that would leave the page list does nothing.
plat::LResult FakePropertySheet::Next() {
  if (currentPage + 1 >= GetPageCount()) return 1;
  // Must come before the index moves, or the new page would be hidden and the old one left on
  // view.
  HideCurrent();
  ++currentPage;
  ShowPage();
  return 1;
}

plat::LResult FakePropertySheet::Back() {
  if (currentPage <= 0) return 1;
  HideCurrent();
  --currentPage;
  ShowPage();
  return 1;
}

void FakePropertySheet::CloseAll(int commandId) {
  // The pages close before the sheet ends. Both outcomes end the dialog with 0, so only the
  // command sent to the pages tells finishing from cancelling.
  ClosePages(pages, commandId);
  EndDialog(0);
  // A rerun starts from the first page, naming no page of this run.
  currentPage = 0;
  previousPage = 0;
}

plat::LResult FakePropertySheet::Finish() {
  CloseAll(plat::kIdOk);
  return 1;
}

plat::LResult FakePropertySheet::Cancel() {
  CloseAll(plat::kIdCancel);
  return 1;
}

// ---- The tabbed sheet ----

FakeTabPropertySheet::FakeTabPropertySheet(const char* templateName, uint32_t paletteId)
    : Dialog(templateName, paletteId) {
  SetTabbed(1);
}

bool FakeTabPropertySheet::AddPage(FakeTabPropertyPage* page) {
  // A full sheet refuses the page and leaves the list as it was.
  if (GetPageCount() >= kMaxTabPages) return false;
  pages.push_back(page);
  return true;
}

plat::LResult FakeTabPropertySheet::OnInitDialog(plat::Hwnd window) {
  plat::LResult result = Dialog::OnInitDialog(window);
  ShowCurrentPage();
  // Tab ids run in page order, so the first id plus the index names the tab; OnCommand subtracts
  // to get back.
  plat::CheckDlgButton(window, kIdcFirstTab + currentPage, plat::kBstChecked);
  return result;
}

void FakeTabPropertySheet::ShowCurrentPage() {
  if (currentPage < 0 || currentPage >= GetPageCount()) return;
  FakeTabPropertyPage* page = pages[static_cast<size_t>(currentPage)];
  plat::Hwnd sheet = GetWindow();
  plat::SetWindowText(sheet, page->GetTitle());
  OnPagesDone();
  page->Create(sheet);
  if (page->GetWindow()) ShowFresh(page->GetWindow());
  // Drops the sheet's own pending painting, then has children with invalid areas paint at once
  // instead of waiting for the message loop.
  plat::ValidateRect(sheet, nullptr);
  plat::RedrawWindow(sheet, nullptr, nullptr, plat::kRdwUpdateNow | plat::kRdwAllChildren);
}

void FakeTabPropertySheet::HideCurrentPage() {
  if (currentPage < 0 || currentPage >= GetPageCount()) return;
  FakeTabPropertyPage* page = pages[static_cast<size_t>(currentPage)];
  if (page->GetWindow()) plat::ShowWindow(page->GetWindow(), plat::kSwHide);
}

plat::LResult FakeTabPropertySheet::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  if (id == plat::kIdOk) return ApplyAll();
  if (id == plat::kIdCancel || id == kIdcCloseButton) return CancelAll();
  if (id >= kIdcFirstTab && id <= kIdcLastTab) {
    // A tab without a page is ignored.
    if (id - kIdcFirstTab >= GetPageCount()) return 1;
    // The old page and its tab are cleared while currentPage still names them. Pressing the tab
    // already open takes the same steps and ends with it checked and shown again.
    HideCurrentPage();
    plat::CheckDlgButton(GetWindow(), kIdcFirstTab + currentPage, plat::kBstUnchecked);
    previousPage = currentPage;
    currentPage = id - kIdcFirstTab;
    plat::CheckDlgButton(GetWindow(), id, plat::kBstChecked);
    ShowCurrentPage();
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

void FakeTabPropertySheet::CloseAll(int commandId) {
  ClosePages(pages, commandId);
  EndDialog(0);
  // The next run opens on the first tab again.
  currentPage = 0;
  previousPage = 0;
}

plat::LResult FakeTabPropertySheet::ApplyAll() {
  CloseAll(plat::kIdOk);
  return 1;
}

plat::LResult FakeTabPropertySheet::CancelAll() {
  CloseAll(plat::kIdCancel);
  return 1;
}
