// The main menu's own dialogs as the shell reaches them: the about, co-pilot and exit
// boxes, the ground lessons and the menu's states. Every other setup call goes on to the
// setup service installed before.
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
  void HandbookClose() override { next_->HandbookClose(); }
  bool HandbookOnMouseMove(int x, int y) override { return next_->HandbookOnMouseMove(x, y); }
  bool HandbookOnLButtonDown(int x, int y) override { return next_->HandbookOnLButtonDown(x, y); }
  bool HandbookOnLButtonUp(int x, int y) override { return next_->HandbookOnLButtonUp(x, y); }
  bool HandbookOnRButtonDown(int x, int y) override { return next_->HandbookOnRButtonDown(x, y); }
  bool HandbookOnSetCursor(plat::Hwnd window, int hitCode, uint32_t message) override {
    return next_->HandbookOnSetCursor(window, hitCode, message);
  }
  bool LoadCurrentPilot() override { return next_->LoadCurrentPilot(); }
  void SetPilotCopilotMode(int mode) override { next_->SetPilotCopilotMode(mode); }
  void SavePilot() override { next_->SavePilot(); }
  void RunGroundLessons(int lesson) override;

 private:
  svc::SetupService* next_;
};

// Puts the main menu's dialogs in front of the setup service installed now.
void InstallMenuDialogs();
