// The scenery subsystem as the shell reaches it: the scenery service (camera views, the
// terrain's area check and ground offset, the region), the terrain and camera-view members
// of the world with their frame and tick duties, and the view commands of the key table.
#pragma once

#include <memory>

#include "app/services/KeyActionServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/WorldMemberServices.h"

class SceneryServices : public svc::SceneryService {
 public:
  bool HaveCameraViews() override;
  int GetViewMode() override;
  int GetLookDirection() override;
  bool IsInteriorForwardView() override;
  void SetMode(int mode, int direction) override;
  void SetLookDirection(int direction, int flag) override;
  void SelectSlot(int slot) override;
  void SelectTowerView() override;
  void ToggleCockpitView() override;
  void Apply() override;
  int GetPanning() override;
  void SetPanning(int on) override;
  void CheckAreaChange(int force) override;
  void UpdateWeatherSky() override;
  void SetSceneryRegion(int region) override;
  int32_t GetTerrainOffset() override;
  void SetTerrainOffset(int32_t offset) override;
  void LoadViews(const SettingsFile& file) override;
  void SaveViews(const SettingsFile& file) override;
};

class SceneryMembers : public svc::ChainedWorldMembers {
 public:
  using ChainedWorldMembers::ChainedWorldMembers;
  ~SceneryMembers() override;
  bool Create(svc::WorldMember member) override;
  void Destroy(svc::WorldMember member) override;
  void Run(svc::WorldDuty duty) override;

 private:
  struct Frame;
  void PrepareScene();
  void FinishScene();
  std::unique_ptr<Frame> frame;
};

class ViewKeyActions : public svc::KeyActionService {
 public:
  explicit ViewKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};

// Installs the scenery service, members and view commands (before the world starts).
void InstallScenerySubsystem();
