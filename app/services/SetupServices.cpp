#include "app/services/SetupServices.h"

#include <cstdio>

#include "app/services/UiServices.h"

namespace svc {

namespace {
struct DialogText {
  const char* name;
  const char* feature;
};
const DialogText kDialogs[] = {
    {"SystemReliabilityDialog", "The system reliability dialog"},
    {"FuelAndCabinLoadingDialog", "The fuel and cabin loading dialog"},
    {"ControlSensitivityDialog", "The control sensitivity dialog"},
    {"PartialPanelDialog", "The partial panel dialog"},
    {"AircraftSelectionDialog", "Aircraft selection"},
    {"PositionAircraftDialog", "Positioning the aircraft"},
    {"LogbooksDialog", "The logbooks"},
    {"AirTrafficDialog", "The air traffic dialog"},
    {"DateAndTimeDialog", "The date and time dialog"},
    {"ATCCommunicationDialog", "The ATC communication dialog"},
    {"SoundDialog", "The sound dialog"},
    {"AboutDialog", "The about box"},
    {"SelectPilotDialog", "Pilot selection"},
    {"CopilotAssitanceDialog", "The co-pilot assistance dialog"},
    {"PilotStatusDialog", "The pilot status dialog"},
    {"BrightnessDialog", "The brightness dialog"},
    {"ExitDialog", "The exit dialog"},
};
}  // namespace

const char* SetupDialogName(SetupDialog dialog) { return kDialogs[static_cast<int>(dialog)].name; }

intptr_t SetupService::RunDialog(SetupDialog dialog, plat::Hwnd parent) {
  NoteCall("%s::DoModal()", SetupDialogName(dialog));
  if (dialog == SetupDialog::ExitDialog) {
    // The exit dialog's whole task is the confirmation, which a question gives as well.
    return ShowMessageBox(parent, "Exit Velantro 07?", plat::kMbYesNo) == plat::kIdYes ? 1 : 0;
  }
  ShowNotInThisBuild(parent, kDialogs[static_cast<int>(dialog)].feature);
  if (dialog == SetupDialog::AircraftSelectionDialog) return -1;  // no type chosen
  return 0;
}

int SetupService::RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings*) {
  NoteCall("GraphicsDialog::DoModal()");
  ShowNotInThisBuild(parent, "The graphics dialog");
  return 0;
}

void SetupService::UpdateMenuStates(plat::Hmenu) { NoteCall("MainMenu::UpdateStates()"); }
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
  ShowNotInThisBuild(nullptr, "The ground lessons");
}

}  // namespace svc
