// What the shell uses of the setup dialogs and records: the dialogs the menu commands
// run, the main menu's states, the on-screen handbook, the pilot records and the ground
// lessons. The setup subsystem derives from SetupService and installs it; without it a
// dialog answers as a cancelled dialog would, and the exit dialog is a plain question.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"
#include "platform/base/WinTypes.h"

class SceneryGraphicsSettings;

namespace svc {

// The modal dialogs the menu commands construct, run over the main window and destroy.
enum class SetupDialog {
  SystemReliabilityDialog,
  FuelAndCabinLoadingDialog,
  ControlSensitivityDialog,
  PartialPanelDialog,
  AircraftSelectionDialog,  // result: the aircraft type chosen
  PositionAircraftDialog,   // the placement goes to the chart view
  LogbooksDialog,
  AirTrafficDialog,
  DateAndTimeDialog,
  ATCCommunicationDialog,
  SoundDialog,
  AboutDialog,
  SelectPilotDialog,
  CopilotAssitanceDialog,
  PilotStatusDialog,
  BrightnessDialog,
  ExitDialog,  // non-zero when the user confirms the exit
};
const char* SetupDialogName(SetupDialog dialog);

class SetupService {
 public:
  virtual ~SetupService() = default;
  virtual intptr_t RunDialog(SetupDialog dialog, plat::Hwnd parent);
  // The graphics dialog works on a copy of the scenery graphics settings; non-zero when
  // it was accepted.
  virtual int RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings* copy);

  virtual void UpdateMenuStates(plat::Hmenu menu);  // MainMenu::UpdateStates

  // The on-screen handbook (a world member). The toggle shows it or hides it; the panel
  // leaves a click on the shown handbook to it.
  virtual void HandbookToggle();
  virtual bool HandbookContains(int x, int y) {
    (void)x, (void)y;
    return false;
  }
  virtual void HandbookClose();
  virtual bool HandbookOnMouseMove(int x, int y);
  virtual bool HandbookOnLButtonDown(int x, int y);
  virtual bool HandbookOnLButtonUp(int x, int y);
  virtual bool HandbookOnRButtonDown(int x, int y);
  virtual bool HandbookOnSetCursor(plat::Hwnd window, int hitCode, uint32_t message);

  // The current pilot's record: false when there is no current pilot.
  virtual bool LoadCurrentPilot();
  virtual void SetPilotCopilotMode(int mode);
  virtual void SavePilot();

  virtual void RunGroundLessons(int lesson);
};

inline SetupService& Setup() { return ServiceSlot<SetupService>::Get(); }

}  // namespace svc
