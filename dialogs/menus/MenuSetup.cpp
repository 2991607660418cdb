/*
 * Puts the menu's dialogs and the handbook behind the setup service interface. InstallMenuDialogs
 * places one MenuSetupService in the service slot with the earlier service behind it; RunDialog
 * then answers for three boxes and hands other requests on. The handbook calls look the book up
 * each time and do nothing, or answer false, while there is none.
 */
#include "dialogs/menus/MenuSetup.h"

#include "dialogs/handbook/HandbookSetup.h"
#include "dialogs/handbook/PilotHandbook.h"
#include "platform/input/Input.h"
#include "platform/window/Window.h"

#include "dialogs/menus/MainMenuStates.h"
#include "dialogs/menus/MenuDialogs.h"

namespace {

// Notes the result and passes it through unchanged; the cast is there because the format takes an
// int.
intptr_t Ended(svc::SetupDialog dialog, intptr_t result) {
  svc::NoteStep("%s ended with %d", svc::SetupDialogName(dialog), static_cast<int>(result));
  return result;
}

}  // namespace

intptr_t MenuSetupService::RunDialog(svc::SetupDialog dialog, plat::Hwnd parent) {
  switch (dialog) {
    case svc::SetupDialog::AboutDialog: {
      AboutDialog about;
      return Ended(dialog, about.DoModal(parent));
    }
    case svc::SetupDialog::CopilotAssitanceDialog: {
      CopilotAssitanceDialog copilot;
      return Ended(dialog, copilot.DoModal(parent));
    }
    case svc::SetupDialog::ExitDialog: {
      ExitDialog exit;
      const intptr_t answer = exit.DoModal(parent);
      // Here -1 means the box did not open. Any other result comes down to 1 for yes and 0 for the
      // rest.
      if (answer != -1) return Ended(dialog, answer == 1 ? 1 : 0);
      // A box that cannot open must not keep the user in the program: the shell's question
      // asks the same.
      return next_->RunDialog(dialog, parent);
    }
    default:
      return next_->RunDialog(dialog, parent);
  }
}

void MenuSetupService::UpdateMenuStates(plat::Hmenu menu) { MainMenu::UpdateStates(menu); }

// The lesson number is not used, and the dialog starts on its first entry. The leading :: reaches
// the free function, whose name this method hides.
void MenuSetupService::RunGroundLessons(int) { ::RunGroundLessons(); }

void MenuSetupService::HandbookToggle() {
  PilotHandbook* book = GetHandbook();
  if (!book) return;
  if (book->IsShown())
    book->Hide();
  else
    book->Open();
}

bool MenuSetupService::HandbookContains(int x, int y) {
  PilotHandbook* book = GetHandbook();
  return book && book->Contains(x, y);
}

void MenuSetupService::HandbookClose() {
  if (PilotHandbook* book = GetHandbook()) book->Close();
}

bool MenuSetupService::HandbookOnMouseMove(int x, int y) {
  PilotHandbook* book = GetHandbook();
  return book && book->OnMouseMove(x, y);
}

bool MenuSetupService::HandbookOnLButtonDown(int x, int y) {
  PilotHandbook* book = GetHandbook();
  return book && book->OnLButtonDown(x, y);
}

bool MenuSetupService::HandbookOnLButtonUp(int x, int y) {
  PilotHandbook* book = GetHandbook();
  return book && book->OnLButtonUp(x, y);
}

bool MenuSetupService::HandbookOnRButtonDown(int x, int y) {
  PilotHandbook* book = GetHandbook();
  return book && book->OnRButtonDown(x, y);
}

bool MenuSetupService::HandbookOnSetCursor(plat::Hwnd window, int, uint32_t) {
  PilotHandbook* book = GetHandbook();
  if (!book) return false;
  plat::Point p{};
  // The cursor position comes in screen coordinates and is converted to the window's own before
  // the book sees it.
  if (!plat::GetCursorPos(&p) || !plat::ScreenToClient(window, &p)) return false;
  return book->OnSetCursor(p.x, p.y);
}

void InstallMenuDialogs() {
  InstallHandbook();
  // The static is built on the first call only, so next_ is the service installed at that time and
  // a repeated call cannot chain the object to itself. It must outlive this function because the
  // slot is given its address.
  static MenuSetupService service(&svc::Setup());
  svc::ServiceSlot<svc::SetupService>::Set(&service);
}
