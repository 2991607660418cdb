/*
 * Answers for SetupService while no implementation is installed: a dialog is noted by name and
 * reported as cancelled, and the handbook and pilot calls are noted or answered with false. The
 * exit dialog is the exception, since it puts a real question to the user and can answer 1.
 */
#include "app/services/SetupServices.h"

#include <cstdio>

#include "app/services/UiServices.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace svc {

namespace {
// Indexed by the SetupDialog value, so the order must match the enum: AboutDialog is 11 and stands
// twelfth here. A new enumerator needs its name at the same place.
const char* const kDialogs[] = {
    "SystemReliabilityDialog", "FuelAndCabinLoadingDialog", "ControlSensitivityDialog",
    "PartialPanelDialog",      "AircraftSelectionDialog",   "PositionAircraftDialog",
    "LogbooksDialog",          "AirTrafficDialog",          "DateAndTimeDialog",
    "ATCCommunicationDialog",  "SoundDialog",               "AboutDialog",
    "SelectPilotDialog",       "CopilotAssitanceDialog",    "PilotStatusDialog",
    "BrightnessDialog",        "ExitDialog",
};
}  // namespace

const char* SetupDialogName(SetupDialog dialog) { return kDialogs[static_cast<int>(dialog)]; }

intptr_t SetupService::RunDialog(SetupDialog dialog, plat::Hwnd parent) {
  // Noted before the exit question opens, so the entry stands ahead of whatever is noted while the
  // box is up.
  NoteCall("%s::DoModal()", SetupDialogName(dialog));
  // Yes gives 1 and every other result of the box gives 0, so the exit needs a clear confirmation.
  if (dialog == SetupDialog::ExitDialog) {
    // The exit dialog's whole task is the confirmation, which a question gives as well.
    return ::ShowMessageBox(parent, PackText(IDS_EXIT_QUESTION).c_str(), plat::kMbYesNo) ==
                   plat::kIdYes
               ? 1
               : 0;
  }
  if (dialog == SetupDialog::AircraftSelectionDialog) return -1;  // no type chosen
  return 0;
}

int SetupService::RunGraphicsDialog(plat::Hwnd, SceneryGraphicsSettings*) {
  NoteCall("GraphicsDialog::DoModal()");
  // 0 means not accepted; the caller's settings copy stays untouched.
  return 0;
}

void SetupService::UpdateMenuStates(plat::Hmenu) { NoteCall("MainMenu::UpdateStates()"); }
void SetupService::HandbookToggle() {
  NoteCall("PilotHandbook::Open()");
}
void SetupService::HandbookClose() { NoteCall("PilotHandbook::Close()"); }
bool SetupService::HandbookOnMouseMove(int, int) { return false; }
bool SetupService::HandbookOnLButtonDown(int, int) { return false; }
bool SetupService::HandbookOnLButtonUp(int, int) { return false; }
bool SetupService::HandbookOnRButtonDown(int, int) { return false; }
bool SetupService::HandbookOnSetCursor(plat::Hwnd, int, uint32_t) { return false; }
bool SetupService::LoadCurrentPilot() {
  NoteCall("PilotRecord::LoadCurrent()");
  return false;
}
void SetupService::SetPilotCopilotMode(int mode) {
  NoteCall("PilotRecord::SetCopilotMode(%d)", mode);
}
void SetupService::SavePilot() { NoteCall("PilotRecord::Save()"); }
void SetupService::RunGroundLessons(int lesson) {
  NoteCall("RunGroundLessons(%d)", lesson);
}

}  // namespace svc
