// The main menu's own dialogs as the shell reaches them: the about, co-pilot and exit
// boxes, the ground lessons, the menu's states and the pilot's handbook. Every other setup call
// goes on to the setup service installed before.
#pragma once

#include "app/services/SetupServices.h"

class MenuSetupService : public svc::SetupService {
 public:
  explicit MenuSetupService(svc::SetupService* next) : next_(next) {}

  intptr_t RunDialog(svc::SetupDialog dialog, plat::Hwnd parent) override;
  int RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings* copy) override {
    return next_->RunGraphicsDialog(parent, copy);
  }
  void UpdateMenuStates(plat::Hmenu menu) override;
  void HandbookToggle() override;
  bool HandbookContains(int x, int y) override;
  void HandbookClose() override;
  bool HandbookOnMouseMove(int x, int y) override;
  bool HandbookOnLButtonDown(int x, int y) override;
  bool HandbookOnLButtonUp(int x, int y) override;
  bool HandbookOnRButtonDown(int x, int y) override;
  bool HandbookOnSetCursor(plat::Hwnd window, int hitCode, uint32_t message) override;
  bool LoadCurrentPilot() override { return next_->LoadCurrentPilot(); }
  void SetPilotCopilotMode(int mode) override { next_->SetPilotCopilotMode(mode); }
  void SavePilot() override { next_->SavePilot(); }
  void RunGroundLessons(int lesson) override;

 private:
  svc::SetupService* next_;
};

// Puts the main menu's dialogs in front of the setup service installed now, and the
// handbook among the world's members.
void InstallMenuDialogs();
