// The option and aircraft dialogs as the shell reaches them: the setup service's sound,
// control sensitivity, date-and-time, brightness and graphics dialogs, and the fuel and
// cabin loading, system reliability and partial-panel dialogs. Every other setup call goes
// on to the setup service installed before.
#pragma once

#include "app/services/SetupServices.h"

class OptionSetupService : public svc::SetupService {
 public:
  explicit OptionSetupService(svc::SetupService* next) : next_(next) {}

  intptr_t RunDialog(svc::SetupDialog dialog, plat::Hwnd parent) override;
  int RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings* copy) override;
  void UpdateMenuStates(plat::Hmenu menu) override { next_->UpdateMenuStates(menu); }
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
  void RunGroundLessons(int lesson) override { next_->RunGroundLessons(lesson); }

 private:
  svc::SetupService* next_;
};

// Puts the option dialogs in front of the setup service installed now.
void InstallOptionDialogs();
