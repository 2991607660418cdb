#include "app/services/SetupServices.h"

#include <cstdio>

#include "app/services/UiServices.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace svc {

namespace {
struct DialogText {
  const char* name;
  uint32_t part;  // IDS_PART_*
};
const DialogText kDialogs[] = {
    {"SystemReliabilityDialog", IDS_PART_RELIABILITY},
    {"FuelAndCabinLoadingDialog", IDS_PART_FUEL_LOADING},
    {"ControlSensitivityDialog", IDS_PART_SENSITIVITY},
    {"PartialPanelDialog", IDS_PART_PARTIAL_PANEL},
    {"AircraftSelectionDialog", IDS_PART_AIRCRAFT_SELECTION},
    {"PositionAircraftDialog", IDS_PART_POSITION},
    {"LogbooksDialog", IDS_PART_LOGBOOKS},
    {"AirTrafficDialog", IDS_PART_AIR_TRAFFIC},
    {"DateAndTimeDialog", IDS_PART_DATE_TIME},
    {"ATCCommunicationDialog", IDS_PART_ATC},
    {"SoundDialog", IDS_PART_SOUND},
    {"AboutDialog", IDS_PART_ABOUT},
    {"SelectPilotDialog", IDS_PART_SELECT_PILOT},
    {"CopilotAssitanceDialog", IDS_PART_COPILOT},
    {"PilotStatusDialog", IDS_PART_PILOT_STATUS},
    {"BrightnessDialog", IDS_PART_BRIGHTNESS},
    {"ExitDialog", 0},
};
}  // namespace

const char* SetupDialogName(SetupDialog dialog) { return kDialogs[static_cast<int>(dialog)].name; }

intptr_t SetupService::RunDialog(SetupDialog dialog, plat::Hwnd parent) {
  NoteCall("%s::DoModal()", SetupDialogName(dialog));
  if (dialog == SetupDialog::ExitDialog) {
    // The exit dialog's whole task is the confirmation, which a question gives as well.
    return ::ShowMessageBox(parent, PackText(IDS_EXIT_QUESTION).c_str(), plat::kMbYesNo) ==
                   plat::kIdYes
               ? 1
               : 0;
  }
  ShowNotInThisBuild(parent, kDialogs[static_cast<int>(dialog)].part);
  if (dialog == SetupDialog::AircraftSelectionDialog) return -1;  // no type chosen
  return 0;
}

int SetupService::RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings*) {
  NoteCall("GraphicsDialog::DoModal()");
  ShowNotInThisBuild(parent, IDS_PART_GRAPHICS);
  return 0;
}

void SetupService::UpdateMenuStates(plat::Hmenu) { NoteCall("MainMenu::UpdateStates()"); }
void SetupService::HandbookToggle() {
  NoteCall("PilotHandbook::Open()");
  ShowNotInThisBuild(nullptr, IDS_PART_HANDBOOK);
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
  ShowNotInThisBuild(nullptr, IDS_PART_GROUND_LESSONS);
}

}  // namespace svc
