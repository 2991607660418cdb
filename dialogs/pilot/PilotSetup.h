// The pilot records as the shell reaches them: the current pilot at start-up and around the
// co-pilot command, and the pilot selection, pilot status and logbook dialogs of the menu.
// Every other setup call goes on to the setup service installed before.
#pragma once

#include <optional>

#include "app/services/SetupServices.h"
#include "dialogs/pilot/PilotRecord.h"

// The environment variable a harness names the pilot with, so that a run without a current
// pilot flies as that pilot instead of waiting in the selection.
constexpr char kPilotEnvironmentVariable[] = "KESTRO_PILOT";

class PilotSetupService : public svc::SetupService {
 public:
  explicit PilotSetupService(svc::SetupService* next) : next_(next) {}

  intptr_t RunDialog(svc::SetupDialog dialog, plat::Hwnd parent) override;
  int RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings* copy) override;
  void UpdateMenuStates(plat::Hmenu menu) override;
  void HandbookClose() override;
  bool HandbookOnMouseMove(int x, int y) override;
  bool HandbookOnLButtonDown(int x, int y) override;
  bool HandbookOnLButtonUp(int x, int y) override;
  bool HandbookOnRButtonDown(int x, int y) override;
  bool HandbookOnSetCursor(plat::Hwnd window, int hitCode, uint32_t message) override;
  void RunGroundLessons(int lesson) override;

  // A damaged pilot file is kept as a copy and the user told so; the harness's pilot is
  // taken when no pilot is current.
  bool LoadCurrentPilot() override;
  void SetPilotCopilotMode(int mode) override;
  void SavePilot() override;

 private:
  svc::SetupService* next_;
  std::optional<PilotRecord> record_;
};

// Puts the pilot records in front of the setup service installed now.
void InstallPilotRecords();
