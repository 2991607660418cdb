/*
 * Answers the pilot, logbook, traffic and position dialogs itself and hands other setup calls to
 * next_, the service it was built around. LoadCurrentPilot creates record_, SetPilotCopilotMode
 * changes its header in memory and SavePilot writes it out; before the first load the latter two
 * do nothing.
 */
#include "dialogs/pilot/PilotSetup.h"

#include <cstdlib>

#include "app/Application.h"
#include "dialogs/atc/AtcDialogs.h"
#include "dialogs/pilot/LogbooksDialog.h"
#include "dialogs/pilot/PilotDialogs.h"
#include "dialogs/position/PositionDialogs.h"
#include "platform/kernel/System.h"

intptr_t PilotSetupService::RunDialog(svc::SetupDialog dialog, plat::Hwnd parent) {
  switch (dialog) {
    case svc::SetupDialog::SelectPilotDialog: {
      // Each dialog object lives on the stack for one DoModal, so its members carry nothing over
      // to the next run.
      SelectPilotDialog selection;
      return selection.DoModal(parent);
    }
    case svc::SetupDialog::PilotStatusDialog: {
      PilotStatusDialog status;
      return status.DoModal(parent);
    }
    case svc::SetupDialog::LogbooksDialog: {
      LogbooksDialog logbook;
      return logbook.DoModal(parent);
    }
    case svc::SetupDialog::ATCCommunicationDialog: {
      ATCCommunicationDialog atc;
      return atc.DoModal(parent);
    }
    case svc::SetupDialog::AirTrafficDialog: {
      AirTrafficDialog traffic;
      return traffic.DoModal(parent);
    }
    case svc::SetupDialog::PositionAircraftDialog: {
      PositionAircraftDialog position;
      return position.DoModal(parent);
    }
    default:
      return next_->RunDialog(dialog, parent);
  }
}

int PilotSetupService::RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings* copy) {
  return next_->RunGraphicsDialog(parent, copy);
}
void PilotSetupService::UpdateMenuStates(plat::Hmenu menu) { next_->UpdateMenuStates(menu); }
void PilotSetupService::HandbookClose() { next_->HandbookClose(); }
bool PilotSetupService::HandbookOnMouseMove(int x, int y) {
  return next_->HandbookOnMouseMove(x, y);
}
bool PilotSetupService::HandbookOnLButtonDown(int x, int y) {
  return next_->HandbookOnLButtonDown(x, y);
}
bool PilotSetupService::HandbookOnLButtonUp(int x, int y) {
  return next_->HandbookOnLButtonUp(x, y);
}
bool PilotSetupService::HandbookOnRButtonDown(int x, int y) {
  return next_->HandbookOnRButtonDown(x, y);
}
bool PilotSetupService::HandbookOnSetCursor(plat::Hwnd window, int hitCode, uint32_t message) {
  return next_->HandbookOnSetCursor(window, hitCode, message);
}
void PilotSetupService::RunGroundLessons(int lesson) { next_->RunGroundLessons(lesson); }

bool PilotSetupService::LoadCurrentPilot() {
  // Replaces the record of an earlier load, so references into that one end here.
  record_.emplace();
  bool loaded = record_->LoadCurrent() != 0;
  TellAboutDamagedPilotFile(gApplication.mainWindow, *record_);
  const char* harnessPilot = std::getenv(kPilotEnvironmentVariable);
  // getenv gives null for an unset variable, hence the test before the dereference; an empty value
  // counts as unset. A pilot that loaded is never overridden.
  if (!loaded && harnessPilot && *harnessPilot) {
    loaded = record_->Create(harnessPilot) != 0;
    if (!loaded)
      plat::DebugPrintf("%s=\"%s\" names no pilot that can be made current\n",
                        kPilotEnvironmentVariable, harnessPilot);
  }
  return loaded;
}

void PilotSetupService::SetPilotCopilotMode(int mode) {
  if (record_) record_->GetHeader().copilotLevel = static_cast<uint32_t>(mode);
}

void PilotSetupService::SavePilot() {
  // record_ exists even after a failed load, so the name test is what keeps a record without a
  // pilot from being saved.
  if (record_ && record_->GetName()[0] && !record_->Save())
    TellPilotFileNotSaved(gApplication.mainWindow, record_->GetName());
}

void InstallPilotRecords() {
  InstallPositionDialogs();
  // Setup() is read before Set below; the other way round next_ would be this very service and
  // forwarded calls would recurse without end. A second call reuses the static object and its
  // first next_. Static storage also keeps the pointer given to the slot valid after this function
  // returns.
  static PilotSetupService service(&svc::Setup());
  svc::ServiceSlot<svc::SetupService>::Set(&service);
}
